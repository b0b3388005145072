#pragma once

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// Temporary bitmaps of BITBLT, a 32-byte BITMAP header and its bits, both moveable global
// memory, locked while the call runs: the monochrome one through which a colour source is
// converted before a memory-to-memory transfer onto a monochrome destination, and the ones in
// the device's colour format through which the raster operations without an engine plan
// reach the screen.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

struct TempBitmap {
  api::FarPtr header;  // null when it could not be had
  uint16_t headerHandle = 0, bitsHandle = 0;
};

// width x height pixels of `planes` planes of `bitsPixel` bits (scans padded to 16 pixels a
// plane; huge, with whole scans per 64 KB segment, at 64 KB or more). A null header when either
// allocation fails; nothing stays allocated then.
TempBitmap makeTempBitmap(Driver& d, int width, int height, uint8_t planes, uint8_t bitsPixel);

// Unlocks and frees the bits, then the header; nothing when there is none.
void freeTempBitmap(Driver& d, TempBitmap& t);

// The monochrome temporary, its handles kept in the record; null when it cannot be had.
api::FarPtr makeTempMonoBitmap(Driver& d, BitBltRecord& rec, int width, int height);
void freeTempMonoBitmap(Driver& d, BitBltRecord& rec);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
