#pragma once

#include <array>
#include <cstdint>

#include "tests/reference/color_reference.h"

// The 32768-colour build's DIB colours, written from the product's description alone: 5-5-5
// pixels back to colours, the two reductions of a pixel to the fixed read-back tables, and
// those tables.
namespace orvane::reference {

struct Rgb8 {
  uint8_t r, g, b;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

inline int red5(uint16_t v) {
  return (v >> 10) & 31;
}
inline int green5(uint16_t v) {
  return (v >> 5) & 31;
}
inline int blue5(uint16_t v) {
  return v & 31;
}

// A pixel's colour: black and white exactly, every other value its components times 8; bit
// 15 counts for nothing.
inline Rgb8 colorOf15(uint16_t v) {
  v &= 0x7FFF;
  if (v == 0) return {0, 0, 0};
  if (v == 0x7FFF) return {255, 255, 255};
  return {static_cast<uint8_t>(red5(v) * 8), static_cast<uint8_t>(green5(v) * 8),
          static_cast<uint8_t>(blue5(v) * 8)};
}

// The 16-entry read-back table.
inline constexpr std::array<Rgb8, 16> kReadBack16 = {{
    {0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x00},
    {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80},
    {0x00, 0x80, 0x80},
    {0x80, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// Entry r * 32 + g * 4 + b of the 256-entry table.
inline Rgb8 readBack256(int i) {
  static constexpr uint8_t eight[8] = {0x00, 0x25, 0x48, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
  static constexpr uint8_t four[4] = {0x00, 0x55, 0xAA, 0xFF};
  return {eight[(i >> 5) & 7], eight[(i >> 2) & 7], four[i & 3]};
}

// A pixel to the 16-entry table: light grey when every component lies in 24-27; otherwise a
// component is off up to 7, half on from 8 to 23 and full from 24, and the colour is the
// bright one when any component is full.
inline int reduce16(uint16_t v) {
  const int c[3] = {red5(v), green5(v), blue5(v)};
  bool grey = true;
  for (int x : c) grey = grey && x >= 24 && x <= 27;
  if (grey) return 8;
  bool full = false;
  int bits = 0;
  for (int k = 0; k < 3; ++k) {
    if (c[k] >= 8) bits |= 1 << k;  // red 1, green 2, blue 4
    if (c[k] >= 24) full = true;
  }
  return (full ? 8 : 0) + bits;
}

// A pixel to the 256-entry table, the components taken as 8-bit values (times 8).
inline int reduce256(uint16_t v) {
  const int r8 = red5(v) * 8, g8 = green5(v) * 8, b8 = blue5(v) * 8;
  return ((7 * r8 + 129) >> 8) * 32 + ((7 * g8 + 129) >> 8) * 4 + ((3 * b8 + 129) >> 8);
}

}  // namespace orvane::reference
