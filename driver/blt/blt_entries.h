#pragma once

#include <array>

#include "driver/blt/bitblt.h"
#include "driver/blt/engine_blt.h"
#include "driver/blt/engine_ops.h"
#include "driver/blt/host_transfer.h"
#include "driver/blt/stretch_blt.h"
#include "driver/core/entry_row.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The block-transfer subsystem's exported entries. The transfer routines are exported by
// ordinal only for ENABLE to bind them; the 32768-colour build carries the 4-bit pair too but
// never binds it. The far services for OUTPUT, the text and the bitmap code are reached by
// address.
inline constexpr std::array<EntryRow, 9> kBltEntries = {{
    {{1, "BITBLT", BITBLT, kBitBltArgBytes}, false},
    {{0, "EngineBlt", EngineBltFar, kEngineBltArgBytes}, false},
    {{200, "WRITESCREENCOLOR8", WRITESCREENCOLOR8, kHostTransferArgBytes}, false},
    {{201, "READSCREENCOLOR8", READSCREENCOLOR8, kHostTransferArgBytes}, false},
    {{220, "WRITESCREENCOLOR4", WRITESCREENCOLOR4, kHostTransferArgBytes}, false},
    {{221, "READSCREENCOLOR4", READSCREENCOLOR4, kHostTransferArgBytes}, false},
    {{0, "PatternFill", PatternFillFar, 22}, false},
    {{0, "OpaqueFillMemory", OpaqueFillMemoryFar, 18}, false},
    {{0, "IntersectRect", IntersectRectFar, 8}, false},
}};

// STRETCHBLT is the 32768-colour build's alone; the others keep SPARE2 under its ordinal.
inline constexpr auto kStretchEntries = [] {
  if constexpr (kHiColor)
    return std::array<EntryRow, 1>{{{{27, "STRETCHBLT", STRETCHBLT, kStretchBltArgBytes}, false}}};
  else
    return std::array<EntryRow, 0>{};
}();

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
