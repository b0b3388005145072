#pragma once

#include <array>

#include "driver/core/entry_row.h"
#include "driver/hicolor/color15.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The 32768-colour build's far colour routine for code in other segments (ordinal 0: reached
// by address only); it follows colour's entries in the procedure table.
inline constexpr auto kHiColorEntries = [] {
  if constexpr (kHiColor) {
    return std::array<EntryRow, 1>{{{{0, "RGBToColor15", RGBToColor15Far, 4}, false}}};
  } else {
    return std::array<EntryRow, 0>{};
  }
}();

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
