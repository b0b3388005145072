#pragma once

#include <array>

#include "driver/color/color_info.h"
#include "driver/color/color_match.h"
#include "driver/color/palette.h"
#include "driver/color/realize_object.h"
#include "driver/color/update_colors.h"
#include "driver/core/entry_row.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The colour subsystem's exported entries, and the far forms of its colour routines for code
// in other segments (ordinal 0: reached by address only). drv32k's far colour routine is its
// own room's (hicolor/hicolor_entries.h).
inline constexpr auto kColorEntries = [] {
  if constexpr (kHiColor) {
    return std::array<EntryRow, 2>{{
        {{2, "COLORINFO", COLORINFO, 12}, false},
        {{10, "REALIZEOBJECT", REALIZEOBJECT, 18}, false},
    }};
  } else {
    return std::array<EntryRow, 8>{{
        {{2, "COLORINFO", COLORINFO, 12}, false},
        {{10, "REALIZEOBJECT", REALIZEOBJECT, 18}, false},
        {{22, "SETPALETTE", SETPALETTE, 8}, true},
        {{23, "GETPALETTE", GETPALETTE, 8}, true},
        {{24, "SETPALTRANS", SETPALTRANS, 4}, true},
        {{25, "GETPALTRANS", GETPALTRANS, 4}, true},
        {{26, "UPDATECOLORS", UPDATECOLORS, 12}, true},
        {{0, "MatchColor", MatchColorFar, 4}, true},
    }};
  }
}();

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
