// orvane render's interpreter against the same BITBLT calls made straight from C++ through
// gdi/: 100 000 small pattern fills, parsed and dispatched from a script, or called directly;
// and the built-in desktop on every build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "gdi/blt.h"
#include "gdi/draw_mode.h"
#include "gdi/objects.h"
#include "gdi/screenshot.h"
#include "gdi/session.h"
#include "tools/orvane/render/parse_context.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/render_command.h"

namespace {

using namespace orvane;

// At 8 pixels a cell the 1024 x 768 screen holds 128 x 96 = 12288 cells, so 100 000 calls go over
// it a little more than eight times.
constexpr int kCalls = 100000;
constexpr int kSide = 8;
// Red is the low byte: 0x20, 0x40, 0x80 are the 32 64 128 of the script's brush line. Change both
// together, or the scripted and direct runs fill with different colours.
constexpr uint32_t kBrushColor = 0x00804020;  // dithered at 8 bits per pixel

// Where call i draws: across the whole screen, 8-pixel cells, row by row.
int cellX(int i) {
  return (i * kSide) % 1024;
}
int cellY(int i) {
  // The order of the operators matters: the first division drops the fraction and so gives the row
  // number. Call 130 has 1040 / 1024 = 1, so y is 8 and cellX gives 16; call 12288 reaches 768 and
  // wraps to the top.
  return (i * kSide / 1024 * kSide) % 768;
}

// One brush line, then a line for each call. The source is "none" because PATCOPY combines only
// the brush with the destination.
std::string scriptOfBlts() {
  std::ostringstream s;
  s << "brush b solid 32 64 128\n";
  for (int i = 0; i < kCalls; ++i)
    s << "blt screen " << cellX(i) << " " << cellY(i) << " none 0 0 " << kSide << " " << kSide
      << " PATCOPY b\n";
  return s.str();
}

// Looks the export up by ordinal; a null far pointer means the build lacks it. The benchmarks that
// draw through this session ask before their loop, so such a build is reported as skipped.
bool hasBitBlt(gdi::Session& s) {
  return !s.machine().kernel().GetProcAddress(s.module(), gdi::ordinal::kBitBlt).isNull();
}

void BM_ScriptBlts(benchmark::State& state) {
  // The session, the script text and the device description are made outside the loop, so neither
  // start-up nor building the text is timed.
  gdi::Session s("drv1024");
  if (!hasBitBlt(s)) return state.SkipWithError("this build does not export BITBLT");
  const std::string text = scriptOfBlts();
  const tools::render::ScriptDevice device = tools::render::deviceOf(s);
  std::ostringstream report;
  for (auto _ : state) {
    // Parsing is inside the timed loop, so a result here is parse plus run. Taking away
    // BM_ScriptParse leaves roughly the share of running the steps.
    const tools::render::Program program = tools::render::parseScript(text, "bench.orv", device);
    tools::render::Renderer renderer(s, program, report);
    renderer.run();
  }
  // Items are blts, not script lines, which makes the rate comparable with BM_DirectBlts.
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ScriptBlts)->Unit(benchmark::kMillisecond);

// The interpreter's own share: reading the script into steps, nothing run.
void BM_ScriptParse(benchmark::State& state) {
  // Needed only for the device description the parser takes; nothing is drawn, so BITBLT is not
  // checked for.
  gdi::Session s("drv1024");
  const std::string text = scriptOfBlts();
  const tools::render::ScriptDevice device = tools::render::deviceOf(s);
  for (auto _ : state)
    benchmark::DoNotOptimize(tools::render::parseScript(text, "bench.orv", device).steps.size());
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_ScriptParse)->Unit(benchmark::kMillisecond);

void BM_DirectBlts(benchmark::State& state) {
  gdi::Session s("drv1024");
  if (!hasBitBlt(s)) return state.SkipWithError("this build does not export BITBLT");
  // The brush and the draw mode are realized once, ahead of the loop, while the scripted run
  // handles its brush line in each iteration.
  const gdi::PhysicalObject brush = gdi::realizeBrush(s, {0, kBrushColor, 0});
  gdi::BltCall call;
  call.dst = s.pdevice();
  call.width = kSide;
  call.height = kSide;
  call.rop = gdi::rop::kPatCopy;
  call.brush = brush.buffer;
  call.drawMode = gdi::createDrawMode(s, {});
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      // Only the position changes from call to call. The largest values are 1016 and 760, so the
      // narrowing loses nothing.
      call.dstX = static_cast<int16_t>(cellX(i));
      call.dstY = static_cast<int16_t>(cellY(i));
      benchmark::DoNotOptimize(gdi::bitBlt(s, call));
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_DirectBlts)->Unit(benchmark::kMillisecond);

// The built-in desktop as `orvane render` draws it: the build started, the script parsed and
// run, the PNG written.
void BM_BuiltInScene(benchmark::State& state, const char* build, int firmware) {
  tools::RenderRequest request;
  request.machine.build = build;
  request.machine.firmwareColors = firmware;
  // The process id in the name keeps two benchmark processes running at once from writing the same
  // file. Iterations of one process reuse the path.
  request.output = (std::filesystem::temp_directory_path() /
                    ("orvane_scene_bench_" + std::to_string(::getpid()) + ".png"))
                       .string();
  std::istringstream in;
  for (auto _ : state) {
    // Fresh streams each time, so a failure reports the messages of its own iteration only. The
    // loop has to be left by hand after SkipWithError, which does not end it.
    std::ostringstream out, err;
    if (tools::runRender(request, in, out, err) != 0) return state.SkipWithError(err.str().c_str());
  }
  std::filesystem::remove(request.output);
}
BENCHMARK_CAPTURE(BM_BuiltInScene, drv1024_256, "drv1024", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuiltInScene, drv1024_16, "drv1024", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuiltInScene, drv1024l_256, "drv1024l", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuiltInScene, drv1024l_16, "drv1024l", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuiltInScene, drv800_256, "drv800", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuiltInScene, drv800_16, "drv800", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuiltInScene, drv640_256, "drv640", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuiltInScene, drv32k, "drv32k", 256)->Unit(benchmark::kMillisecond);

// The same desktop split where its time goes: start-up (the build loaded, GDIINFO and the
// device enabled), set-up (the script read into steps), drawing (the steps run), encoding
// (the monitor's frame made and encoded as the PNG `orvane render` writes). Counters are
// milliseconds an iteration; encode_per_draw is the goal's ratio (at most 0.5).
void BM_DesktopPhases(benchmark::State& state, const char* build, int firmware) {
  using Clock = std::chrono::steady_clock;
  tools::MachineOptions machine;
  machine.build = build;
  machine.firmwareColors = firmware;
  const std::string text(tools::builtInScene());
  // Sums over all iterations, divided by the iteration count only at the end.
  double startup = 0, setup = 0, drawing = 0, encoding = 0, frameMs = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // A new session for each iteration, so start-up is measured every time and no drawing is
    // carried over from the iteration before. It is destroyed after t4, so its teardown counts in
    // the benchmark's own time but in none of the phases.
    const std::unique_ptr<gdi::Session> s = tools::startSession(machine);
    const auto t1 = Clock::now();
    const tools::render::Program program =
        tools::render::parseScript(text, "desktop.orv", tools::render::deviceOf(*s));
    const auto t2 = Clock::now();
    std::ostringstream report;
    tools::render::Renderer renderer(*s, program, report);
    renderer.run();
    const auto t3 = Clock::now();
    const board::Frame frame = s->frame();
    // Taken between t3 and t4, so frame_ms is a part of encoding_ms and must not be added to it:
    // with 2 ms for the frame and 8 ms for the PNG, frame_ms is 2 and encoding_ms is 10.
    const auto t35 = Clock::now();
    // Encoded in memory and only the size kept, so no file writing enters this phase. The counter
    // shows the last iteration's size.
    bytes = gdi::encodePng(frame).size();
    const auto t4 = Clock::now();
    frameMs += std::chrono::duration<double, std::milli>(t35 - t3).count();
    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    startup += ms(t1 - t0);
    setup += ms(t2 - t1);
    drawing += ms(t3 - t2);
    encoding += ms(t4 - t3);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["startup_ms"] = startup / n;
  state.counters["setup_ms"] = setup / n;
  state.counters["drawing_ms"] = drawing / n;
  state.counters["encoding_ms"] = encoding / n;
  state.counters["frame_ms"] = frameMs / n;
  // A ratio of the two sums, so the iteration count cancels out: 30 ms of encoding against 100 ms
  // of drawing gives 0.3.
  state.counters["encode_per_draw"] = encoding / drawing;
  state.counters["png_bytes"] = static_cast<double>(bytes);
}
// The same builds and firmware settings as BM_BuiltInScene, so each split can be read beside its
// whole.
BENCHMARK_CAPTURE(BM_DesktopPhases, drv1024_256, "drv1024", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopPhases, drv1024_16, "drv1024", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopPhases, drv1024l_256, "drv1024l", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopPhases, drv1024l_16, "drv1024l", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopPhases, drv800_256, "drv800", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopPhases, drv800_16, "drv800", 16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopPhases, drv640_256, "drv640", 256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DesktopPhases, drv32k, "drv32k", 256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
