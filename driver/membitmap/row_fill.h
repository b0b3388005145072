#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The inner loop of every scanline fill in memory: a run of bytes combined with a pattern that
// repeats every 8 bytes, under a write mask of the same period, through one ROP2 operation.
// The pattern is laid out from the run's first byte; 16 bytes go at a time.
namespace orvane::driver {

using ByteChunk = uint8_t __attribute__((vector_size(16)));

struct RowPattern {
  uint8_t value[8];  // byte j of the run takes value[j & 7] ...
  uint8_t write[8];  // ... where write[j & 7] has 1 bits; elsewhere it keeps its bits
};

// Sixteen bytes at `at`.
template <typename Op, bool kMasked, bool kClearTop>
[[gnu::always_inline]] inline void fillChunk(uint8_t* at, ByteChunk value, ByteChunk write,
                                             ByteChunk top) {
  ByteChunk d{};
  if constexpr (Op::readsDestination || kMasked) std::memcpy(&d, at, 16);
  ByteChunk r = Op::apply(value, d);
  if constexpr (kClearTop) r &= top;
  if constexpr (kMasked) r = (r & write) | (d & ~write);
  std::memcpy(at, &r, 16);
}

// Byte j of [p, p + n) becomes ((op(value, old) AND keepTop) under write) over old.
template <typename Op, bool kMasked, bool kClearTop>
inline void fillBytes(uint8_t* p, size_t n, const RowPattern& pat) {
  ByteChunk value, write;
  std::memcpy(&value, pat.value, 8);
  std::memcpy(reinterpret_cast<uint8_t*>(&value) + 8, pat.value, 8);
  std::memcpy(&write, pat.write, 8);
  std::memcpy(reinterpret_cast<uint8_t*>(&write) + 8, pat.write, 8);
  ByteChunk top;
  std::memset(&top, 0x7F, sizeof top);
  size_t i = 0;
  // Four chunks a round keep the loads and stores of one round independent of each other.
  for (; i + 64 <= n; i += 64) {
    fillChunk<Op, kMasked, kClearTop>(p + i, value, write, top);
    fillChunk<Op, kMasked, kClearTop>(p + i + 16, value, write, top);
    fillChunk<Op, kMasked, kClearTop>(p + i + 32, value, write, top);
    fillChunk<Op, kMasked, kClearTop>(p + i + 48, value, write, top);
  }
  for (; i + 16 <= n; i += 16) fillChunk<Op, kMasked, kClearTop>(p + i, value, write, top);
  for (; i < n; ++i) {
    const uint8_t d = p[i];
    auto r = static_cast<uint8_t>(Op::apply(pat.value[i & 7], d));
    if constexpr (kClearTop) r &= 0x7F;
    if constexpr (kMasked)
      r = static_cast<uint8_t>((r & pat.write[i & 7]) | (d & ~pat.write[i & 7]));
    p[i] = r;
  }
}

// One byte under an explicit write mask (a run's partial first or last byte).
template <typename Op, bool kClearTop>
inline void fillByte(uint8_t& d, uint8_t value, uint8_t write) {
  auto r = static_cast<uint8_t>(Op::apply(value, d));
  if constexpr (kClearTop) r &= 0x7F;
  d = static_cast<uint8_t>((r & write) | (d & ~write));
}

}  // namespace orvane::driver
