#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

// The C library doing the bytes of a benchmark's work, for the ratios beside it.
namespace orvane::bench {

// memcpy of `bytes` between two places of one block, apart by an odd amount so that the copy
// does not run into the 4 KB aliasing of two page-aligned blocks.
inline void memcpyOf(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> block(2 * bytes + 4096 + 64, 1);
  uint8_t* from = block.data();
  uint8_t* to = block.data() + bytes + 2048 + 64;
  for (auto _ : state) {
    std::memcpy(to, from, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// memset of `bytes`, a new value each time.
inline void memsetOf(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> to(bytes, 2);
  uint8_t v = 0;
  for (auto _ : state) {
    std::memset(to.data(), ++v, bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace orvane::bench
