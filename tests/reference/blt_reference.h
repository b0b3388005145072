#pragma once

#include <cstdint>
#include <vector>

#include "tests/reference/mix_reference.h"

// Plain per-pixel models of what block transfers must leave behind: bitmaps and video memory as
// arrays of pixels, and the engine's mixes as the register description lists them. Written from
// the product's description alone; nothing here knows how the driver goes about it.
namespace orvane::reference {

// Mix code (bits 3-0 of a mix register) applied to source s and destination d.
inline uint8_t mix(int code, uint8_t s, uint8_t d) {
  return referenceMix(code & 0x0F, s, d);
}

// A memory bitmap as consecutive scans: 1, 4 or 8 bits per pixel (4: left pixel in the high
// nibble; 1: most significant bit leftmost), or 16 bits per pixel held as two byte planes per
// scan, the low bytes first and the high bytes widthBytes further on.
struct PlainBitmap {
  int width = 0, height = 0, widthBytes = 0, bitsPerPixel = 8;
  std::vector<uint8_t> bytes;

  PlainBitmap() = default;
  PlainBitmap(int w, int h, int wb, int bpp)
      : width(w),
        height(h),
        widthBytes(wb),
        bitsPerPixel(bpp),
        bytes(static_cast<size_t>(h) * static_cast<size_t>(wb) * (bpp == 16 ? 2 : 1)) {}

  int scanBytes() const { return bitsPerPixel == 16 ? 2 * widthBytes : widthBytes; }
  uint8_t* scan(int y) { return bytes.data() + static_cast<size_t>(y) * scanBytes(); }
  const uint8_t* scan(int y) const { return bytes.data() + static_cast<size_t>(y) * scanBytes(); }

  uint16_t get(int x, int y) const {
    const uint8_t* s = scan(y);
    switch (bitsPerPixel) {
      case 1: return (s[x / 8] >> (7 - x % 8)) & 1;
      case 4: return (x & 1) ? s[x / 2] & 0x0F : s[x / 2] >> 4;
      case 8: return s[x];
      default: return static_cast<uint16_t>(s[x] | s[widthBytes + x] << 8);
    }
  }
  void set(int x, int y, uint16_t v) {
    uint8_t* s = scan(y);
    switch (bitsPerPixel) {
      case 1: {
        const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
        s[x / 8] = static_cast<uint8_t>((v & 1) ? s[x / 8] | bit : s[x / 8] & ~bit);
        return;
      }
      case 4:
        s[x / 2] = (x & 1) ? static_cast<uint8_t>((s[x / 2] & 0xF0) | (v & 0x0F))
                           : static_cast<uint8_t>((s[x / 2] & 0x0F) | (v & 0x0F) << 4);
        return;
      case 8: s[x] = static_cast<uint8_t>(v); return;
      default: s[x] = static_cast<uint8_t>(v); s[widthBytes + x] = static_cast<uint8_t>(v >> 8);
    }
  }
};

// Video memory as the engine's grid of 4- or 8-bit pixels, rows one after another.
struct PlainScreen {
  int width = 0, height = 0, bitsPerPixel = 8;
  std::vector<uint8_t> bytes;

  int stride() const { return width * bitsPerPixel / 8; }
  uint8_t get(int x, int y) const {
    const uint8_t b = bytes[static_cast<size_t>(y) * stride() + x * bitsPerPixel / 8];
    if (bitsPerPixel == 8) return b;
    return (x & 1) ? b & 0x0F : b >> 4;
  }
  void set(int x, int y, uint8_t v) {
    uint8_t& b = bytes[static_cast<size_t>(y) * stride() + x * bitsPerPixel / 8];
    if (bitsPerPixel == 8)
      b = v;
    else
      b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
                  : static_cast<uint8_t>((b & 0x0F) | (v & 0x0F) << 4);
  }
  uint8_t mask() const { return bitsPerPixel == 8 ? 0xFF : 0x0F; }
  // Combines s into pixel (x, y) with the mix, keeping the pixel's width.
  void combine(int x, int y, int code, uint8_t s) {
    set(x, y, static_cast<uint8_t>(mix(code, s, get(x, y)) & mask()));
  }
};

// How a screen pixel is held: one engine pixel, or in the 32768-colour layout its low byte at
// column x and its high byte at column x + 1024.
inline constexpr int kHighByteColumn = 1024;

inline uint16_t screenPixel(const PlainScreen& s, int x, int y, bool twoPlanes) {
  if (!twoPlanes) return s.get(x, y);
  return static_cast<uint16_t>(s.get(x, y) | s.get(x + kHighByteColumn, y) << 8);
}
inline void combineScreenPixel(PlainScreen& s, int x, int y, int code, uint16_t v, bool twoPlanes) {
  s.combine(x, y, code, static_cast<uint8_t>(v));
  if (twoPlanes) s.combine(x + kHighByteColumn, y, code, static_cast<uint8_t>(v >> 8));
}

}  // namespace orvane::reference
