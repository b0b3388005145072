#pragma once

#include <array>
#include <cstdint>

// The ternary raster operations as GDI defines them: bit (4p + 2s + d) of the ROP3 index is the
// result for pattern bit p, source bit s and destination bit d. Pixels combine bit by bit.
namespace orvane::reference {

inline int rop3Bit(uint8_t index, int p, int s, int d) {
  return (index >> (4 * p + 2 * s + d)) & 1;
}

// Over `bits` bits of the three operands.
inline uint16_t rop3(uint8_t index, uint16_t p, uint16_t s, uint16_t d, int bits = 16) {
  uint16_t out = 0;
  for (int i = 0; i < bits; ++i)
    if (rop3Bit(index, (p >> i) & 1, (s >> i) & 1, (d >> i) & 1))
      out = static_cast<uint16_t>(out | 1u << i);
  return out;
}

// Whether some choice of the other two operands makes the result follow the source (or the
// pattern).
inline bool rop3UsesSource(uint8_t index) {
  for (int p = 0; p < 2; ++p)
    for (int d = 0; d < 2; ++d)
      if (rop3Bit(index, p, 0, d) != rop3Bit(index, p, 1, d)) return true;
  return false;
}
inline bool rop3UsesPattern(uint8_t index) {
  for (int s = 0; s < 2; ++s)
    for (int d = 0; d < 2; ++d)
      if (rop3Bit(index, 0, s, d) != rop3Bit(index, 1, s, d)) return true;
  return false;
}

// The sixteen raster operations the engine has no plan for.
inline constexpr std::array<uint8_t, 16> kPlanlessRop3 = {
    0x17, 0x18, 0x24, 0x2B, 0x42, 0x4D, 0x71, 0x7E, 0xE8, 0xE7, 0xDB, 0xD4, 0xBD, 0xB2, 0x8E, 0x81};
inline bool isPlanless(uint8_t index) {
  for (uint8_t i : kPlanlessRop3)
    if (i == index) return true;
  return false;
}

}  // namespace orvane::reference
