#include "driver/blt/memory_rows.h"

#include <algorithm>
#include <array>
#include <utility>

#include "driver/blt/rop3_table.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME::memory_rows {

namespace {

typedef uint8_t PairBlock __attribute__((vector_size(32)));

// Loads come before the stores of the same step, and each step's stores lie below the next
// step's loads, so a source that starts at or right of its destination in the same bitmap
// scan is read before it is written over.
template <uint8_t Index, typename V>
[[gnu::always_inline]] inline void logicLoop(uint8_t* d, const uint8_t* s, const uint8_t* line,
                                             size_t n) {
  constexpr bool kS = rop3::readsSource(Index);
  constexpr bool kD = rop3::readsDestination(Index);
  constexpr size_t kStep = sizeof(V);
  auto load = [](const uint8_t* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  auto store = [](uint8_t* p, V v) { std::memcpy(p, &v, sizeof v); };
  // The line repeats every 16 bytes; a wider step takes it twice.
  V p;
  for (size_t k = 0; k < kStep; k += kBlockBytes)
    std::memcpy(reinterpret_cast<uint8_t*>(&p) + k, line, kBlockBytes);
  // The line five times over gives a step at any position its pattern bytes.
  uint8_t lines[5 * kBlockBytes];
  for (size_t k = 0; k < sizeof lines; k += kBlockBytes) std::memcpy(lines + k, line, kBlockBytes);
  // A row of at least a step whose length is not a whole number of steps ends in one step
  // over its last bytes, from the operands as they were: worked out before the loop stores
  // anything, and stored after it, over bytes the loop gave the same values.
  const bool lastStep = n >= kStep && n % kStep != 0;
  V last{};
  if (lastStep) {
    const size_t at = n - kStep;
    V pl;
    std::memcpy(&pl, lines + (at & 15), sizeof pl);
    last = rop3::combine<Index>(pl, kS ? load(s + at) : V{}, kD ? load(d + at) : V{});
  }
  size_t i = 0;
  for (; i + 2 * kStep <= n; i += 2 * kStep) {
    const V s0 = kS ? load(s + i) : V{};
    const V s1 = kS ? load(s + i + kStep) : V{};
    const V d0 = kD ? load(d + i) : V{};
    const V d1 = kD ? load(d + i + kStep) : V{};
    store(d + i, rop3::combine<Index>(p, s0, d0));
    store(d + i + kStep, rop3::combine<Index>(p, s1, d1));
  }
  if (i + kStep <= n) {
    const V s0 = kS ? load(s + i) : V{};
    const V d0 = kD ? load(d + i) : V{};
    store(d + i, rop3::combine<Index>(p, s0, d0));
    i += kStep;
  }
  if (lastStep) {
    store(d + n - kStep, last);
    return;
  }
  // A row shorter than a step in halving steps.
  auto tail = [&]<typename T>(T) {
    if (i + sizeof(T) > n) return;
    T pv, sv{}, dv{};
    std::memcpy(&pv, lines + (i & 15), sizeof pv);
    if (kS) std::memcpy(&sv, s + i, sizeof sv);
    if (kD) std::memcpy(&dv, d + i, sizeof dv);
    const T r = rop3::combine<Index, T>(pv, sv, dv);
    std::memcpy(d + i, &r, sizeof r);
    i += sizeof(T);
  };
  if constexpr (kStep > 2 * kBlockBytes) tail(PairBlock{});
  if constexpr (kStep > kBlockBytes) tail(Block{});
  tail(uint64_t{});
  tail(uint32_t{});
  tail(uint16_t{});
  tail(uint8_t{});
}

template <uint8_t Index>
void logicRow(uint8_t* d, const uint8_t* s, const uint8_t* line, size_t n) {
  logicLoop<Index, Block>(d, s, line, n);
}

#if defined(__x86_64__)
// The same loops thirty-two bytes at a time, for processors that have the wider vectors.
typedef uint8_t WideBlock __attribute__((vector_size(32)));
template <uint8_t Index>
[[gnu::target("avx2")]] void logicRowWide(uint8_t* d, const uint8_t* s, const uint8_t* line,
                                          size_t n) {
  logicLoop<Index, WideBlock>(d, s, line, n);
}
#endif

#if defined(__x86_64__)
// And sixty-four bytes at a time where the processor has the widest vectors: the operations
// that read all three operands do half the steps.
typedef uint8_t WidestBlock __attribute__((vector_size(64)));
template <uint8_t Index>
[[gnu::target("avx512f,avx512bw")]] void logicRowWidest(uint8_t* d, const uint8_t* s,
                                                        const uint8_t* line, size_t n) {
  logicLoop<Index, WidestBlock>(d, s, line, n);
}
#endif

template <size_t... I>
constexpr std::array<RowKernel, sizeof...(I)> logicTable(std::index_sequence<I...>) {
  return {&logicRow<static_cast<uint8_t>(I)>...};
}
constexpr std::array<RowKernel, 256> kLogicKernels = logicTable(std::make_index_sequence<256>{});

#if defined(__x86_64__)
template <size_t... I>
constexpr std::array<RowKernel, sizeof...(I)> wideTable(std::index_sequence<I...>) {
  return {&logicRowWide<static_cast<uint8_t>(I)>...};
}
constexpr std::array<RowKernel, 256> kWideKernels = wideTable(std::make_index_sequence<256>{});
template <size_t... I>
constexpr std::array<RowKernel, sizeof...(I)> widestTable(std::index_sequence<I...>) {
  return {&logicRowWidest<static_cast<uint8_t>(I)>...};
}
constexpr std::array<RowKernel, 256> kWidestKernels =
    widestTable(std::make_index_sequence<256>{});
#endif

}  // namespace

bool wideKernelsAvailable() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

int widestKernelBytes() {
#if defined(__x86_64__)
  static const int widest = __builtin_cpu_supports("avx512bw") ? 64 : wideKernelsAvailable() ? 32 : 16;
  return widest;
#else
  return 16;
#endif
}

RowKernel logicKernel(uint8_t index, int width) {
#if defined(__x86_64__)
  if (width == 64) return kWidestKernels[index];
  if (width == 32) return kWideKernels[index];
#endif
  (void)width;
  return kLogicKernels[index];
}

RowKernel logicKernel(uint8_t index) {
  return logicKernel(index, widestKernelBytes());
}

void moveBytes(uint8_t* d, const uint8_t* s, size_t n) {
  // The C library's string move of large blocks is many times slower on some processors when
  // the destination lies a little way past the source modulo 4 KB, so such moves go in pieces
  // it does with vectors: from the end when the destination overlaps the source from above.
  // Other moves go whole: the pieces cost a quarter more than one move.
  constexpr size_t kPiece = 2048;
  constexpr uintptr_t kPage = 4096, kNear = 64;
  const uintptr_t past = (reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s)) % kPage;
  if (n <= kPiece || past >= kNear) {
    std::memmove(d, s, n);
    return;
  }
  if (d > s && d < s + n) {
    for (size_t end = n; end > 0;) {
      const size_t k = std::min(end, kPiece);
      end -= k;
      std::memmove(d + end, s + end, k);
    }
    return;
  }
  for (size_t at = 0; at < n; at += kPiece) std::memmove(d + at, s + at, std::min(kPiece, n - at));
}

