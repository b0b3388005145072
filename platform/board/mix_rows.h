#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/board/mix.h"

// Row kernels: one mix applied to a run of bytes. The mixes are bitwise, so a byte holding two
// 4-bit pixels combines exactly as a byte holding one 8-bit pixel does.
namespace orvane::board {

using MixRowWithColor = void (*)(uint8_t* d, uint8_t s, size_t n);
using MixRowWithRow = void (*)(uint8_t* d, const uint8_t* s, size_t n);

namespace detail {
// Sixteen bytes at a time as one vector (SSE2 on x86-64, bitwise operations only), then eight,
// then the rest.
using Bytes16 = uint8_t __attribute__((vector_size(16)));

template <uint8_t F>
void mixRowWithColor(uint8_t* d, uint8_t s, size_t n) {
  Bytes16 s16;
  std::memset(&s16, s, sizeof s16);
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 w;
    std::memcpy(&w, d + i, 16);
    w = mixBits<Bytes16>(F, s16, w);
    std::memcpy(d + i, &w, 16);
  }
  for (; i < n; ++i) d[i] = applyMix(F, s, d[i]);
}
template <uint8_t F>
void mixRowWithRow(uint8_t* d, const uint8_t* s, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    Bytes16 w, v;
    std::memcpy(&w, d + i, 16);
    std::memcpy(&v, s + i, 16);
    w = mixBits<Bytes16>(F, v, w);
    std::memcpy(d + i, &w, 16);
  }
  for (; i < n; ++i) d[i] = applyMix(F, s[i], d[i]);
}
template <size_t... F>
constexpr std::array<MixRowWithColor, 16> colorKernels(std::index_sequence<F...>) {
  return {&mixRowWithColor<static_cast<uint8_t>(F)>...};
}
template <size_t... F>
constexpr std::array<MixRowWithRow, 16> rowKernels(std::index_sequence<F...>) {
  return {&mixRowWithRow<static_cast<uint8_t>(F)>...};
}
}  // namespace detail

// Indexed by the mix function. The source row must not overlap the destination row.
inline constexpr std::array<MixRowWithColor, 16> kMixRowWithColor =
    detail::colorKernels(std::make_index_sequence<16>{});
inline constexpr std::array<MixRowWithRow, 16> kMixRowWithRow =
    detail::rowKernels(std::make_index_sequence<16>{});

}  // namespace orvane::board
