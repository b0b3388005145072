#include "driver/membitmap/dib_scans.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "driver/bitmaps/dib_pixels.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// ---- writing bitmap scans ----

// 8-bit bitmap: one byte per pixel.
template <typename Src>
inline void storeRow8(uint8_t* row, int w, Src src) {
  for (int i = 0; i < w; ++i) row[i] = src(i);
}

// 4-bit bitmap: two pixels a byte, the first in the high nibble. A lone last pixel leaves a
// zero low nibble, unless that nibble is a pixel of the bitmap the DIB does not reach.
template <typename Src>
inline void storeRow4(uint8_t* row, int w, int bmWidth, Src src) {
  const int pairs = w / 2;
  for (int k = 0; k < pairs; ++k)
    row[k] = static_cast<uint8_t>((src(2 * k) & 0x0F) << 4 | (src(2 * k + 1) & 0x0F));
  if (w & 1) {
    const uint8_t keep = w < bmWidth ? row[pairs] & 0x0F : 0;
    row[pairs] = static_cast<uint8_t>((src(w - 1) & 0x0F) << 4 | keep);
  }
}

// ---- writing DIB scans ----

// Every byte after the pixels, up to the scan's length, is 0 too.
template <int B, typename Src>
inline void packDib(uint8_t* dib, int w, uint32_t scanBytes, Src src) {
  const uint32_t used = PackDibPixels<B>(dib, w, src);
  std::memset(dib + used, 0, scanBytes - used);
}

// ---- table lookups a word at a time ----

#if defined(__x86_64__)
// Sixty-four bytes a step where the processor permutes bytes across a vector pair: the table's
// halves as four vectors, two permutations and a choice by each value's top bit.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] int translateWidest(const uint8_t* src,
                                                                   uint8_t* dst, int n,
                                                                   const uint8_t* table) {
  const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
  int i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(src + i);
    const __m512i low = _mm512_permutex2var_epi8(t0, v, t1);
    const __m512i high = _mm512_permutex2var_epi8(t2, v, t3);
    _mm512_storeu_si512(dst + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
  }
  return i;
}
bool translateWidestAvailable() {
  static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  return has;
}
#endif

// dst[i] = table[src[i]] for n bytes; the loads of four bytes are independent of their stores.
void translateBytes(const uint8_t* __restrict src, uint8_t* __restrict dst, int n,
                    const uint8_t* __restrict table) {
  int i = 0;
#if defined(__x86_64__)
  if (translateWidestAvailable()) i = translateWidest(src, dst, n, table);
#endif
  for (; i + 4 <= n; i += 4) {
    const uint8_t a = table[src[i]], b = table[src[i + 1]], c = table[src[i + 2]],
                  e = table[src[i + 3]];
    dst[i] = a;
    dst[i + 1] = b;
    dst[i + 2] = c;
    dst[i + 3] = e;
  }
  for (; i < n; ++i) dst[i] = table[src[i]];
}

// ---- sets ----

template <int B>
void setPackedTo8As(const ScanJob& j, const uint8_t* dib, uint8_t* row) {
  if constexpr (B == 8) {
    if (j.identity)
      std::memcpy(row, dib, static_cast<size_t>(j.width));
    else
      translateBytes(dib, row, j.width, j.table);
  } else {
    storeRow8(row, j.width, [&](int i) { return j.table[PackedPixel<B>(dib, i)]; });
  }
}

template <int B>
void setPackedTo4As(const ScanJob& j, const uint8_t* dib, uint8_t* row) {
  storeRow4(row, j.width, j.bmWidth, [&](int i) { return j.table[PackedPixel<B>(dib, i)]; });
}

template <int B>
void setPackedToMonoAs(const ScanJob& j, const uint8_t* dib, uint8_t* row) {
  StoreMonoRow(row, j.width, j.bmWidth, [&](int i) { return j.table[PackedPixel<B>(dib, i)]; });
}

// One routine for the three packed sizes: the size is decided once per scan.
template <template <int> class Routine>
void byPackedSize(const ScanJob& j, uint8_t* dib, uint8_t* row) {
  switch (j.dibBits) {
    case 1: Routine<1>::run(j, dib, row); return;
    case 4: Routine<4>::run(j, dib, row); return;
    default: Routine<8>::run(j, dib, row); return;
  }
}

template <int B>
struct SetPackedTo8 {
  static void run(const ScanJob& j, uint8_t* dib, uint8_t* row) { setPackedTo8As<B>(j, dib, row); }
};
template <int B>
struct SetPackedTo4 {
  static void run(const ScanJob& j, uint8_t* dib, uint8_t* row) { setPackedTo4As<B>(j, dib, row); }
};
template <int B>
struct SetPackedToMono {
  static void run(const ScanJob& j, uint8_t* dib, uint8_t* row) {
    setPackedToMonoAs<B>(j, dib, row);
  }
};

void set24To8(const ScanJob& j, uint8_t* dib, uint8_t* row) {
  j.trueColor->indices(dib, j.width, row);
}

