#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/reference/blt_reference.h"
#include "tests/reference/output_reference.h"

// What drawing leaves in a memory bitmap, pixel by pixel, from the description of the physical
// objects and of the memory routines alone.
namespace orvane::outputtest {

// Where the physical objects keep what the memory routines read: the S3 form, or the
// 32768-colour form with 16-bit colours.
struct Layout {
  bool wide;
  int penColor, penMono;
  int brushColor, brushMono, brushZero, brushOne, brushPattern, patternRow, zeroMono, oneMono;
  int colorMonoByte;

  uint16_t color(const std::vector<uint8_t>& b, int at) const {
    return wide ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : b[at];
  }
};
inline constexpr Layout kS3 = {false, 1, 2, 1, 2, 10, 11, 12, 8, 76, 77, 1};
inline constexpr Layout kWide = {true, 1, 4, 1, 5, 13, 17, 21, 16, 149, 150, 3};

inline uint16_t physicalValue(const Layout& l, uint32_t physical) {
  return static_cast<uint16_t>(l.wide ? physical & 0xFFFF : physical & 0xFF);
}
inline bool physicalLight(const Layout& l, uint32_t physical) {
  return (physical >> (8 * l.colorMonoByte)) & 1;
}

struct DrawModeValues {
  int rop2 = 13;
  int bkMode = 2;
  uint32_t bkColor = 0, textColor = 0;
};

// The colour a scanline call gives pixel (x, y) of a bitmap: monochrome values are 0 or 1.
// Nothing when the call draws nothing.
inline std::optional<reference::PixelSource> scanlineSource(const Layout& l, bool mono,
                                                            const std::vector<uint8_t>* pen,
                                                            const std::vector<uint8_t>* brush,
                                                            const DrawModeValues& dm, int x,
                                                            int y) {
  using reference::PixelSource;
  if (!brush || (*brush)[0] == 1) {
    if (!pen || (*pen)[0] != 0) return {};
    if (mono) return PixelSource{static_cast<uint16_t>((*pen)[l.penMono] & 1), true};
    return PixelSource{l.color(*pen, l.penColor), true};
  }
  const std::vector<uint8_t>& b = *brush;
  const int style = b[0];
  const uint8_t row = b[l.brushMono + (y & 7)];
  if (!mono && style == 0) return PixelSource{l.color(b, l.brushColor), true};
  if (!mono && style == 5) {
    const int at = l.brushPattern + (y & 7) * l.patternRow + (x & 7);
    return PixelSource{static_cast<uint16_t>(l.wide ? b[at] | b[at + 8] << 8 : b[at]), true};
  }
  if (style == 2) {
    if (mono)
      return reference::twoColor(row, x, physicalLight(l, dm.bkColor),
                                 physicalLight(l, dm.textColor), false);
    return reference::twoColor(row, x, physicalValue(l, dm.bkColor), physicalValue(l, dm.textColor),
                               false);
  }
  // In monochrome a solid or colour-pattern brush is its monochrome view, white for 1 bits.
  if (style == 0 || style == 5) return reference::twoColor(row, x, 1, 0, false);
  const bool transparent = style == 4 && dm.bkMode == 1;
  if (mono) return reference::twoColor(row, x, b[l.oneMono] & 1, b[l.zeroMono] & 1, transparent);
  return reference::twoColor(row, x, l.color(b, l.brushOne), l.color(b, l.brushZero), transparent);
}

// Pixel (x, y) of a plain bitmap through a Rop2 with the value v: 1, 4 or 8 bits, or 16 bits
// in two planes with bit 15 kept clear.
inline void ropPixel(reference::PlainBitmap& bm, int x, int y, int rop2, uint16_t v) {
  const uint16_t d = bm.get(x, y);
  switch (bm.bitsPerPixel) {
    case 1: {
      const uint8_t r = reference::rop2(rop2, (v & 1) ? 0xFF : 0x00, (d & 1) ? 0xFF : 0x00);
      bm.set(x, y, r & 1);
      return;
    }
    case 4: bm.set(x, y, reference::rop2(rop2, v & 0x0F, static_cast<uint8_t>(d)) & 0x0F); return;
    case 8:
      bm.set(x, y, reference::rop2(rop2, static_cast<uint8_t>(v), static_cast<uint8_t>(d)));
      return;
    default: {
      const uint8_t lo = reference::rop2(rop2, static_cast<uint8_t>(v), static_cast<uint8_t>(d));
      const uint8_t hi =
          reference::rop2(rop2, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(d >> 8)) & 0x7F;
      bm.set(x, y, static_cast<uint16_t>(lo | hi << 8));
    }
  }
}

}  // namespace orvane::outputtest
