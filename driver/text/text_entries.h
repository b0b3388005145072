#pragma once

#include <array>

#include "driver/core/entry_row.h"
#include "driver/text/ext_text_out.h"
#include "driver/text/get_char_width.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The text subsystem's exported entries; the two routines are exported by ordinal for ENABLE
// to bind one of them.
inline constexpr std::array<EntryRow, 5> kTextEntries = {{
    {{11, "STRBLT", STRBLT, kStrBltArgBytes}, false},
    {{14, "EXTTEXTOUT", EXTTEXTOUT, kExtTextOutArgBytes}, false},
    {{15, "GETCHARWIDTH", GETCHARWIDTH, 24}, false},
    {{240, "EXTTEXTOUTR", EXTTEXTOUTR, kExtTextOutArgBytes}, false},
    {{241, "EXTTEXTOUTP", EXTTEXTOUTP, kExtTextOutArgBytes}, false},
}};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
