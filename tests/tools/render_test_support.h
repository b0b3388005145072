#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/orvane/render_command.h"

// Running `orvane render` in-process on scripts written by the tests, with every file in a
// scratch place of the test's own.
namespace orvane::tools::render_test {

// A path no other test process uses.
inline std::string scratch(const std::string& name) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string id = test ? std::string(test->name()) : std::string("x");
  for (char& c : id)
    if (c == '/') c = '_';
  return ::testing::TempDir() + "orvane_" + std::to_string(::getpid()) + "_" + id + "_" + name;
}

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

}  // namespace orvane::tools::render_test
