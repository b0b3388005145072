#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/board/mix.h"

namespace orvane::board {

// Where a row kernel takes S from, byte for byte.
enum class RowOperand : uint8_t {
  Constant,     // one value for the whole row (a colour register, or 0 for host data)
  Destination,  // the destination byte itself (a fill whose source is video memory)
  Row,          // a row of source bytes beside the destination
};

// d[i] keeps its bits outside `writeMask` and takes mix(S, d[i]) inside it. The mixes work bit
// by bit, so a byte of two 4-bit pixels goes through in one step with the constant and the
// mask repeated in both nibbles, and sixteen bytes go through as one vector.
using RowKernel = void (*)(uint8_t* d, const uint8_t* s, uint8_t constant, uint8_t writeMask,
                           size_t n);

namespace row_mix_detail {

using Lane = uint8_t __attribute__((vector_size(16)));

inline Lane splat(uint8_t v) {
  Lane l;
  for (int k = 0; k < 16; ++k) l[k] = v;
  return l;
}
inline Lane load(const uint8_t* p) {
  Lane l;
  std::memcpy(&l, p, sizeof l);
  return l;
}
inline void store(uint8_t* p, Lane l) {
  std::memcpy(p, &l, sizeof l);
}

template <typename T>
T mixUnderMask(uint8_t function, T s, T d, T writeMask) {
  return static_cast<T>(d ^ ((d ^ mixBits<T>(function, s, d)) & writeMask));
}

template <uint8_t F, RowOperand O>
void kernel(uint8_t* d, const uint8_t* s, uint8_t constant, uint8_t writeMask, size_t n) {
  const Lane constants = splat(constant), masks = splat(writeMask);
  const auto step = [&](size_t at) {
    const Lane old = load(d + at);
    const Lane src = O == RowOperand::Constant ? constants
                     : O == RowOperand::Row    ? load(s + at)
                                               : old;
    store(d + at, mixUnderMask<Lane>(F, src, old, masks));
  };
  size_t i = 0;
  for (; i + 4 * sizeof(Lane) <= n; i += 4 * sizeof(Lane)) {
    step(i);
    step(i + sizeof(Lane));
    step(i + 2 * sizeof(Lane));
    step(i + 3 * sizeof(Lane));
  }
  for (; i + sizeof(Lane) <= n; i += sizeof(Lane)) step(i);
  for (; i < n; ++i) {
    const uint8_t old = d[i];
    const uint8_t src = O == RowOperand::Constant ? constant : O == RowOperand::Row ? s[i] : old;
    d[i] = mixUnderMask<uint8_t>(F, src, old, writeMask);
  }
}

template <RowOperand O, size_t... F>
constexpr std::array<RowKernel, 16> kernelsFor(std::index_sequence<F...>) {
  return {&kernel<static_cast<uint8_t>(F), O>...};
}

inline constexpr std::array<std::array<RowKernel, 16>, 3> kKernels = {
    kernelsFor<RowOperand::Constant>(std::make_index_sequence<16>{}),
    kernelsFor<RowOperand::Destination>(std::make_index_sequence<16>{}),
    kernelsFor<RowOperand::Row>(std::make_index_sequence<16>{}),
};

}  // namespace row_mix_detail

// The kernel of one mix function for one operand shape, chosen once per command.
inline RowKernel rowKernel(uint8_t function, RowOperand operand) {
  return row_mix_detail::kKernels[static_cast<size_t>(operand)][function & 0x0F];
}

// m[i] chooses between a[i] (its 1 bits) and b[i]; d[i] takes the choice inside `writeMask`.
inline void blendRow(uint8_t* d, const uint8_t* a, const uint8_t* b, const uint8_t* m,
                     uint8_t writeMask, size_t n) {
  using namespace row_mix_detail;
  const Lane masks = splat(writeMask);
  size_t i = 0;
  for (; i + sizeof(Lane) <= n; i += sizeof(Lane)) {
    const Lane old = load(d + i), choose = load(m + i);
    const Lane r = (load(a + i) & choose) | (load(b + i) & ~choose);
    store(d + i, static_cast<Lane>(old ^ ((old ^ r) & masks)));
  }
  for (; i < n; ++i) {
    const auto r = static_cast<uint8_t>((a[i] & m[i]) | (b[i] & ~m[i]));
    d[i] = static_cast<uint8_t>(d[i] ^ ((d[i] ^ r) & writeMask));
  }
}

}  // namespace orvane::board
