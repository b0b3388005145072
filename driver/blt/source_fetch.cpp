#include "driver/blt/source_fetch.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using memory_rows::RowKernel;

// A row is staged this many bytes at a time; a multiple of 16 keeps the pattern line's phase.
constexpr size_t kStageBytes = 2048;

// Bit i of a byte, most significant first, spread to byte i: FFh for 1, 00h for 0.
constexpr std::array<uint64_t, 256> kSpread8 = [] {
  std::array<uint64_t, 256> t{};
  for (int v = 0; v < 256; ++v)
    for (int i = 0; i < 8; ++i)
      if (v & (0x80 >> i)) t[v] |= uint64_t{0xFF} << (8 * i);
  return t;
}();

// The same, two bits a byte: bit 2i to the high nibble of byte i, bit 2i + 1 to its low one.
constexpr std::array<uint32_t, 256> kSpread4 = [] {
  std::array<uint32_t, 256> t{};
  for (int v = 0; v < 256; ++v)
    for (int i = 0; i < 4; ++i) {
      if (v & (0x80 >> (2 * i))) t[v] |= uint32_t{0xF0} << (8 * i);
      if (v & (0x40 >> (2 * i))) t[v] |= uint32_t{0x0F} << (8 * i);
    }
  return t;
}();

// `count` bits from bit `bit` of a scan (count at most 8), most significant first, reading
// only the bytes that hold bits of [lo, hi); the bits outside come as whatever those bytes or
// zeros give, for they land under the edge masks.
uint8_t checkedBits(const uint8_t* scan, int32_t bit, int count, int32_t lo, int32_t hi) {
  const int32_t first = std::max(bit, lo), last = std::min(bit + count, hi);
  const int32_t b0 = first >> 3, b1 = (last - 1) >> 3;
  const uint32_t window = uint32_t{scan[b0]} << 24 | (b1 != b0 ? uint32_t{scan[b1]} << 16 : 0);
  const int32_t shift = bit - 8 * b0;
  const uint32_t aligned = shift >= 0 ? window << shift : window >> -shift;
  return static_cast<uint8_t>(aligned >> (32 - count));
}

uint8_t colourOf(unsigned bit, const SourceFetch& f) {
  return bit ? f.background : f.text;
}

const uint8_t* at(const uint8_t* scan, int32_t byte) {
  return scan + static_cast<ptrdiff_t>(byte);
}

// Destination byte j at an edge of the rectangle, where the source may lie partly outside it.
uint8_t edgeByte(const SourceFetch& f, const uint8_t* scan, size_t j) {
  const auto jj = static_cast<int32_t>(j);
  switch (f.shape) {
    case fetch_shape::kShifted: {
      // The high bits from byte u, the low ones from byte u + 1, each read only when it
      // holds bits of the rectangle.
      const int p = f.firstBit & 7;
      const int32_t u = (f.firstBit >> 3) + jj;
      const unsigned high = u >= (f.validLo >> 3) ? *at(scan, u) : 0u;
      const unsigned low = u + 1 <= ((f.validHi - 1) >> 3) ? *at(scan, u + 1) : 0u;
      return static_cast<uint8_t>(high << p | low >> (8 - p));
    }
    case fetch_shape::kExpand8:
      return colourOf(checkedBits(scan, f.firstBit + jj, 1, f.validLo, f.validHi), f);
    case fetch_shape::kExpand4: {
      const uint8_t two = checkedBits(scan, f.firstBit + 2 * jj, 2, f.validLo, f.validHi);
      return static_cast<uint8_t>(colourOf(two >> 1, f) << 4 | colourOf(two & 1u, f));
    }
    default: return *at(scan, (f.firstBit >> 3) + jj);
  }
}

// Destination bytes [a, b), all of whose source bits lie inside the rectangle: each from the
// low bits of one byte and the high bits of the next, a vector at a time (the byte shifts as
// shifts of 16-bit lanes with the bits that cross into the neighbour masked off), then eight
// bytes as one big-endian word, then byte by byte.
template <typename V, typename Lanes>
[[gnu::always_inline]] inline void shiftedLoop(int p, const uint8_t* s, size_t m, uint8_t* out) {
  V keepHigh, keepLow;
  for (size_t i = 0; i < sizeof(V); ++i) {
    keepHigh[i] = static_cast<uint8_t>(0xFF << p);
    keepLow[i] = static_cast<uint8_t>(0xFF >> (8 - p));
  }
  size_t k = 0;
  for (; k + sizeof(V) <= m; k += sizeof(V)) {
    V high, low;
    std::memcpy(&high, s + k, sizeof high);
    std::memcpy(&low, s + k + 1, sizeof low);
    const V v = (reinterpret_cast<V>(reinterpret_cast<Lanes>(high) << p) & keepHigh) |
                (reinterpret_cast<V>(reinterpret_cast<Lanes>(low) >> (8 - p)) & keepLow);
    std::memcpy(out + k, &v, sizeof v);
  }
  for (; k + 8 <= m; k += 8) {
    uint64_t high;
    std::memcpy(&high, s + k, 8);
    const uint64_t v = __builtin_bswap64(__builtin_bswap64(high) << p | s[k + 8] >> (8 - p));
    std::memcpy(out + k, &v, 8);
  }
  for (; k < m; ++k) out[k] = static_cast<uint8_t>(s[k] << p | s[k + 1] >> (8 - p));
}

