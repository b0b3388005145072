#pragma once

#include <array>

#include "driver/core/entry_row.h"
#include "driver/hicolor/device_bitmap_bits.h"
#include "driver/membitmap/memory_dib_bits.h"
#include "driver/membitmap/physical_dib_bits.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The DIB entries: the 32768-colour build has DEVICEBITMAPBITS where the others have
// MEMORYDIBBITS, and its own form of PHYSICALDIBBITS.
inline constexpr auto kDibEntries = [] {
  if constexpr (kHiColor) {
    return std::array<EntryRow, 2>{{
        {{19, "DEVICEBITMAPBITS", DEVICEBITMAPBITS, kDeviceBitmapBitsArgBytes}, false},
        {{21, "PHYSICALDIBBITS", PHYSICALDIBBITS, kPhysicalDibBitsArgBytes}, false},
    }};
  } else {
    return std::array<EntryRow, 2>{{
        {{19, "MEMORYDIBBITS", MEMORYDIBBITS, kMemoryDibBitsArgBytes}, true},
        {{21, "PHYSICALDIBBITS", PHYSICALDIBBITS, kPhysicalDibBitsArgBytes}, true},
    }};
  }
}();

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
