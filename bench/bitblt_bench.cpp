// BITBLT through the driver against the bare board executing the same commands written
// straight to its ports, side by side: a full-screen PATCOPY, a full-screen screen-to-screen
// copy and a 1024 x 768 memory-to-screen SRCCOPY on drv1024 at 8 bits per pixel; and a plan
// through the scratch band (ROP3 02h, full screen) against memmove of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/blt.h"
#include "gdi/memory_bitmap.h"
#include "gdi/objects.h"
#include "gdi/session.h"
#include "platform/system/machine.h"

namespace {

using orvane::api::FarPtr;
namespace gdi = orvane::gdi;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kScreenBytes = static_cast<size_t>(kWidth) * kHeight;
constexpr int kScroll = 16;  // rows the copy moves the screen down
constexpr size_t kCopyBytes = static_cast<size_t>(kWidth) * (kHeight - kScroll);

// A bare board at 1024 x 768 x 8 on a machine's I/O bus, the ports the driver writes, driven
// with the waits a correct driver makes.
class Board {
 public:
  Board() : ports_(machine_.ports()) { machine_.board().setMode(0x205); }
  orvane::board::S3Board& operator*() { return machine_.board(); }
  void waitQueue(int n) {
    while (ports_.in16(0x9AE8) & (1u << (8 - n))) {
    }
  }
  void waitIdle() {
    while (ports_.in16(0x9AE8) & 0x0200) {
    }
  }
  void out(uint16_t port, uint16_t value) { ports_.out16(port, value); }
  void outs(uint16_t port, const uint16_t* words, size_t count) {
    ports_.outsw(port, words, count);
  }

