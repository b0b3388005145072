#pragma once

#include <string_view>

namespace orvane::tools {

// LOGPEN styles and hatch numbers by the names the commands take for them.
inline constexpr std::string_view kPenStyleNames[] = {"solid",      "dash", "dot",        "dashdot",
                                                      "dashdotdot", "null", "insideframe"};
inline constexpr std::string_view kHatchNames[] = {"horizontal", "vertical", "fdiagonal",
                                                   "bdiagonal",  "cross",    "diagcross"};

}  // namespace orvane::tools
