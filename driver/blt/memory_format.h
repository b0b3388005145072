#pragma once

#include <cstdint>

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// How the memory-to-memory routines see the pixels of a bitmap: every format as bit strings,
// most significant bit leftmost, so that one set of row kernels serves them all. Monochrome
// is 1 bit a pixel, the S3 colour bitmaps 4 or 8, and the 32768-colour build's two byte
// planes a scan 8 bits a pixel in each plane.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

struct PixelFormat {
  uint8_t bits = 1;    // per pixel within a plane
  uint8_t planes = 1;  // byte planes a scan, each bmWidthBytes long
};

inline PixelFormat formatOf(const Driver& d, const BltSurface& s) {
  if (!(s.flags & surface_flag::kColor)) return {1, 1};
  if constexpr (kHiColor) return {8, 2};
  return {d.ds.core.bitsPerPixel, 1};
}

// Whether a memory operand can be walked as the record says: a colour bitmap in the device's
// format, scans that hold its width, and every scan (each segment's of a huge bitmap) inside
// a 64 KB segment and inside the block its selector maps (LSL). A header that fails this is
// refused rather than read past.
bool memoryOperandFits(Driver& d, api::FarPtr device, const BltSurface& s);

// The pattern as the row kernels take it: for each plane and pattern row, line[j] is the
// pattern byte of destination byte firstByte + j, for j mod 16. `pattern` is what
// prepareMemoryPattern staged: 8 row bytes (monochrome), 64 index bytes (4 and 8 bits a
// pixel), or 8 rows of 8 low and 8 high bytes (two planes).
using PatternLines = uint8_t[2][8][16];
void buildPatternLines(PixelFormat f, const uint8_t* pattern, int firstByte, PatternLines& lines);

// Bytes of the pattern prepareMemoryPattern stages for a format.
constexpr uint32_t patternBytesFor(PixelFormat f) {
  return f.bits == 1 ? 8 : (f.planes == 2 ? 128 : 64);
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
