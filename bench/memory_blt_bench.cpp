// BITBLT between memory bitmaps through the loaded driver (drv1024), side by side with the C
// library and pixman doing the same bytes: 1024 x 768 bitmaps at 8 bits a pixel unless said.
//   SRCCOPY                     against memcpy and pixman's SRC composite of a8 images
//   BLACKNESS, solid PATCOPY    against memset and pixman_fill at 8 bpp
//   every ROP3 (0-255), with a colour source and a pattern brush of distinct cells, against
//                               memcpy
//   monochrome SRCCOPY, phase 3 against memcpy of the same 96 KB
//   4-bit SRCCOPY, odd nibble   against memcpy of the same 384 KB
//   monochrome onto 8 bits       against memcpy of the 768 KB written
// Each iteration includes GDI's far call, the driver's checks and its stack reservations.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "bench/library_baselines.h"
#include "gdi/blt.h"
#include "gdi/memory_bitmap.h"
#include "gdi/objects.h"
#include "gdi/rop3_codes.h"
#include "gdi/session.h"

namespace {

using orvane::api::FarPtr;
namespace gdi = orvane::gdi;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kBytes8 = static_cast<size_t>(kWidth) * kHeight;
constexpr size_t kBytes4 = kBytes8 / 2;
constexpr size_t kBytes1 = kBytes8 / 8;

orvane::system::MachineConfig depth(bool want256) {
  orvane::system::MachineConfig c;
  c.board.want256Colors = want256;
  return c;
}

struct Driver {
  explicit Driver(bool want256 = true) : s("drv1024", depth(want256)) {}
  gdi::MemoryBitmap bitmap(int bits, uint32_t noise) {
    gdi::MemoryBitmap b = gdi::createMemoryBitmap(s, kWidth, kHeight, bits);
    std::vector<uint8_t> v(static_cast<size_t>(b.scanBytes()) * kHeight);
    std::mt19937 rng(noise);
    for (uint8_t& x : v) x = static_cast<uint8_t>(rng());
    gdi::writeBitmapBits(s, b, v);
    return b;
  }
  uint16_t blt(const gdi::BltCall& c) { return gdi::bitBlt(s, c); }
  gdi::Session s;
};

// A colour pattern brush of 64 distinct indices.
FarPtr patternBrush(gdi::Session& s) {
  gdi::BitmapImage image;
  image.widthBytes = 8;
  image.bitsPixel = 8;
  for (int i = 0; i < 64; ++i) image.bits.push_back(static_cast<uint8_t>(i * 37 + 11));
  return gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, image)), 0).buffer;
}

FarPtr solidBrush(gdi::Session& s, uint32_t color) {
  return gdi::realizeBrush(s, orvane::driver::LOGBRUSH{0, color, 0}).buffer;
}

void copyBetween(benchmark::State& state, Driver& d, int bits, int srcX, size_t bytes) {
  gdi::MemoryBitmap src = d.bitmap(bits, 1), dst = d.bitmap(bits, 2);
  const gdi::BltCall c{dst.header,
                       0,
                       0,
                       src.header,
                       static_cast<int16_t>(srcX),
                       0,
                       static_cast<int16_t>(kWidth - srcX),
                       kHeight,
                       gdi::rop::kSrcCopy,
                       {},
                       {}};
  for (auto _ : state) benchmark::DoNotOptimize(d.blt(c));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

using orvane::bench::memcpyOf;

// ---- SRCCOPY ----

void BM_MemoryBltSrcCopy(benchmark::State& state) {
  Driver d;
  copyBetween(state, d, 8, 0, kBytes8);
}

void BM_Memcpy8(benchmark::State& state) {
  memcpyOf(state, kBytes8);
}

// memcpy between the two bitmaps' own bits, segment by segment: the same bytes in the same
// places as BM_MemoryBltSrcCopy moves them (their blocks lie 16 bytes apart modulo 4 KB).
void BM_MemcpyBitmapBits(benchmark::State& state) {
  Driver d;
  gdi::MemoryBitmap src = d.bitmap(8, 1), dst = d.bitmap(8, 2);
  orvane::api::MemoryAccess& mem = d.s.machine().memory();
  std::vector<std::pair<uint8_t*, const uint8_t*>> segments;
  std::vector<uint32_t> sizes;
  const int perSegment = src.bm.bmScanSegment;
  for (int y = 0; y < kHeight; y += perSegment) {
    const auto bytes = static_cast<uint32_t>(std::min(perSegment, kHeight - y) * kWidth);
    segments.emplace_back(mem.span(dst.scan(y), bytes), mem.span(src.scan(y), bytes));
    sizes.push_back(bytes);
  }
  for (auto _ : state) {
    for (size_t k = 0; k < segments.size(); ++k)
      std::memcpy(segments[k].first, segments[k].second, sizes[k]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes8));
}

// pixman_blt refuses 8 bits a pixel; a SRC composite of a8 images moves the same bytes.
void BM_PixmanSrcA8(benchmark::State& state) {
  std::vector<uint32_t> from(kBytes8 / 4, 0x01010101), to(kBytes8 / 4, 0x02020202);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, from.data(), kWidth);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, to.data(), kWidth);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes8));
}

// The fixed cost of a call: one pixel copied.
void BM_MemoryBltOnePixel(benchmark::State& state) {
  Driver d;
  gdi::MemoryBitmap src = d.bitmap(8, 1), dst = d.bitmap(8, 2);
  const gdi::BltCall c{dst.header, 0, 0, src.header, 0, 0, 1, 1, gdi::rop::kSrcCopy, {}, {}};
  for (auto _ : state) benchmark::DoNotOptimize(d.blt(c));
}

