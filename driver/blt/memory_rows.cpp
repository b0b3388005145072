#include "driver/blt/memory_rows.h"

#include <array>
#include <utility>

#include "driver/blt/rop3_table.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME::memory_rows {

namespace {

// Loads come before the stores of the same step, and each step's stores lie below the next
// step's loads, so a source that starts at or right of its destination in the same bitmap
// scan is read before it is written over.
template <uint8_t Index>
void logicRow(uint8_t* d, const uint8_t* s, const uint8_t* line, size_t n) {
  constexpr bool kS = rop3::readsSource(Index);
  constexpr bool kD = rop3::readsDestination(Index);
  const Block p = loadBlock(line);
  size_t i = 0;
  for (; i + 2 * kBlockBytes <= n; i += 2 * kBlockBytes) {
    const Block s0 = kS ? loadBlock(s + i) : Block{};
    const Block s1 = kS ? loadBlock(s + i + kBlockBytes) : Block{};
    const Block d0 = kD ? loadBlock(d + i) : Block{};
    const Block d1 = kD ? loadBlock(d + i + kBlockBytes) : Block{};
    storeBlock(d + i, rop3::combine<Index>(p, s0, d0));
    storeBlock(d + i + kBlockBytes, rop3::combine<Index>(p, s1, d1));
  }
  if (i + kBlockBytes <= n) {
    const Block s0 = kS ? loadBlock(s + i) : Block{};
    const Block d0 = kD ? loadBlock(d + i) : Block{};
    storeBlock(d + i, rop3::combine<Index>(p, s0, d0));
    i += kBlockBytes;
  }
  for (; i < n; ++i)
    d[i] = rop3::combine<Index, uint8_t>(line[i & 15], kS ? s[i] : uint8_t{0}, d[i]);
}

template <size_t... I>
constexpr std::array<RowKernel, sizeof...(I)> logicTable(std::index_sequence<I...>) {
  return {&logicRow<static_cast<uint8_t>(I)>...};
}

constexpr std::array<RowKernel, 256> kLogicKernels = logicTable(std::make_index_sequence<256>{});

}  // namespace

RowKernel logicKernel(uint8_t index) {
  return kLogicKernels[index];
}

void moveRow(uint8_t* d, const uint8_t* s, const uint8_t*, size_t n) {
  std::memmove(d, s, n);
}

void fillRow(uint8_t* d, const uint8_t*, const uint8_t* line, size_t n) {
  const Block p = loadBlock(line);
  size_t i = 0;
  for (; i + kBlockBytes <= n; i += kBlockBytes) storeBlock(d + i, p);
  for (; i < n; ++i) d[i] = line[i & 15];
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME::memory_rows
