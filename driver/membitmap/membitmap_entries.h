#pragma once

#include <array>

#include "driver/core/entry_row.h"
#include "driver/membitmap/memory_polyline.h"
#include "driver/membitmap/memory_scanline.h"
#include "driver/membitmap/pixel.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The memory-bitmap routine sets, exported by ordinal only for ENABLE to bind them into
// boundRoutines[2..4]; the 32768-colour build carries the 4-bit set too but never binds it.
inline constexpr std::array<EntryRow, 6> kMemBitmapEntries = {{
    {{202, "PIXEL8", PIXEL8, kPixelArgBytes}, false},
    {{203, "MEMORYSCANLINE8", MEMORYSCANLINE8, kOutputArgBytes}, false},
    {{204, "MEMORYPOLYLINE8", MEMORYPOLYLINE8, kOutputArgBytes}, false},
    {{222, "PIXEL4", PIXEL4, kPixelArgBytes}, false},
    {{223, "MEMORYSCANLINE4", MEMORYSCANLINE4, kOutputArgBytes}, false},
    {{224, "MEMORYPOLYLINE4", MEMORYPOLYLINE4, kOutputArgBytes}, false},
}};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