 private:
  orvane::system::Machine machine_;
  orvane::api::Ports& ports_;
};

// drv1024 enabled at 256 colours, as Windows leaves it.
struct Driver {
  gdi::Session s{"drv1024"};
  uint16_t blt(const gdi::BltCall& c) { return gdi::bitBlt(s, c); }
};

FarPtr solidBrush(gdi::Session& s, uint32_t color) {
  return gdi::realizeBrush(s, orvane::driver::LOGBRUSH{0, color, 0}).buffer;
}

// ---- full-screen PATCOPY with a solid brush ----

void BM_BitBltPatCopy(benchmark::State& state) {
  Driver d;
  const FarPtr brushes[2] = {solidBrush(d.s, 0x00000080), solidBrush(d.s, 0x00FFFF00)};
  int k = 0;
  for (auto _ : state) {
    gdi::BltCall c{d.s.pdevice(),   0, 0, {}, 0, 0, kWidth, kHeight, gdi::rop::kPatCopy,
                   brushes[k ^= 1], {}};
    benchmark::DoNotOptimize(d.blt(c));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

void BM_BoardPatCopy(benchmark::State& state) {
  Board b;
  uint8_t color = 0;
  for (auto _ : state) {
    b.waitIdle();
    b.waitQueue(3);
    b.out(0xA6E8, ++color);
    b.out(0xA2E8, color);
    b.out(0xBAE8, 0x27);
    b.waitQueue(6);
    b.out(0xBEE8, 0xA000);
    b.out(0x86E8, 0);
    b.out(0x82E8, 0);
    b.out(0x96E8, kWidth - 1);
    b.out(0xBEE8, kHeight - 1);
    b.out(0x9AE8, 0x40F3);
    benchmark::DoNotOptimize((*b).videoMemory().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

// ---- full-screen screen-to-screen copy: the screen scrolled down ----

void BM_BitBltScreenCopy(benchmark::State& state) {
  Driver d;
  for (auto _ : state) {
    gdi::BltCall c{d.s.pdevice(),      0,  kScroll, d.s.pdevice(), 0, 0, kWidth, kHeight - kScroll,
                   gdi::rop::kSrcCopy, {}, {}};
    benchmark::DoNotOptimize(d.blt(c));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCopyBytes));
}

void BM_BoardScreenCopy(benchmark::State& state) {
  Board b;
  for (auto _ : state) {
    b.waitQueue(3);
    b.out(0xB6E8, 0x67);
    b.out(0xBAE8, 0x67);
    b.out(0xAEE8, 0xFF);
    b.waitIdle();
    b.out(0xBEE8, 0xA000);
    b.out(0x96E8, kWidth - 1);
    b.out(0xBEE8, kHeight - kScroll - 1);
    b.out(0x86E8, 0);
    b.out(0x8EE8, 0);
    b.out(0x82E8, kHeight - kScroll - 1);
    b.out(0x8AE8, kHeight - 1);
    b.out(0x9AE8, 0xC033);
    benchmark::DoNotOptimize((*b).videoMemory().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCopyBytes));
}

// ---- 1024 x 768 memory bitmap to the screen ----

void BM_BitBltMemoryToScreen(benchmark::State& state) {
  Driver d;
  gdi::MemoryBitmap bitmap = gdi::createMemoryBitmap(d.s, kWidth, kHeight, 8, 0x5A);
  for (auto _ : state) {
    gdi::BltCall c{d.s.pdevice(),      0,  0, bitmap.header, 0, 0, kWidth, kHeight,
                   gdi::rop::kSrcCopy, {}, {}};
    benchmark::DoNotOptimize(d.blt(c));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

// The same rows as the bound screen-write routine sends them: one command a row.
void BM_BoardMemoryToScreen(benchmark::State& state) {
  Board b;
  std::vector<uint16_t> pixels(kScreenBytes / 2, 0x5A5A);
  for (auto _ : state) {
    b.waitIdle();
    b.out(0xBEE8, 0xA080);
    b.out(0xBEE8, 0x0000);
    b.waitQueue(8);
    b.out(0xB6E8, 0x47);
    b.out(0xBAE8, 0x47);
    b.out(0x96E8, kWidth - 1);
    for (int y = 0; y < kHeight; ++y) {
      b.waitQueue(3);
      b.out(0x86E8, 0);
      b.out(0x82E8, static_cast<uint16_t>(y));
      b.out(0x9AE8, 0x53B1);
      b.outs(0xE2E8, pixels.data() + static_cast<size_t>(y) * kWidth / 2, kWidth / 2);
    }
    benchmark::DoNotOptimize((*b).videoMemory().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

// ---- a plan through the scratch band ----

// D AND NOT (P OR S) over the whole screen, the screen its own source: five passes a band
// (source into the band, the brush ORed in, inverted, combined with the destination, copied
// back) in bands of 182 rows.
constexpr size_t kBandedPasses = 5;

void BM_BitBltBandedPlan(benchmark::State& state) {
  Driver d;
  const FarPtr brush = solidBrush(d.s, 0x00000080);
  for (auto _ : state) {
    gdi::BltCall c{d.s.pdevice(), 0,       0,          d.s.pdevice(), 0, 0,
                   kWidth,        kHeight, 0x00020C89, brush,         {}};
    benchmark::DoNotOptimize(d.blt(c));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
  // What the five passes move between them.
  state.counters["moved_bytes_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBandedPasses * kScreenBytes),
                         benchmark::Counter::kIsRate);
}

void BM_MemmoveScreen(benchmark::State& state) {
  std::vector<uint8_t> from(kScreenBytes, 1), to(kScreenBytes, 2);
  for (auto _ : state) {
    std::memmove(to.data(), from.data(), kScreenBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

}  // namespace

BENCHMARK(BM_BitBltPatCopy);
BENCHMARK(BM_BoardPatCopy);
BENCHMARK(BM_BitBltScreenCopy);
BENCHMARK(BM_BoardScreenCopy);
BENCHMARK(BM_BitBltMemoryToScreen);
BENCHMARK(BM_BoardMemoryToScreen);
BENCHMARK(BM_BitBltBandedPlan);
BENCHMARK(BM_MemmoveScreen);

BENCHMARK_MAIN();
