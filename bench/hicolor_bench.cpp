// The 32768-colour build's own work, side by side with plain code doing the same, in one run at
// 640 x 480: STRETCHBLT of a 320 x 240 bitmap onto a 640 x 480 bitmap (SRCCOPY, memory to
// memory) against a plain nearest-neighbour loop over the same bytes; BITBLT between 16-bit
// bitmaps against memcpy and memset; a 24-bit DIB set into a 640 x 480 bitmap (DEVICEBITMAPBITS, as
// SetDIBits calls it) against a plain loop turning the same bytes into 5-5-5 pixels; and an 8-bit
// DIB got from one (each pixel through Reduce256) against a plain loop doing the same.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/library_baselines.h"
#include "gdi/blt.h"
#include "gdi/dib.h"
#include "gdi/memory_bitmap.h"
#include "gdi/objects.h"
#include "gdi/rop3_codes.h"
#include "gdi/session.h"

namespace {

namespace gdi = orvane::gdi;
using orvane::api::FarPtr;

constexpr int kWidth = 640, kHeight = 480;
constexpr int kHalfWidth = kWidth / 2, kHalfHeight = kHeight / 2;
constexpr int64_t kScreenPixels = int64_t{kWidth} * kHeight;

// 5-5-5 pixels with bit 15 clear, as the driver's colours are.
std::vector<uint16_t> randomPixels(size_t n, uint32_t noise) {
  std::mt19937 rng(noise);
  std::vector<uint16_t> v(n);
  for (uint16_t& p : v) p = static_cast<uint16_t>(rng() & 0x7FFF);
  return v;
}

// The bitmap's bits in its two planes a scan: the low bytes, then the high bytes.
void fillBitmap(gdi::Session& s, const gdi::MemoryBitmap& b, const std::vector<uint16_t>& pixels) {
  const int w = b.bm.bmWidth, wb = b.bm.bmWidthBytes;
  std::vector<uint8_t> bits(static_cast<size_t>(b.scanBytes()) * b.bm.bmHeight);
  for (int y = 0; y < b.bm.bmHeight; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t p = pixels[static_cast<size_t>(y) * w + x];
      bits[static_cast<size_t>(y) * b.scanBytes() + x] = static_cast<uint8_t>(p);
      bits[static_cast<size_t>(y) * b.scanBytes() + wb + x] = static_cast<uint8_t>(p >> 8);
    }
  gdi::writeBitmapBits(s, b, bits);
}

void BM_StretchBlt320To640(benchmark::State& state) {
  gdi::Session s("drv32k");
  const gdi::MemoryBitmap src = gdi::createMemoryBitmap(s, kHalfWidth, kHalfHeight, 16);
  const gdi::MemoryBitmap dst = gdi::createMemoryBitmap(s, kWidth, kHeight, 16);
  fillBitmap(s, src, randomPixels(size_t{kHalfWidth} * kHalfHeight, 1));
  gdi::StretchCall c;
  c.dst = dst.header;
  c.dstWidth = kWidth;
  c.dstHeight = kHeight;
  c.src = src.header;
  c.srcWidth = kHalfWidth;
  c.srcHeight = kHalfHeight;
  for (auto _ : state) benchmark::DoNotOptimize(gdi::stretchBlt(s, c));
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// A plain nearest-neighbour loop over the same bytes: each destination row from its source
// row (y * 240 / 480), each pixel of both byte planes from its source column (x * 320 / 640).
void BM_PlainNearest320To640(benchmark::State& state) {
  const std::vector<uint16_t> pixels = randomPixels(size_t{kHalfWidth} * kHalfHeight, 1);
  std::vector<uint8_t> from(size_t{2} * kHalfWidth * kHalfHeight), to(size_t{2} * kWidth * kHeight);
  for (size_t i = 0; i < pixels.size(); ++i) {
    from[i / kHalfWidth * 2 * kHalfWidth + i % kHalfWidth] = static_cast<uint8_t>(pixels[i]);
    from[i / kHalfWidth * 2 * kHalfWidth + kHalfWidth + i % kHalfWidth] =
        static_cast<uint8_t>(pixels[i] >> 8);
  }
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* s = from.data() + static_cast<size_t>(y * kHalfHeight / kHeight) * 2 * kHalfWidth;
      uint8_t* d = to.data() + static_cast<size_t>(y) * 2 * kWidth;
      for (int x = 0; x < kWidth; ++x) {
        const int sx = x * kHalfWidth / kWidth;
        d[x] = s[sx];
        d[kWidth + x] = s[kHalfWidth + sx];
      }
    }
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// A 24-bit picture: gradients, as photographs and rendered pictures are.
gdi::Dib gradient24() {
  gdi::Dib d = gdi::makeDib(kWidth, kHeight, 24);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = d.bits.data() + static_cast<size_t>(y) * kWidth * 3 + 3 * x;
      p[0] = static_cast<uint8_t>(x * 255 / (kWidth - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (kHeight - 1));
      p[2] = static_cast<uint8_t>((x + y) / 5);
    }
  return d;
}

// A 16-bit bitmap of the screen's size and a DIB placed for it, called as GDI calls
// DEVICEBITMAPBITS (no translate table, no drawing mode needed at 32768 colours).
struct DibCall {
  explicit DibCall(const gdi::Dib& dib) : s("drv32k") {
    bitmap = gdi::createMemoryBitmap(s, kWidth, kHeight, 16);
    placed = gdi::placeDib(s, dib);
  }
  uint32_t call(uint16_t get) {
    return s.call(gdi::ordinal::kDibBits, {bitmap.header, get, uint16_t{0}, uint16_t{kHeight},
                                           placed.bits, placed.info, FarPtr{}, FarPtr{}});
  }
  gdi::Session s;
  gdi::MemoryBitmap bitmap;
  gdi::GdiDib placed;
};

// The plain loops' output and input: two planes a row, the DIB's scans bottom-up.
constexpr size_t kPlane = kWidth;
constexpr size_t kRow = 2 * kPlane;

constexpr uint8_t fiveBits(uint8_t c) {
  return c >= 8 ? static_cast<uint8_t>(c >> 3) : c >= 4 ? 1 : 0;
}

void BM_SetDib24(benchmark::State& state) {
  DibCall c(gradient24());
  if (c.call(0) != kHeight) state.SkipWithError("the set was refused");
  for (auto _ : state) benchmark::DoNotOptimize(c.call(0));
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// RGBToColor15 for every pixel of the same bytes, stored low byte and high byte in their planes.
void BM_RGBToColor15Loop(benchmark::State& state) {
  const gdi::Dib d = gradient24();
  std::vector<uint8_t> out(kRow * kHeight);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* p = d.bits.data() + static_cast<size_t>(y) * kWidth * 3;
      uint8_t* row = out.data() + static_cast<size_t>(kHeight - 1 - y) * kRow;
      for (int x = 0; x < kWidth; ++x, p += 3) {
        const uint16_t v =
            static_cast<uint16_t>(fiveBits(p[2]) << 10 | fiveBits(p[1]) << 5 | fiveBits(p[0]));
        row[x] = static_cast<uint8_t>(v);
        row[kPlane + x] = static_cast<uint8_t>(v >> 8);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void BM_GetDib8(benchmark::State& state) {
  DibCall c(gdi::makeDib(kWidth, kHeight, 8));
  fillBitmap(c.s, c.bitmap, randomPixels(static_cast<size_t>(kScreenPixels), 4));
  if (c.call(1) != kHeight) state.SkipWithError("the get was refused");
  for (auto _ : state) benchmark::DoNotOptimize(c.call(1));
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// Reduce256 for every pixel of the same bitmap: red and green in eight levels, blue in four.
void BM_Reduce256Loop(benchmark::State& state) {
  const std::vector<uint16_t> pixels = randomPixels(static_cast<size_t>(kScreenPixels), 4);
  std::vector<uint8_t> in(kRow * kHeight), out(static_cast<size_t>(kScreenPixels));
  for (size_t i = 0; i < pixels.size(); ++i) {
    in[i / kWidth * kRow + i % kWidth] = static_cast<uint8_t>(pixels[i]);
    in[i / kWidth * kRow + kPlane + i % kWidth] = static_cast<uint8_t>(pixels[i] >> 8);
  }
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* row = in.data() + static_cast<size_t>(kHeight - 1 - y) * kRow;
      uint8_t* scan = out.data() + static_cast<size_t>(y) * kWidth;
      for (int x = 0; x < kWidth; ++x) {
        const int v = row[x] | row[kPlane + x] << 8;
        const int r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        scan[x] = static_cast<uint8_t>(((56 * r + 129) >> 8) * 32 + ((56 * g + 129) >> 8) * 4 +
                                       ((24 * b + 129) >> 8));
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}


// ---- BITBLT between 16-bit bitmaps ----

gdi::MemoryBitmap randomBitmap16(gdi::Session& s, int w, int h, uint32_t noise) {
  const gdi::MemoryBitmap b = gdi::createMemoryBitmap(s, w, h, 16);
  fillBitmap(s, b, randomPixels(static_cast<size_t>(w) * h, noise));
  return b;
}

// memcpy and memset of a bitmap's 614,400 bytes.
constexpr size_t kBitmapBytes = static_cast<size_t>(kScreenPixels) * 2;

void BM_Memcpy16(benchmark::State& state) {
  orvane::bench::memcpyOf(state, kBitmapBytes);
}

void BM_Memset16(benchmark::State& state) {
  orvane::bench::memsetOf(state, kBitmapBytes);
}

// A colour pattern brush of 64 distinct 5-5-5 colours.
FarPtr patternBrush16(gdi::Session& s) {
  gdi::BitmapImage image;
  image.widthBytes = 8;
  image.planes = 2;
  image.bitsPixel = 8;
  auto cell = [](int i) { return static_cast<uint16_t>((i * 1237 + 11) & 0x7FFF); };
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) image.bits.push_back(static_cast<uint8_t>(cell(8 * r + c)));
    for (int c = 0; c < 8; ++c) image.bits.push_back(static_cast<uint8_t>(cell(8 * r + c) >> 8));
  }
  return gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, image)), 0).buffer;
}

// The whole 640 x 480 bitmap from another, or filled, through BITBLT.
void blt16(benchmark::State& state, uint32_t rop, bool source, int brush, int srcBits = 16) {
  gdi::Session s("drv32k");
  const gdi::MemoryBitmap dst = randomBitmap16(s, kWidth, kHeight, 2);
  gdi::MemoryBitmap src{};
  if (source) {
    if (srcBits == 16) {
      src = randomBitmap16(s, kWidth, kHeight, 3);
    } else {
      src = gdi::createMemoryBitmap(s, kWidth, kHeight, 1);
      std::vector<uint8_t> bits(static_cast<size_t>(src.scanBytes()) * kHeight);
      std::mt19937 rng(5);
      for (uint8_t& b : bits) b = static_cast<uint8_t>(rng());
      gdi::writeBitmapBits(s, src, bits);
    }
  }
  FarPtr b;
  if (brush == 1) b = gdi::realizeBrush(s, orvane::driver::LOGBRUSH{0, 0x00C08040, 0}).buffer;
  if (brush == 2) b = patternBrush16(s);
  const gdi::BltCall c{dst.header, 0, 0, src.header, 0, 0, kWidth, kHeight, rop, b, {}};
  if (gdi::bitBlt(s, c) != 1) state.SkipWithError("BITBLT refused");
  for (auto _ : state) benchmark::DoNotOptimize(gdi::bitBlt(s, c));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBitmapBytes));
}

void BM_Blt16SrcCopy(benchmark::State& state) {
  blt16(state, gdi::rop::kSrcCopy, true, 0);
}
void BM_Blt16Blackness(benchmark::State& state) {
  blt16(state, gdi::rop::kBlackness, false, 0);
}
void BM_Blt16PatCopySolid(benchmark::State& state) {
  blt16(state, gdi::rop::kPatCopy, false, 1);
}
void BM_Blt16MonoSrcCopy(benchmark::State& state) {
  blt16(state, gdi::rop::kSrcCopy, true, 0, 1);
}
// Every ROP3 with a 16-bit source and a pattern brush of distinct cells.
void BM_Blt16Rop3(benchmark::State& state) {
  blt16(state, gdi::kRop3Codes[static_cast<size_t>(state.range(0))].code, true, 2);
}

}  // namespace

BENCHMARK(BM_StretchBlt320To640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainNearest320To640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetDib24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RGBToColor15Loop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetDib8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reduce256Loop)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Blt16SrcCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blt16Blackness)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blt16PatCopySolid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memset16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blt16MonoSrcCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Blt16Rop3)->DenseRange(0, 255)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