void set24To4(const ScanJob& j, uint8_t* dib, uint8_t* row) {
  uint8_t* v = j.trueColor->scratch(j.width);
  j.trueColor->indices(dib, j.width, v);
  storeRow4(row, j.width, j.bmWidth, [&](int i) { return v[i]; });
}

void set24ToMono(const ScanJob& j, uint8_t* dib, uint8_t* row) {
  uint8_t* v = j.trueColor->scratch(j.width);
  j.trueColor->monos(dib, j.width, v);
  StoreMonoRow(row, j.width, j.bmWidth, [&](int i) { return v[i]; });
}

// ---- gets ----

template <int BitmapBits>
inline uint8_t bitmapPixel(const uint8_t* row, int i) {
  return PackedPixel<BitmapBits>(row, i);
}

template <int BitmapBits>
struct GetPacked {
  template <int B>
  struct As {
    static void run(const ScanJob& j, uint8_t* dib, uint8_t* row) {
      if constexpr (BitmapBits == 8 && B == 8) {
        if (j.identity) {
          std::memcpy(dib, row, static_cast<size_t>(j.width));
          std::memset(dib + j.width, 0, j.dibScanBytes - static_cast<uint32_t>(j.width));
          return;
        }
      }
      packDib<B>(dib, j.width, j.dibScanBytes,
                 [&](int i) { return j.table[bitmapPixel<BitmapBits>(row, i)]; });
    }
  };
};

template <int BitmapBits>
void get24From(const ScanJob& j, uint8_t* dib, uint8_t* row) {
  for (int i = 0; i < j.width; ++i) {
    const uint8_t* e = j.wide + 4 * bitmapPixel<BitmapBits>(row, i);
    dib[3 * i] = e[0];
    dib[3 * i + 1] = e[1];
    dib[3 * i + 2] = e[2];
  }
  const uint32_t used = 3u * static_cast<uint32_t>(j.width);
  std::memset(dib + used, 0, j.dibScanBytes - used);
}

void get24FromMono(const ScanJob& j, uint8_t* dib, uint8_t* row) {
  for (int i = 0; i < j.width; ++i) {
    const uint8_t v = bitmapPixel<1>(row, i) ? 0xFF : 0x00;
    dib[3 * i] = dib[3 * i + 1] = dib[3 * i + 2] = v;
  }
  const uint32_t used = 3u * static_cast<uint32_t>(j.width);
  std::memset(dib + used, 0, j.dibScanBytes - used);
}

// ---- crossing forms ----

// The scan's pieces gathered before a set, or scattered after a get; the plain routine does the
// pixels, so a boundary anywhere in the scan, inside a pixel or in the fill bytes, is seamless.
template <PlainScan kPlain, bool kGet>
void crossing(const ScanJob& j, api::MemoryAccess& mem, const HugeCursor& scan, uint8_t* row) {
  if constexpr (!kGet) {
    scan.forEachPiece(mem, j.dibScanBytes, [&](uint8_t* p, uint32_t n, uint32_t at) {
      std::memcpy(j.gather + at, p, n);
    });
    kPlain(j, j.gather, row);
  } else {
    kPlain(j, j.gather, row);
    scan.forEachPiece(mem, j.dibScanBytes, [&](uint8_t* p, uint32_t n, uint32_t at) {
      std::memcpy(p, j.gather + at, n);
    });
  }
}

template <PlainScan kPlain, bool kGet>
constexpr ScanRoutines pair() {
  return {kPlain, crossing<kPlain, kGet>};
}

constexpr PlainScan kSetPackedTo8 = byPackedSize<SetPackedTo8>;
constexpr PlainScan kSetPackedTo4 = byPackedSize<SetPackedTo4>;
constexpr PlainScan kSetPackedToMono = byPackedSize<SetPackedToMono>;
constexpr PlainScan kGetPackedFrom8 = byPackedSize<GetPacked<8>::As>;
constexpr PlainScan kGetPackedFrom4 = byPackedSize<GetPacked<4>::As>;
constexpr PlainScan kGetPackedFromMono = byPackedSize<GetPacked<1>::As>;

// Index bits: 0 monochrome bitmap, 1 DIB not 24-bit, 2 get, 3 16-colour mode. A monochrome
// bitmap takes the same routines in both modes.
constexpr ScanRoutines kScanRoutines[16] = {
    pair<set24To8, false>(),       pair<set24ToMono, false>(),
    pair<kSetPackedTo8, false>(),  pair<kSetPackedToMono, false>(),
    pair<get24From<8>, true>(),    pair<get24FromMono, true>(),
    pair<kGetPackedFrom8, true>(), pair<kGetPackedFromMono, true>(),
    pair<set24To4, false>(),       pair<set24ToMono, false>(),
    pair<kSetPackedTo4, false>(),  pair<kSetPackedToMono, false>(),
    pair<get24From<4>, true>(),    pair<get24FromMono, true>(),
    pair<kGetPackedFrom4, true>(), pair<kGetPackedFromMono, true>(),
};

}  // namespace

const ScanRoutines& ScanRoutinesAt(unsigned index) {
  return kScanRoutines[index & 15];
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
