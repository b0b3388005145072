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

struct Machine {
  const char* build = "drv1024";
  int firmware = 256;
};

struct RenderRun {
  int status = -1;
  std::string out, err;
  std::string png;  // where the PNG went
};

inline RenderRun renderScript(const std::string& script, Machine m = {}) {
  RenderRequest request;
  request.machine.build = m.build;
  request.machine.firmwareColors = m.firmware;
  request.script = scratch("script.orv");
  request.output = scratch("out.png");
  std::ofstream(request.script) << script;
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
