#pragma once

#include <cstdint>

#include "driver/blt/huge_bitmap.h"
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

// Scan y of a memory bitmap, by the huge rule.
inline api::FarPtr BitmapScanAddress(const BITMAP& bm, int y) {
  HostTransfer t{};
  ComputeHugeBookkeeping(bm, y, t);
  return FirstScanAddress(bm, t, static_cast<uint16_t>(bm.bmWidthBytes));
}

}  // namespace orvane::driver
