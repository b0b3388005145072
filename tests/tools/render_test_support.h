#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/session.h"
#include "tests/support/scratch.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/render_command.h"

// Running `orvane render` in-process on scripts written by the tests, with every file in a
// scratch place of the test's own.
namespace orvane::tools::render_test {

using testsupport::scratch;

inline std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The summary line without its file name and its time, which varies:
// "drv1024 1024x768 256 colours strict, 2 calls, 0 refused, 0 simulated".
inline std::string summaryOf(const std::string& out) {
  const size_t from = out.find(": ");
  const size_t to = out.rfind(", ");
  if (from == std::string::npos || to == std::string::npos || to < from) return out;
  return out.substr(from + 2, to - from - 2);
}

struct Machine {
  const char* build = "drv1024";
  int firmware = 256;
};

struct RenderRun {
  int status = -1;
  std::string out, err;
  std::string png;  // where the PNG went
};

// A render on `m` of `script` (the built-in desktop when empty), with what `instruments` asks.
inline RenderRun renderScript(const std::string& script, Machine m = {},
                              const trace::InstrumentFiles& instruments = {}) {
  RenderRequest request;
  request.machine.build = m.build;
  request.machine.firmwareColors = m.firmware;
  if (!script.empty()) {
    request.script = scratch("script.orv");
    std::ofstream(request.script) << script;
  }
  request.output = scratch("out.png");
  request.instruments = instruments;
  std::istringstream in;
  std::ostringstream out, err;
  RenderRun run;
  run.status = runRender(request, in, out, err);
  run.out = out.str();
  run.err = err.str();
  run.png = request.output;
  return run;
}

// A script run in a session the test keeps, to look at the board and the objects afterwards.
struct SessionRun {
  std::unique_ptr<gdi::Session> session;
  render::Program program;
  std::ostringstream report;
  std::unique_ptr<render::Renderer> renderer;
};

inline std::unique_ptr<SessionRun> runInSession(const std::string& script,
                                                const system::MachineConfig& config,
                                                const std::string& build) {
  auto r = std::make_unique<SessionRun>();
  r->session = std::make_unique<gdi::Session>(build, config);
  r->program = render::parseScript(script, "t.orv", render::deviceOf(*r->session));
  r->renderer = std::make_unique<render::Renderer>(*r->session, r->program, r->report);
  r->renderer->run();
  return r;
}

inline std::unique_ptr<SessionRun> runInSession(const std::string& script, Machine m = {}) {
  system::MachineConfig c;
  c.board.want256Colors = m.firmware == 256;
  return runInSession(script, c, m.build);
}

}  // namespace orvane::tools::render_test
