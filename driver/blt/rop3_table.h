#pragma once

#include <array>
#include <cstdint>

// Rop3Table: one word per ROP3 index 00h-7Fh. Bits 13-15 say which operands the operation
// uses and whether its result is inverted; an index of 80h or more reads the entry of its
// complement (FFh - index) with bit 15 flipped. Bits 0-12 (the logic sequence and its length
// class) belong to the memory-to-memory routine generator and are not built yet: they are 0.
namespace orvane::driver::rop3 {

inline constexpr uint16_t kUsesSource = 0x2000;
inline constexpr uint16_t kUsesPattern = 0x4000;
inline constexpr uint16_t kNegate = 0x8000;

namespace detail {
// Bit (4p + 2s + d) of the index is the result; an operand is used when flipping it changes
// the result somewhere. The logic sequences compute functions that are 0 where all three
// operands are 0, so the negate bit is the result there: bit 0 of the index.
constexpr uint16_t wordOf(unsigned index) {
  uint16_t w = 0;
  if (((index >> 2) ^ index) & 0x33) w |= kUsesSource;
  if (((index >> 4) ^ index) & 0x0F) w |= kUsesPattern;
  if (index & 1) w |= kNegate;
  return w;
}
}  // namespace detail

inline constexpr std::array<uint16_t, 128> Rop3Table = [] {
  std::array<uint16_t, 128> t{};
  for (unsigned i = 0; i < t.size(); ++i) t[i] = detail::wordOf(i);
  return t;
}();

// The word for any index, folded as BITBLT reads it.
constexpr uint16_t wordFor(uint8_t index) {
  if (index < 0x80) return Rop3Table[index];
  return static_cast<uint16_t>(Rop3Table[0xFF - index] ^ kNegate);
}

}  // namespace orvane::driver::rop3
