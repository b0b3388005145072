/*
 * Samples the top-left corner of a bitmap into an 8 x 8 cell, as bits for a monochrome bitmap and
 * as device pixel values for a colour one. Rows and columns are taken modulo the usable size, so a
 * bitmap 3 pixels wide fills a row as 0 1 2 0 1 2 0 1.
 */
#include "driver/color/pattern_bitmap.h"

#include <algorithm>

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// Scan line y of a bitmap, huge or not.
api::FarPtr scanLine(const BITMAP& bm, int y, uint32_t scanBytes) {
  const api::FarPtr bits = api::FarPtr::fromRaw(bm.bmBits);
  if (bm.bmSegmentIndex != 0 && bm.bmScanSegment > 0) {
    const int segment = y / bm.bmScanSegment;
    const auto selector = static_cast<uint16_t>(bits.selector() + segment * bm.bmSegmentIndex);
    const auto offset = static_cast<uint16_t>(bits.offset() + (y % bm.bmScanSegment) * scanBytes);
    return api::FarPtr(selector, offset);
  }
  return bits + static_cast<int32_t>(y * scanBytes);
}

}  // namespace

bool ReadPatternBitmap(Driver& d, api::FarPtr lpBitmap, PatternSource& out) {
  if (lpBitmap.isNull()) return false;
  const BITMAP bm = d.mem.load<BITMAP>(lpBitmap);
  // Rejecting sizes of zero or less here also keeps the modulo operations below from dividing by
  // zero.
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidthBytes <= 0 ||
      api::FarPtr::fromRaw(bm.bmBits).isNull())
    return false;
  const int w = std::min<int>(bm.bmWidth, 8);
  const int h = std::min<int>(bm.bmHeight, 8);
  const auto widthBytes = static_cast<uint32_t>(bm.bmWidthBytes);

  out.monochrome = bm.bmPlanes == 1 && bm.bmBitsPixel == 1;
  if (out.monochrome) {
    for (int r = 0; r < 8; ++r) {
      // One byte covers the row, as at most 8 one-bit pixels are used.
      const uint8_t row = *d.mem.span(scanLine(bm, r % h, widthBytes), 1);
      uint8_t cell = 0;
      for (int c = 0; c < 8; ++c)
        if (row & (0x80 >> (c % w))) cell |= static_cast<uint8_t>(0x80 >> c);
      out.monoRows[r] = cell;
    }
    return true;
  }

  if constexpr (kHiColor) {
    // Each scan line is its low bytes, then as many high bytes.
    for (int r = 0; r < 8; ++r) {
      const api::FarPtr line = scanLine(bm, r % h, 2 * widthBytes);
      const uint8_t* low = d.mem.span(line, static_cast<uint32_t>(w));
      const uint8_t* high =
          d.mem.span(line + static_cast<int32_t>(widthBytes), static_cast<uint32_t>(w));
      for (int c = 0; c < 8; ++c)
        out.pixels[r * 8 + c] = static_cast<uint16_t>(low[c % w] | high[c % w] << 8);
    }
    return true;
  } else {
    const int bpp = d.ds.core.bitsPerPixel;
    if (bm.bmPlanes != 1 || bm.bmBitsPixel != bpp) return false;
    // At 4 bits an odd width needs its last half byte too: 5 pixels take 3 bytes.
    const auto rowBytes = static_cast<uint32_t>(bpp == 8 ? w : (w + 1) / 2);
    for (int r = 0; r < 8; ++r) {
      const uint8_t* row = d.mem.span(scanLine(bm, r % h, widthBytes), rowBytes);
      for (int c = 0; c < 8; ++c) {
        const int x = c % w;
        // At 4 bits the left pixel of a byte is its high nibble.
        out.pixels[r * 8 + c] = bpp == 8 ? row[x] : (x & 1) ? row[x / 2] & 0x0F : row[x / 2] >> 4;
      }
    }
    return true;
  }
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
