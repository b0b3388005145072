#pragma once

#include <string>
#include <string_view>

namespace orvane::tools::render {

// A message as it may reach a terminal: bytes a script supplied could otherwise retitle or
// clear it (an ESC sequence) or cut the message short (a NUL). Control characters, DEL, C1
// controls and bytes that are no part of well-formed UTF-8 become \xNN; the rest stays.
std::string printable(std::string_view text);

}  // namespace orvane::tools::render
