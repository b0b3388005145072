#pragma once

#include <array>

#include "driver/core/entry_row.h"
#include "driver/membitmap/memory_dib_bits.h"
#include "driver/membitmap/physical_dib_bits.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The DIB entries of the 16/256-colour builds; the 32768-colour build has its own forms.
inline constexpr std::array<EntryRow, 2> kDibEntries = {{
    {{19, "MEMORYDIBBITS", MEMORYDIBBITS, kMemoryDibBitsArgBytes}, true},
    {{21, "PHYSICALDIBBITS", PHYSICALDIBBITS, kPhysicalDibBitsArgBytes}, true},
}};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
