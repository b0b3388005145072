// orvane play's cost split the way the goal is set: each real metafile at its natural size on
// drv1024 at 256 colours, with the time spent inside the driver's entries measured in the same
// run (counter gdi_per_driver: reading the file, the records and GDI's simulations, over the
// driver's drawing; the goal is at most 1); and the test chart (fulltest.wmf) at 1024 x 768
// beside the built-in desktop scene as `orvane render` draws it (the goal: at most 3 times).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

#include "gdi/metafile/picture.h"
#include "gdi/session.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/render_command.h"

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

std::string fileOf(const char* name) {
  return std::string(ORVANE_WMF_DIR) + "/" + name + ".wmf";
}

gdi::Session& session() {
  static gdi::Session s("drv1024");
  return s;
}

// The time spent inside the driver's entries, as the session's calls report it.
struct DriverTime : gdi::CallObserver {
  std::chrono::nanoseconds total{};
  void left(const gdi::EntryCall&, uint32_t, std::chrono::nanoseconds took, bool) override {
    total += took;
  }
};

// Reading and playing the file, as `orvane play` does before it reads the picture back. Every
// other play is watched for the driver's time; the others, unwatched, give the play's own
// time without what watching costs. gdi_per_driver is (unwatched play - driver) / driver.
void BM_PlayFile(benchmark::State& state, const char* name) {
  gdi::Session& s = session();
  DriverTime timer;
  Clock::duration unwatched{};
  int64_t watchedPlays = 0, unwatchedPlays = 0;
  for (auto _ : state) {
    const bool watch = (watchedPlays + unwatchedPlays) % 2 == 0;
    if (watch) s.addObserver(timer);
    const auto start = Clock::now();
    const gdi::metafile::Metafile file = gdi::metafile::readMetafile(fileOf(name));
    gdi::metafile::PictureOptions o;
    o.capture = false;
    benchmark::DoNotOptimize(gdi::metafile::playPicture(s, file, o).summary.records);
    const auto took = Clock::now() - start;
    if (watch) {
      s.removeObserver(timer);
      ++watchedPlays;
    } else {
      unwatched += took;
      ++unwatchedPlays;
    }
  }
  if (watchedPlays == 0 || unwatchedPlays == 0) return;
  const double d = std::chrono::duration<double>(timer.total).count() / watchedPlays;
  const double all = std::chrono::duration<double>(unwatched).count() / unwatchedPlays;
  state.counters["driver_share"] = all > 0 ? d / all : 0;
  state.counters["gdi_per_driver"] = d > 0 ? (all - d) / d : 0;
}
BENCHMARK_CAPTURE(BM_PlayFile, 2doorvan, "2doorvan")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, Eg, "Eg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, arrow01, "arrow01")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, fjftest, "fjftest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, formula1, "formula1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, formula2, "formula2")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, formula4, "formula4")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, fulltest, "fulltest")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, p0000001, "p0000001")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, sample, "sample")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlayFile, text, "text")->Unit(benchmark::kMillisecond);

// The test chart filling the screen, and the reference beside it: the built-in scene parsed
// and run on the same build, no PNG written by either.
void BM_TestChartFullScreen(benchmark::State& state) {
  gdi::Session& s = session();
  gdi::metafile::PictureOptions o;
  o.size = {1024, 768};
  o.capture = false;
  for (auto _ : state) {
    const gdi::metafile::Metafile file = gdi::metafile::readMetafile(fileOf("fulltest"));
    benchmark::DoNotOptimize(gdi::metafile::playPicture(s, file, o).summary.records);
  }
}
BENCHMARK(BM_TestChartFullScreen)->Unit(benchmark::kMillisecond);

void BM_BuiltInSceneDrawing(benchmark::State& state) {
  gdi::Session& s = session();
  const tools::render::ScriptDevice device = tools::render::deviceOf(s);
  std::ostringstream report;
  for (auto _ : state) {
    const tools::render::Program program =
        tools::render::parseScript(tools::builtInScene(), "desktop.orv", device);
    tools::render::Renderer renderer(s, program, report);
    renderer.run();
  }
}
BENCHMARK(BM_BuiltInSceneDrawing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
