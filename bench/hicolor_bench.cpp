// The 32768-colour build's own work, side by side with plain code or a well-known library
// doing the same, in one run at 640 x 480: STRETCHBLT of a 320 x 240 bitmap onto a 640 x 480
// bitmap (SRCCOPY, memory to memory) against pixman's nearest-filter scaling of the same
// pixels as PIXMAN_x1r5g5b5.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "gdi/blt.h"
#include "gdi/memory_bitmap.h"
#include "gdi/session.h"

namespace {

namespace gdi = orvane::gdi;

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

void BM_PixmanNearest320To640(benchmark::State& state) {
  std::vector<uint16_t> from = randomPixels(size_t{kHalfWidth} * kHalfHeight, 1);
  std::vector<uint16_t> to(static_cast<size_t>(kScreenPixels));
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_x1r5g5b5, kHalfWidth, kHalfHeight,
                               reinterpret_cast<uint32_t*>(from.data()), kHalfWidth * 2);
  pixman_image_t* dst = pixman_image_create_bits(
      PIXMAN_x1r5g5b5, kWidth, kHeight, reinterpret_cast<uint32_t*>(to.data()), kWidth * 2);
  pixman_transform_t scale;
  pixman_transform_init_scale(&scale, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
  pixman_image_set_transform(src, &scale);
  pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(to.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

}  // namespace

BENCHMARK(BM_StretchBlt320To640)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanNearest320To640)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
