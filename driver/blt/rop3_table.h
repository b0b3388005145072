#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "driver/blt/rop3_logic.h"

// Rop3Table: one word per ROP3 index 00h-7Fh. Bits 13-15 say which operands the operation
// uses and whether its result is inverted; an index of 80h or more reads the entry of its
// complement (FFh - index) with bit 15 flipped. Bits 0-9 are the offset of the entry's logic
// sequence counted from the table's first byte (the 128 words, then the 8-byte length table,
// then the sequences; 0: no logic, the result is the source itself) and bits 10-12 index the
// length table.
//
// A logic sequence is a straight-line program of one-byte operations over the accumulator R,
// which holds the source byte on entry, and a temporary T: bits 7-5 the operation (load, NOT,
// AND, OR, XOR), bits 4-3 the register it writes, bits 2-0 its operand (R, T, U, P, S, D).
// After the sequence, and the negation of bit 15, R is the new destination byte.
namespace orvane::driver::rop3 {

inline constexpr uint16_t kUsesSource = 0x2000;
inline constexpr uint16_t kUsesPattern = 0x4000;
inline constexpr uint16_t kNegate = 0x8000;
inline constexpr uint16_t kOffsetMask = 0x03FF;
inline constexpr int kLengthShift = 10;

inline constexpr uint16_t kLengthTableOffset = 256;
inline constexpr uint16_t kLogicOffset = kLengthTableOffset + 8;
inline constexpr std::array<uint8_t, 8> kLengthTable = {1, 2, 3, 4, 5, 6, 7, 8};

// The operations of a logic sequence.
namespace op {
inline constexpr uint8_t kLoad = 0, kNot = 1, kAnd = 2, kOr = 3, kXor = 4;
inline constexpr uint8_t kR = 0, kT = 1, kU = 2, kP = 3, kS = 4, kD = 5;
constexpr uint8_t kindOf(uint8_t b) {
  return static_cast<uint8_t>(b >> 5);
}
constexpr uint8_t registerOf(uint8_t b) {
  return static_cast<uint8_t>((b >> 3) & 3);
}
constexpr uint8_t operandOf(uint8_t b) {
  return static_cast<uint8_t>(b & 7);
}
}  // namespace op

inline constexpr std::array<uint16_t, 128> Rop3Table = data::kWords;
inline constexpr auto& kLogicBytes = data::kLogic;

// The word for any index, folded as BITBLT reads it.
constexpr uint16_t wordFor(uint8_t index) {
  if (index < 0x80) return Rop3Table[index];
  return static_cast<uint16_t>(Rop3Table[0xFF - index] ^ kNegate);
}

// An entry's logic sequence, read out of the table.
struct Sequence {
  std::array<uint8_t, 8> ops{};
  uint8_t length = 0;
};
constexpr Sequence sequenceOf(uint16_t word) {
  Sequence s;
  const uint16_t offset = word & kOffsetMask;
  if (offset == 0) return s;
  s.length = kLengthTable[(word >> kLengthShift) & 7];
  for (int i = 0; i < s.length; ++i) s.ops[i] = kLogicBytes[offset - kLogicOffset + i];
  return s;
}

// Which operands the function of an index depends on (bit 4p + 2s + d of the index is its
// result): the destination is read when flipping it changes the result somewhere.
constexpr bool readsDestination(uint8_t index) {
  return ((index >> 1) ^ index) & 0x55;
}
constexpr bool readsSource(uint8_t index) {
  return wordFor(index) & kUsesSource;
}
constexpr bool readsPattern(uint8_t index) {
  return wordFor(index) & kUsesPattern;
}

namespace detail {

template <typename V>
struct Registers {
  V r, t, u, p, s, d;
  template <uint8_t Which>
  constexpr V& at() {
    if constexpr (Which == op::kR)
      return r;
    else if constexpr (Which == op::kT)
      return t;
    else if constexpr (Which == op::kU)
      return u;
    else if constexpr (Which == op::kP)
      return p;
    else if constexpr (Which == op::kS)
      return s;
    else
      return d;
  }
};

template <uint8_t Op, typename V>
constexpr void step(Registers<V>& regs) {
  constexpr uint8_t kind = op::kindOf(Op);
  const V x = regs.template at<op::operandOf(Op)>();
  V& dst = regs.template at<op::registerOf(Op)>();
  if constexpr (kind == op::kLoad)
    dst = x;
  else if constexpr (kind == op::kNot)
    dst = static_cast<V>(~x);
  else if constexpr (kind == op::kAnd)
    dst = static_cast<V>(dst & x);
  else if constexpr (kind == op::kOr)
    dst = static_cast<V>(dst | x);
  else
    dst = static_cast<V>(dst ^ x);
}

template <uint8_t Index, typename V, size_t... I>
constexpr V run(V p, V s, V d, std::index_sequence<I...>) {
  [[maybe_unused]] constexpr Sequence seq = sequenceOf(wordFor(Index));
  Registers<V> regs{s, V{}, V{}, p, s, d};
  (step<seq.ops[I]>(regs), ...);
  if constexpr (wordFor(Index) & kNegate) return static_cast<V>(~regs.r);
  return regs.r;
}

}  // namespace detail

// The new destination for ROP3 `Index` from pattern, source and destination: the entry's
// sequence unrolled at compile time, so that it is straight-line code in the caller's loop.
// V is any unsigned integer or vector of them; the operations work bit by bit.
template <uint8_t Index, typename V>
constexpr V combine(V p, V s, V d) {
  return detail::run<Index>(p, s, d, std::make_index_sequence<sequenceOf(wordFor(Index)).length>{});
}

}  // namespace orvane::driver::rop3
