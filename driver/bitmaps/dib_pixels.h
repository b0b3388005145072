#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/bitmaps/huge_bitmap.h"
#include "driver/core/records.h"

// Pixels as DIBs and bitmaps pack them, shared by the DIB entries and the run-length routine.
namespace orvane::driver {

// Pixel i of B-bit pixels packed from the most significant end (B = 1, 4 or 8).
template <int B>
inline uint8_t PackedPixel(const uint8_t* s, int i) {
  if constexpr (B == 8) {
    return s[i];
  } else if constexpr (B == 4) {
    return (i & 1) ? s[i >> 1] & 0x0F : s[i >> 1] >> 4;
  } else {
    return (s[i >> 3] >> (7 - (i & 7))) & 1;
  }
}

// Values 0-15 two a byte, the first in the high nibble; an odd last one alone in the high
// nibble. Returns the bytes written.
inline int PackNibbles(const uint8_t* values, int count, uint8_t* out) {
  const int n = (count + 1) / 2;
  for (int k = 0; k < count / 2; ++k)
    out[k] = static_cast<uint8_t>(values[2 * k] << 4 | (values[2 * k + 1] & 0x0F));
  if (count & 1) out[n - 1] = static_cast<uint8_t>(values[count - 1] << 4);
  return n;
}

// Monochrome bitmap row: bit 0 of each value src(i), eight pixels a byte from bit 7; a
// partial last byte is left-aligned, its bits that are pixels of the bitmap beyond the w
// written kept and those past bmWidth 0.
template <typename Src>
inline void StoreMonoRow(uint8_t* row, int w, int bmWidth, Src src) {
  const int whole = w / 8;
  for (int k = 0; k < whole; ++k) {
    unsigned b = 0;
    for (int j = 0; j < 8; ++j) b = b << 1 | (src(8 * k + j) & 1);
    row[k] = static_cast<uint8_t>(b);
  }
  const int rest = w & 7;
  if (rest == 0) return;
  unsigned b = 0;
  for (int j = 0; j < rest; ++j) b = b << 1 | (src(8 * whole + j) & 1);
  b <<= 8 - rest;
  const int end = std::min(bmWidth - 8 * whole, 8);
  const auto keep = static_cast<uint8_t>((0xFFu >> rest) & ~(0xFFu >> end));
  row[whole] = static_cast<uint8_t>(b | (row[whole] & keep));
}

// DIB pixels src(i), already masked to B bits (1, 4 or 8), from the most significant end; the
// low bits of a partial last byte are 0. Returns the bytes written.
template <int B, typename Src>
inline uint32_t PackDibPixels(uint8_t* dib, int w, Src src) {
  if constexpr (B == 8) {
    for (int i = 0; i < w; ++i) dib[i] = src(i);
    return static_cast<uint32_t>(w);
  } else {
    constexpr int kPerByte = 8 / B;
    const int whole = w / kPerByte;
    for (int k = 0; k < whole; ++k) {
      unsigned b = 0;
      for (int j = 0; j < kPerByte; ++j) b = b << B | src(kPerByte * k + j);
      dib[k] = static_cast<uint8_t>(b);
    }
    const int rest = w % kPerByte;
    if (rest == 0) return static_cast<uint32_t>(whole);
    unsigned b = 0;
    for (int j = 0; j < rest; ++j) b = b << B | src(kPerByte * whole + j);
    dib[whole] = static_cast<uint8_t>(b << (B * (kPerByte - rest)));
    return static_cast<uint32_t>(whole + 1);
  }
}

// Scan y of a memory bitmap, by the huge rule, its scans scanBytes long (bmWidthBytes, or
// both planes of a bitmap in the 32768-colour format).
inline api::FarPtr BitmapScanAddress(const BITMAP& bm, int y, uint32_t scanBytes) {
  HostTransfer t{};
  ComputeHugeBookkeeping(bm, y, t);
  return FirstScanAddress(bm, t, scanBytes);
}
inline api::FarPtr BitmapScanAddress(const BITMAP& bm, int y) {
  return BitmapScanAddress(bm, y, static_cast<uint16_t>(bm.bmWidthBytes));
}

}  // namespace orvane::driver
