#pragma once

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// The temporary monochrome bitmap through which BITBLT converts a colour source before a
// memory-to-memory transfer onto a monochrome destination: a 32-byte BITMAP header and its
// bits, both moveable global memory, locked while the call runs.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Allocates and fills the header for width x height pixels (scans padded to 16 pixels; huge,
// with whole scans per 64 KB segment, at 64 KB or more), records both handles in the record
// and returns the header. Null when either allocation fails; nothing stays allocated then.
api::FarPtr makeTempMonoBitmap(Driver& d, BitBltRecord& rec, int width, int height);

// Unlocks and frees the bits, then the header; nothing when there is none.
void freeTempMonoBitmap(Driver& d, BitBltRecord& rec);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
