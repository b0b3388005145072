#include "driver/blt/memory_format.h"

#include "driver/membitmap/bitmap_rows.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint32_t kSegmentBytes = 0x10000;

}  // namespace

bool memoryOperandFits(Driver& d, api::FarPtr device, const BltSurface& s) {
  const PixelFormat f = formatOf(d, s);
  if (s.flags & surface_flag::kColor) {
    const BITMAP bm = d.mem.load<BITMAP>(device);
    if (bm.bmPlanes != f.planes || bm.bmBitsPixel != f.bits) return false;
  }
  if (s.width <= 0 || s.height <= 0 || s.widthBytes <= 0) return false;
  const auto widthBytes = static_cast<uint32_t>(s.widthBytes);
  if (widthBytes * 8 < static_cast<uint32_t>(s.width) * f.bits) return false;
  const uint32_t scan = widthBytes * f.planes;
  const uint32_t offset = api::FarPtr::fromRaw(s.bits).offset();
  const bool segmentsHoldScans =
      s.segmentStep == 0
          ? offset + scan * static_cast<uint32_t>(s.height) <= kSegmentBytes
          : s.scansPerSegment > 0 &&
                offset + scan * static_cast<uint32_t>(s.scansPerSegment) <= kSegmentBytes;
  // The block GDI handed over may still be shorter than the header says.
  return segmentsHoldScans && BitmapRowsInside(d.mem, d.mem.load<BITMAP>(device), 0, s.height - 1);
}

void buildPatternLines(PixelFormat f, const uint8_t* pattern, int firstByte, PatternLines& lines) {
  for (int plane = 0; plane < f.planes; ++plane)
    for (int row = 0; row < 8; ++row)
      for (int j = 0; j < 16; ++j) {
        const int at = firstByte + j;
        uint8_t v;
        if (f.bits == 1) {
          v = pattern[row];
        } else if (f.bits == 4) {
          // Two pixels a byte, the left one in the high nibble.
          const uint8_t* cells = pattern + 8 * row;
          v = static_cast<uint8_t>((cells[(2 * at) & 7] & 0x0F) << 4 |
                                   (cells[(2 * at + 1) & 7] & 0x0F));
        } else if (f.planes == 2) {
          v = pattern[16 * row + 8 * plane + (at & 7)];
        } else {
          v = pattern[8 * row + (at & 7)];
        }
        lines[plane][row][j] = v;
      }
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
