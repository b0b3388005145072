// Presenting the emulated monitor in a live view: the rows that changed converted straight
// into a streaming SDL texture (SDL's offscreen driver, software renderer: the texture's own
// memory), against a plain reference that converts the whole frame through the DAC into a
// host buffer, and the board's own whole frame. Then the frames of a desktop drag on every
// build, each one a host frame of `orvane view` without the window's present.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "embed/view_loop.h"
#include "user/desktop.h"
#include "gdi/session.h"
#include "platform/board/scan_out_tracker.h"
#include "tools/orvane/view/frame_texture.h"

namespace {

using namespace orvane;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// SDL's offscreen video with a software renderer, for the life of the program.
struct Sdl {
  Sdl() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) std::abort();
    window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!window || !renderer) std::abort();
  }
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};
Sdl& sdl() {
  static Sdl s;
  return s;
}

// A board at 1024 x 768 x 8 with every pixel and palette entry different from its neighbours.
struct Screen {
  Screen() {
    board.setMode(0x205);
    std::mt19937 rng(7);
    for (uint8_t& b : board.videoMemory()) b = static_cast<uint8_t>(rng());
    board.write8(0x3C8, 0);
    for (int i = 0; i < 768; ++i) board.write8(0x3C9, static_cast<uint8_t>(rng() & 63));
  }
  // One engine fill of row y, with the waits a driver makes.
  void fillRow(int y, uint8_t color) {
    while (board.read16(0x9AE8) & 0x0001) {
    }
    board.write16(0xA6E8, color);
    board.write16(0xBAE8, 0x27);
    board.write16(0xBEE8, 0xA000);
    board.write16(0x86E8, 0);
    board.write16(0x82E8, static_cast<uint16_t>(y));
    board.write16(0x96E8, kWidth - 1);
    board.write16(0xBEE8, 0x0000);
    board.write16(0x9AE8, 0x40B3);
  }
  board::S3Board board;
};

// The plain reference: every pixel of the frame through the DAC (a table of the 256 entries
// expanded to 8 bits) into a host buffer of 24-bit pixels.
void BM_PlainWholeFrameReference(benchmark::State& state) {
  Screen s;
  std::vector<uint8_t> host(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    uint8_t lut[256][3];
    for (int i = 0; i < 256; ++i) {
      const board::DacEntry e = s.board.dacEntry(i);
      lut[i][0] = board::expandComponent6(e.red);
      lut[i][1] = board::expandComponent6(e.green);
      lut[i][2] = board::expandComponent6(e.blue);
    }
    const auto vram = std::as_const(s.board).videoMemory();
    uint8_t* out = host.data();
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x, out += 3) {
        const uint8_t* c = lut[vram[static_cast<size_t>(y) * kWidth + x]];
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
      }
    benchmark::DoNotOptimize(host.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PlainWholeFrameReference)->Unit(benchmark::kMicrosecond);

// The board's whole frame as the PNG writer takes it.
void BM_BoardFrame(benchmark::State& state) {
  Screen s;
  for (auto _ : state) benchmark::DoNotOptimize(s.board.frame());
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);

// A present with every row changed: the tracker's look, then all rows converted into the
// texture.
void BM_PresentEveryRowChanged(benchmark::State& state) {
  Screen s;
  board::ScanOutTracker tracker(s.board);
  tools::view::FrameTexture texture(sdl().renderer);
  texture.update(tracker, tracker.update());
  for (auto _ : state) {
    s.board.videoMemory();  // writable access: every row counts as written
    texture.update(tracker, tracker.update());
  }
  state.SetBytesProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PresentEveryRowChanged)->Unit(benchmark::kMicrosecond);

// A present with one row changed by an engine fill (the fill is not timed).
void BM_PresentOneRowChanged(benchmark::State& state) {
  Screen s;
  board::ScanOutTracker tracker(s.board);
  tools::view::FrameTexture texture(sdl().renderer);
  texture.update(tracker, tracker.update());
  int y = 0;
  for (auto _ : state) {
    state.PauseTiming();
    s.fillRow(y, static_cast<uint8_t>(y));
    y = (y + 1) % kHeight;
    state.ResumeTiming();
    texture.update(tracker, tracker.update());
  }
}
BENCHMARK(BM_PresentOneRowChanged)->Unit(benchmark::kMicrosecond);

// A present with nothing changed: what a frame costs the view while nothing happens.
void BM_PresentNothingChanged(benchmark::State& state) {
  Screen s;
  board::ScanOutTracker tracker(s.board);
  tools::view::FrameTexture texture(sdl().renderer);
  texture.update(tracker, tracker.update());
  for (auto _ : state) texture.update(tracker, tracker.update());
}
BENCHMARK(BM_PresentNothingChanged)->Unit(benchmark::kMicrosecond);

// One host frame of a desktop drag: the Notepad dragged by its title bar 8 pixels a frame,
// back and forth, each frame its BITBLT, the repaint of what it uncovers and the present of
// the changed rows.
void BM_DesktopDragFrame(benchmark::State& state, const char* build, int firmware) {
  system::MachineConfig config;
  config.board.want256Colors = firmware == 256;
  gdi::Session session(build, config);
  embed::ViewLoop loop(session, false);
  tools::view::FrameTexture texture(sdl().renderer);
  texture.update(loop.tracker(), loop.frame(0));
  const user::Box title = user::Desktop::titleBar(loop.desktop().windows().back());
  const int x0 = title.left + 40, y0 = title.top + 5;
  loop.mouseButton(true, x0, y0);
  double ms = 0;
  int step = 0;
  for (auto _ : state) {
    const int k = step % 40 < 20 ? step % 20 : 20 - step % 20;  // 0..20..0
    ++step;
    loop.mouseMoved(x0 + 8 * k, y0 + 4 * k);
    ms += 1000.0 / 60.0;
    texture.update(loop.tracker(), loop.frame(ms));
    if (loop.stopped()) {
      state.SkipWithError(loop.failure().c_str());
      break;
    }
  }
  state.counters["calls/frame"] = benchmark::Counter(static_cast<double>(session.callCount()),
                                                     benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(BM_DesktopDragFrame, drv1024_256, "drv1024", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopDragFrame, drv1024_16, "drv1024", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopDragFrame, drv1024l_256, "drv1024l", 256)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopDragFrame, drv1024l_16, "drv1024l", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopDragFrame, drv800_256, "drv800", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopDragFrame, drv800_16, "drv800", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopDragFrame, drv640_256, "drv640", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopDragFrame, drv32k, "drv32k", 256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
