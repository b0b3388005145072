// The board's engine against the C library over the same bytes: full-screen fills against
// memset, screen copies against memmove, a host transfer against memcpy. The plain commands
// take the engine's shortest paths; the mixed ones (XOR under a partial write mask, AND) its
// general row paths.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/board/s3_board.h"

namespace {

using orvane::board::S3Board;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kScreenBytes = static_cast<size_t>(kWidth) * kHeight;
constexpr int kScroll = 16;  // rows the copy moves the screen down
constexpr size_t kCopyBytes = static_cast<size_t>(kWidth) * (kHeight - kScroll);

// A board at 1024 x 768 x 8, driven with the waits a correct driver makes.
class Board {
 public:
  Board() { board_.setMode(0x205); }
  S3Board& operator*() { return board_; }
  void waitQueue(int n) {
    while (board_.read16(0x9AE8) & (1u << (8 - n))) {
    }
  }
  void out(uint16_t port, uint16_t value) { board_.write16(port, value); }

 private:
  S3Board board_;
};

// A full-screen fill from the foreground colour with `mix` under `writeMask`.
void fillScreen(Board& b, uint8_t color, uint16_t mix, uint16_t writeMask) {
  b.waitQueue(8);
  b.out(0xA6E8, color);
  b.out(0xBAE8, mix);
  b.out(0xAAE8, writeMask);
  b.out(0xBEE8, 0xA000);
  b.out(0x86E8, 0);
  b.out(0x82E8, 0);
  b.out(0x96E8, kWidth - 1);
  b.out(0xBEE8, kHeight - 1);
  b.waitQueue(1);
  b.out(0x9AE8, 0x40B3);
}

// The screen scrolled down: the rectangles overlap, so the copy runs from the bottom up.
void scrollScreen(Board& b, uint16_t mix) {
  b.waitQueue(8);
  b.out(0xBAE8, mix);
  b.out(0xBEE8, 0xA000);
  b.out(0x96E8, kWidth - 1);
  b.out(0xBEE8, kHeight - kScroll - 1);
  b.out(0x86E8, 0);
  b.out(0x8EE8, 0);
  b.out(0x82E8, kHeight - kScroll - 1);
  b.out(0x8AE8, kHeight - 1);
  b.waitQueue(1);
  b.out(0x9AE8, 0xC033);
}

void BM_BoardSolidFill(benchmark::State& state) {
  Board b;
  uint8_t color = 0;
  for (auto _ : state) {
    fillScreen(b, ++color, 0x27, 0xFF);  // the colour register, replace
    benchmark::DoNotOptimize((*b).videoMemory().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

void BM_BoardXorFillMasked(benchmark::State& state) {
  Board b;
  uint8_t color = 0;
  for (auto _ : state) {
    fillScreen(b, ++color, 0x25, 0x5A);  // the colour register XOR the screen, four planes
    benchmark::DoNotOptimize((*b).videoMemory().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

void BM_Memset(benchmark::State& state) {
  std::vector<uint8_t> memory(1u << 20);
  uint8_t color = 0;
  for (auto _ : state) {
    std::memset(memory.data(), ++color, kScreenBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

void BM_BoardScreenCopy(benchmark::State& state) {
  Board b;
  for (auto _ : state) {
    scrollScreen(b, 0x67);  // video memory, replace
    benchmark::DoNotOptimize((*b).videoMemory().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCopyBytes));
}

void BM_BoardAndCopy(benchmark::State& state) {
  Board b;
  for (auto _ : state) {
    scrollScreen(b, 0x6C);  // video memory AND the destination
    benchmark::DoNotOptimize((*b).videoMemory().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCopyBytes));
}

void BM_Memmove(benchmark::State& state) {
  std::vector<uint8_t> memory(1u << 20, 1);
  for (auto _ : state) {
    std::memmove(memory.data() + kScroll * kWidth, memory.data(), kCopyBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCopyBytes));
}

void BM_BoardHostTransfer(benchmark::State& state) {
  Board b;
  std::vector<uint16_t> pixels(kScreenBytes / 2);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint16_t>(i * 0x0101 + 7);
  for (auto _ : state) {
    b.waitQueue(8);
    b.out(0xBEE8, 0xA000);
    b.out(0xBAE8, 0x47);
    b.out(0x86E8, 0);
    b.out(0x82E8, 0);
    b.out(0x96E8, kWidth - 1);
    b.out(0xBEE8, kHeight - 1);
    b.out(0x9AE8, 0x53B1);
    (*b).writeString16(0xE2E8, pixels.data(), pixels.size());
    benchmark::DoNotOptimize((*b).videoMemory().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

void BM_Memcpy(benchmark::State& state) {
  std::vector<uint16_t> pixels(kScreenBytes / 2, 0x0707);
  std::vector<uint8_t> memory(1u << 20);
  for (auto _ : state) {
    std::memcpy(memory.data(), pixels.data(), kScreenBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kScreenBytes));
}

BENCHMARK(BM_BoardSolidFill);
BENCHMARK(BM_BoardXorFillMasked);
BENCHMARK(BM_Memset);
BENCHMARK(BM_BoardScreenCopy);
BENCHMARK(BM_BoardAndCopy);
BENCHMARK(BM_Memmove);
BENCHMARK(BM_BoardHostTransfer);
BENCHMARK(BM_Memcpy);

}  // namespace