// ---- fills ----

void fillWith(benchmark::State& state, uint32_t rop, bool brush) {
  Driver d;
  gdi::MemoryBitmap dst = d.bitmap(8, 3);
  const FarPtr b = brush ? solidBrush(d.s, 0x00000080) : FarPtr{};
  const gdi::BltCall c{dst.header, 0, 0, {}, 0, 0, kWidth, kHeight, rop, b, {}};
  for (auto _ : state) benchmark::DoNotOptimize(d.blt(c));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes8));
}

void BM_MemoryBltBlackness(benchmark::State& state) {
  fillWith(state, gdi::rop::kBlackness, false);
}

void BM_MemoryBltPatCopySolid(benchmark::State& state) {
  fillWith(state, gdi::rop::kPatCopy, true);
}

void BM_Memset8(benchmark::State& state) {
  orvane::bench::memsetOf(state, kBytes8);
}

void BM_PixmanFill8(benchmark::State& state) {
  std::vector<uint32_t> to(kBytes8 / 4, 0x02020202);
  uint32_t v = 0;
  for (auto _ : state) {
    pixman_fill(to.data(), kWidth / 4, 8, 0, 0, kWidth, kHeight, ++v & 0xFF);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes8));
}

// ---- every raster operation ----

// Colour source and destination, a pattern brush of distinct cells, the rectangle one pixel
// in from the left on both sides.
void BM_MemoryBltRop3(benchmark::State& state) {
  Driver d;
  const auto index = static_cast<size_t>(state.range(0));
  gdi::MemoryBitmap src = d.bitmap(8, 4), dst = d.bitmap(8, 5);
  const FarPtr brush = patternBrush(d.s);
  const gdi::BltCall c{
      dst.header, 1, 0, src.header, 1, 0, kWidth - 1, kHeight, gdi::kRop3Codes[index].code,
      brush,      {}};
  for (auto _ : state) benchmark::DoNotOptimize(d.blt(c));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes8));
}

// ---- monochrome and 4-bit copies that shift ----

void BM_MemoryBltMonoSrcCopyPhase3(benchmark::State& state) {
  Driver d;
  copyBetween(state, d, 1, 3, kBytes1);
}

// A rectangle inside the bitmaps (its scans cannot run on into each other): 1000 pixels from
// x 11 to x 8, every scan on its own.
void insideCopy(benchmark::State& state, Driver& d, int bits) {
  gdi::MemoryBitmap src = d.bitmap(bits, 1), dst = d.bitmap(bits, 2);
  const gdi::BltCall c{dst.header,         8,  0, src.header, 11, 0, 1000, kHeight,
                       gdi::rop::kSrcCopy, {}, {}};
  for (auto _ : state) benchmark::DoNotOptimize(d.blt(c));
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * static_cast<size_t>(1000 * bits / 8) * kHeight));
}

void BM_MemoryBltMonoSrcCopyPhase3Inside(benchmark::State& state) {
  Driver d;
  insideCopy(state, d, 1);
}

void BM_Memcpy1(benchmark::State& state) {
  memcpyOf(state, kBytes1);
}

void BM_MemoryBlt4BitSrcCopyOddNibble(benchmark::State& state) {
  Driver d(false);
  copyBetween(state, d, 4, 1, kBytes4);
}

void BM_MemoryBlt4BitSrcCopyOddNibbleInside(benchmark::State& state) {
  Driver d(false);
  insideCopy(state, d, 4);
}

void BM_Memcpy4(benchmark::State& state) {
  memcpyOf(state, kBytes4);
}

// ---- monochrome onto colour ----

// The whole monochrome bitmap expanded onto an 8-bit one in the DRAWMODE's colours, against
// memcpy of the 786,432 bytes written (BM_Memcpy8).
void BM_MemoryBltMonoTo8SrcCopy(benchmark::State& state) {
  Driver d;
  gdi::MemoryBitmap src = d.bitmap(1, 6), dst = d.bitmap(8, 7);
  const gdi::BltCall c{dst.header, 0, 0, src.header, 0, 0, kWidth, kHeight, gdi::rop::kSrcCopy,
                       {},         {}};
  for (auto _ : state) benchmark::DoNotOptimize(d.blt(c));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes8));
}

}  // namespace

BENCHMARK(BM_MemoryBltSrcCopy);
BENCHMARK(BM_Memcpy8);
BENCHMARK(BM_MemcpyBitmapBits);
BENCHMARK(BM_PixmanSrcA8);
BENCHMARK(BM_MemoryBltOnePixel);
BENCHMARK(BM_MemoryBltBlackness);
BENCHMARK(BM_MemoryBltPatCopySolid);
BENCHMARK(BM_Memset8);
BENCHMARK(BM_PixmanFill8);
BENCHMARK(BM_MemoryBltRop3)->DenseRange(0, 255);
BENCHMARK(BM_MemoryBltMonoSrcCopyPhase3);
BENCHMARK(BM_MemoryBltMonoSrcCopyPhase3Inside);
BENCHMARK(BM_Memcpy1);
BENCHMARK(BM_MemoryBlt4BitSrcCopyOddNibble);
BENCHMARK(BM_MemoryBlt4BitSrcCopyOddNibbleInside);
BENCHMARK(BM_Memcpy4);
BENCHMARK(BM_MemoryBltMonoTo8SrcCopy);

BENCHMARK_MAIN();