typedef uint16_t Lanes8 __attribute__((vector_size(16)));
void shiftedNarrow(int p, const uint8_t* s, size_t m, uint8_t* out) {
  shiftedLoop<memory_rows::Block, Lanes8>(p, s, m, out);
}
#if defined(__x86_64__)
typedef uint8_t Block32 __attribute__((vector_size(32)));
typedef uint16_t Lanes16 __attribute__((vector_size(32)));
[[gnu::target("avx2")]] void shiftedWide(int p, const uint8_t* s, size_t m, uint8_t* out) {
  shiftedLoop<Block32, Lanes16>(p, s, m, out);
}
#endif

void shiftedBulk(const SourceFetch& f, const uint8_t* scan, size_t a, size_t b, uint8_t* out) {
  ShiftedBytes(f.firstBit & 7, at(scan, (f.firstBit >> 3) + static_cast<int32_t>(a)), b - a, out,
               memory_rows::wideKernelsAvailable());
}

#if defined(__x86_64__)
// Monochrome onto bytes sixty-four pixels a step: eight source bytes (at any bit phase) become
// a mask of one bit a byte, the bytes of each group of eight put back in pixel order, then the
// two colours. Returns the destination bytes done; reads no source byte the byte loop would not.
[[gnu::target("avx512f,avx512bw")]] size_t expandBytesWidest(const uint8_t* s, int q, size_t m,
                                                              uint8_t text, uint8_t flip,
                                                              uint8_t* out) {
  const __m512i reverse = _mm512_set_epi64(
      0x08090A0B0C0D0E0Fll, 0x0001020304050607ll, 0x08090A0B0C0D0E0Fll, 0x0001020304050607ll,
      0x08090A0B0C0D0E0Fll, 0x0001020304050607ll, 0x08090A0B0C0D0E0Fll, 0x0001020304050607ll);
  const __m512i textV = _mm512_set1_epi8(static_cast<char>(text));
  const __m512i flipV = _mm512_set1_epi8(static_cast<char>(flip));
  size_t k = 0;
  for (; k + 64 <= m; k += 64) {
    const uint8_t* p = s + k / 8;
    uint64_t big;
    std::memcpy(&big, p, 8);
    big = __builtin_bswap64(big);
    if (q) big = big << q | p[8] >> (8 - q);
    const __m512i spread = _mm512_movm_epi8(__builtin_bswap64(big));
    const __m512i ordered = _mm512_shuffle_epi8(spread, reverse);
    const __m512i c = _mm512_xor_si512(_mm512_and_si512(ordered, flipV), textV);
    _mm512_storeu_si512(out + k, c);
  }
  return k;
}
bool expandWidest() {
  static const bool has = __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

}  // namespace

size_t ExpandBytesWidest(const uint8_t* s, int phase, size_t m, uint8_t background, uint8_t text,
                         uint8_t* out) {
#if defined(__x86_64__)
  if (expandWidest()) return expandBytesWidest(s, phase, m, text, background ^ text, out);
#endif
  (void)s, (void)phase, (void)m, (void)background, (void)text, (void)out;
  return 0;
}