void moveRow(uint8_t* d, const uint8_t* s, const uint8_t*, size_t n) {
  moveBytes(d, s, n);
}

void fillRow(uint8_t* d, const uint8_t*, const uint8_t* line, size_t n) {
  if (std::memcmp(line, line + 1, kBlockBytes - 1) == 0) {
    std::memset(d, line[0], n);
    return;
  }
  const Block p = loadBlock(line);
  size_t i = 0;
  for (; i + kBlockBytes <= n; i += kBlockBytes) storeBlock(d + i, p);
  for (; i < n; ++i) d[i] = line[i & 15];
}

namespace {

// Scans a few hundred bytes long cost the C library's fill as much in its call as in its
// stores; a loop of the widest stores keeps to the memory's speed.
template <typename V>
[[gnu::always_inline]] inline void fillBytes(uint8_t* d, size_t n, uint8_t v) {
  V x;
  for (size_t i = 0; i < sizeof(V); ++i) x[i] = v;
  size_t i = 0;
  for (; i + sizeof(V) <= n; i += sizeof(V)) std::memcpy(d + i, &x, sizeof x);
  if (i < n) std::memset(d + i, v, n - i);
}

template <typename V>
[[gnu::always_inline]] inline void fillPlanes(uint8_t* d, size_t stride, int scans, size_t n,
                                              size_t planeBytes, uint8_t low, uint8_t high) {
  for (int k = 0; k < scans; ++k, d += stride) {
    fillBytes<V>(d, n, low);
    fillBytes<V>(d + planeBytes, n, high);
  }
}

#if defined(__x86_64__)
typedef uint8_t Block64 __attribute__((vector_size(64)));
[[gnu::target("avx512f,avx512bw")]] void fillPlanesWidest(uint8_t* d, size_t stride, int scans,
                                                          size_t n, size_t planeBytes, uint8_t low,
                                                          uint8_t high) {
  fillPlanes<Block64>(d, stride, scans, n, planeBytes, low, high);
}
bool widestStores() {
  static const bool has = __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

}  // namespace

void fillPlaneScans(uint8_t* d, size_t stride, int scans, size_t n, size_t planeBytes,
                    uint8_t low, uint8_t high) {
#if defined(__x86_64__)
  if (widestStores()) return fillPlanesWidest(d, stride, scans, n, planeBytes, low, high);
#endif
  fillPlanes<Block>(d, stride, scans, n, planeBytes, low, high);
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME::memory_rows
