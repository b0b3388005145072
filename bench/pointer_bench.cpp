// The pointer and the interrupts that drive it, side by side with what they cost at the least:
// MOVECURSOR delivered as a mouse interrupt against the same port accesses made straight on the
// bus; the monitor's frame with the pointer shown against hidden; a full-screen host transfer
// with a host thread posting mouse motions and timer ticks at 100 Hz against one without.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "driver/blt/blt_state.h"
#include "gdi/pointer.h"

namespace {

using orvane::api::FarPtr;
using orvane::board::PortAccess;
using orvane::gdi::PointerShape;
using orvane::gdi::Session;

PointerShape arrowOr32(Session& s) {
  if (auto arrow = orvane::gdi::pointerResource(s, orvane::gdi::kArrowPointer)) return *arrow;
  PointerShape p;
  p.width = p.height = 32;
  p.andMask.assign(128, 0x0F);
  p.xorMask.assign(128, 0xF0);
  return p;
}

Session pointerSession(const char* build) {
  Session s(build);
  const PointerShape shape = arrowOr32(s);
  orvane::gdi::setCursor(s, &shape);
  return s;
}

// Positions a mouse visits, far enough apart that every move reprograms the origin.
constexpr int16_t kPath[][2] = {{100, 100}, {400, 300}, {700, 500}, {250, 600}};

void BM_MoveCursorInterrupt(benchmark::State& state) {
  Session s = pointerSession("drv1024");
  auto& ic = s.machine().interrupts();
  size_t i = 0;
  const uint64_t first = ic.portAccesses();
  for (auto _ : state) {
    const auto& p = kPath[i++ % 4];
    s.postMouseMove(p[0], p[1]);
    s.pump();
  }
  state.SetItemsProcessed(static_cast<int64_t>(ic.portAccesses() - first));
  state.counters["accesses/move"] = benchmark::Counter(
      static_cast<double>(ic.portAccesses() - first) / static_cast<double>(state.iterations()));
}

void BM_MoveCursorPortsStraight(benchmark::State& state) {
  Session s = pointerSession("drv1024");
  // One delivery's accesses, as the log has them, for each position of the path.
  std::vector<std::vector<PortAccess>> logs;
  auto& board = s.machine().board();
  for (const auto& p : kPath) {
    board.startAccessLog();
    s.postMouseMove(p[0], p[1]);
    s.pump();
    logs.push_back(board.takeAccessLog());
    board.stopAccessLog();
  }
  orvane::api::Ports& bus = s.machine().ports();
  size_t i = 0;
  int64_t accesses = 0;
  for (auto _ : state) {
    for (const PortAccess& a : logs[i++ % 4]) {
      if (a.isWrite())
        bus.out8(a.port, static_cast<uint8_t>(a.value));
      else
        benchmark::DoNotOptimize(bus.in8(a.port));
      ++accesses;
    }
  }
  state.SetItemsProcessed(accesses);
}

void frameBench(benchmark::State& state, const char* build, bool shown) {
  Session s = pointerSession(build);
  if (shown)
    orvane::gdi::moveCursor(s, 300, 200);
  else
    orvane::gdi::setCursor(s, nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    const auto f = s.frame();
    bytes = f.bytes.size();
    benchmark::DoNotOptimize(f.bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
void BM_Frame1024PointerShown(benchmark::State& state) {
  frameBench(state, "drv1024", true);
}
void BM_Frame1024PointerHidden(benchmark::State& state) {
  frameBench(state, "drv1024", false);
}
void BM_Frame32kPointerShown(benchmark::State& state) {
  frameBench(state, "drv32k", true);
}
void BM_Frame32kPointerHidden(benchmark::State& state) {
  frameBench(state, "drv32k", false);
}

// A 1024 x 768 x 8 host transfer from a huge bitmap of 64 scans a segment, through the bound
// screen-write routine.
void hostTransferBench(benchmark::State& state, bool posting) {
  Session s = pointerSession("drv1024");
  constexpr int kWidth = 1024, kHeight = 768, kScansPerSegment = 64;
  orvane::api::Kernel& k = s.machine().kernel();
  const uint16_t h = k.GlobalAlloc(orvane::api::kGlobalFixed, kWidth * kHeight);
  const FarPtr bits = k.GlobalLock(h);
  orvane::driver::BITMAP header{};
  header.bmWidth = kWidth;
  header.bmHeight = kHeight;
  header.bmWidthBytes = kWidth;
  header.bmPlanes = 1;
  header.bmBitsPixel = 8;
  header.bmBits = bits.raw();
  header.bmSegmentIndex = static_cast<int16_t>(k.ahIncr());
  header.bmScanSegment = kScansPerSegment;
  const FarPtr lpBitmap = s.allocate(sizeof header);
  s.machine().memory().store(lpBitmap, header);
  const FarPtr lpRequest = s.allocate(sizeof(orvane::driver::HostTransfer));
  orvane::driver::HostTransfer request{};
  request.width = kWidth;
  request.height = kHeight;
  request.scansLeft = kScansPerSegment;
  request.scansPerSegment = kScansPerSegment;

  std::atomic<bool> stop{false};
  std::thread poster;
  if (posting)
    poster = std::thread([&] {
      int16_t x = 0;
      while (!stop.load()) {
        s.postMouseMove(x, 300);
        s.postTimerTick();
        x = static_cast<int16_t>((x + 37) % kWidth);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
  const uint64_t deliveriesBefore = s.machine().interrupts().deliveries();
  for (auto _ : state) {
    s.machine().memory().store(lpRequest, request);
    s.call(200, {uint16_t{7}, lpBitmap, lpRequest});
    s.pump();
  }
  stop = true;
  if (poster.joinable()) poster.join();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
  state.counters["deliveries"] =
      static_cast<double>(s.machine().interrupts().deliveries() - deliveriesBefore);
}
void BM_HostTransferQuiet(benchmark::State& state) {
  hostTransferBench(state, false);
}
void BM_HostTransferWithMouseAndTimer(benchmark::State& state) {
  hostTransferBench(state, true);
}

BENCHMARK(BM_MoveCursorInterrupt);
BENCHMARK(BM_MoveCursorPortsStraight);
BENCHMARK(BM_Frame1024PointerShown);
BENCHMARK(BM_Frame1024PointerHidden);
BENCHMARK(BM_Frame32kPointerShown);
BENCHMARK(BM_Frame32kPointerHidden);
BENCHMARK(BM_HostTransferQuiet)->UseRealTime();
BENCHMARK(BM_HostTransferWithMouseAndTimer)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