namespace {

// A monochrome source expanded, kBits source bits to a destination byte (1: 8 bits a pixel, 2:
// 4 bits a pixel): a source byte at a time through the spread table, then byte by byte.
template <int kBits, typename Word>
void expandBulk(const SourceFetch& f, const uint8_t* scan, size_t a, size_t b, uint8_t* out,
                const std::array<Word, 256>& spread) {
  constexpr size_t kPerByte = 8 / kBits;  // destination bytes a source byte gives
  constexpr int kShift = 8 / kBits;       // bits of one pixel in a destination byte
  constexpr unsigned kMask = 0xFFu >> (8 - kShift);
  const int32_t bit = f.firstBit + kBits * static_cast<int32_t>(a);
  const uint8_t* s = at(scan, bit >> 3);
  const int q = bit & 7;
  const size_t m = b - a;
  const Word repeat = static_cast<Word>(~Word{0} / kMask);
  const Word text = static_cast<Word>((f.text & kMask) * repeat);
  const Word flip = static_cast<Word>(((f.background & kMask) * repeat) ^ text);
  size_t k = 0;
  if constexpr (kBits == 1) {
    k = ExpandBytesWidest(s, q, m, f.background, f.text, out);
    // The last pixels as one more step over the last sixty-four, which reads no byte past
    // the one holding the last pixel.
    if (k > 0 && k < m) {
      const size_t from = m - 64;
      const int32_t at = q + static_cast<int32_t>(from);
      ExpandBytesWidest(s + (at >> 3), at & 7, 64, f.background, f.text, out + from);
      k = m;
    }
  }
  if (q == 0) {
    for (; k + kPerByte <= m; k += kPerByte) {
      const Word c = static_cast<Word>((spread[s[k / kPerByte]] & flip) ^ text);
      std::memcpy(out + k, &c, sizeof c);
    }
  } else {
    for (; k + kPerByte <= m; k += kPerByte) {
      const auto v = static_cast<uint8_t>(s[k / kPerByte] << q | s[k / kPerByte + 1] >> (8 - q));
      const Word c = static_cast<Word>((spread[v] & flip) ^ text);
      std::memcpy(out + k, &c, sizeof c);
    }
  }
  for (; k < m; ++k) {
    unsigned v = 0;
    for (int i = 0; i < kBits; ++i) {
      const int32_t pos = bit + kBits * static_cast<int32_t>(k) + i;
      v = v << kShift | (colourOf((scan[pos >> 3] >> (7 - (pos & 7))) & 1u, f) & kMask);
    }
    out[k] = static_cast<uint8_t>(v);
  }
}

}  // namespace

void ShiftedBytes(int phase, const uint8_t* s, size_t m, uint8_t* out, bool wide) {
#if defined(__x86_64__)
  if (wide) return shiftedWide(phase, s, m, out);
#endif
  (void)wide;
  shiftedNarrow(phase, s, m, out);
}

uint64_t ExpandedColors(uint8_t bits, uint8_t background, uint8_t text) {
  const uint64_t t = text * 0x0101010101010101ull;
  return (kSpread8[bits] & ((background * 0x0101010101010101ull) ^ t)) ^ t;
}

void FetchSource(const SourceFetch& f, const uint8_t* scan, size_t j0, size_t j1, size_t n,
                 uint8_t* out) {
  if (f.shape == fetch_shape::kDirect) {
    std::memcpy(out, at(scan, (f.firstBit >> 3) + static_cast<int32_t>(j0)), j1 - j0);
    return;
  }
  // A monochrome source is never the scan being written, and the expansion reads no byte
  // but those holding the pixels it expands: its edges need no care of their own.
  if (f.shape == fetch_shape::kExpand8) {
    expandBulk<1>(f, scan, j0, j1, out, kSpread8);
    return;
  }
  // The edge bytes are read first and stored last, so that the source may be the scan being
  // written, right of it: nothing is read after it was written.
  size_t a = j0, b = j1;
  const bool firstEdge = a == 0, lastEdge = b == n && n >= 2;
  const uint8_t first = firstEdge ? edgeByte(f, scan, 0) : 0;
  const uint8_t last = lastEdge ? edgeByte(f, scan, n - 1) : 0;
  if (firstEdge) a = 1;
  if (lastEdge) b = n - 1;
  if (b > a) {
    uint8_t* o = out + (a - j0);
    switch (f.shape) {
      case fetch_shape::kShifted: shiftedBulk(f, scan, a, b, o); break;
      case fetch_shape::kExpand8: expandBulk<1>(f, scan, a, b, o, kSpread8); break;
      default: expandBulk<2>(f, scan, a, b, o, kSpread4); break;
    }
  }
  if (firstEdge) out[0] = first;
  if (lastEdge) out[n - 1 - j0] = last;
}

void CombineRow(RowKernel kernel, uint8_t* d, const uint8_t* sourceScan, const SourceFetch& f,
                const uint8_t* line, size_t n, uint8_t flags) {
  if (f.shape == fetch_shape::kNone) {
    kernel(d, nullptr, line, n);
    return;
  }
  if (f.shape == fetch_shape::kDirect && !(flags & row_flag::kStage)) {
    kernel(d, at(sourceScan, f.firstBit >> 3), line, n);
    return;
  }
  if (flags & row_flag::kFetchOnly) {
    FetchSource(f, sourceScan, 0, n, n, d);
    return;
  }
  alignas(16) uint8_t stage[kStageBytes];
  const size_t pieces = (n + kStageBytes - 1) / kStageBytes;
  for (size_t k = 0; k < pieces; ++k) {
    const size_t i = (flags & row_flag::kRightToLeft) ? pieces - 1 - k : k;
    const size_t j0 = i * kStageBytes, j1 = std::min(n, j0 + kStageBytes);
    FetchSource(f, sourceScan, j0, j1, n, stage);
    kernel(d + j0, stage, line, j1 - j0);
  }
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
