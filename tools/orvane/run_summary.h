#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The line `render` and `view --snapshot` end with:
//   desktop.png: drv32k 640x480 32768 colours, 498 calls, 0 refused, 0 simulated, 41.2 ms
namespace orvane::tools {

struct RunSummary {
  std::string output;  // the picture written ("-": standard output)
  std::string build;
  int width = 0, height = 0;
  int bitsPerPixel = 0;  // of the screen the build ran
  std::string board;     // a word naming the board model, when there is a choice of them
  uint64_t frames = 0;   // host frames (view); not shown when 0
  uint64_t calls = 0;
  int refused = 0, simulated = 0;
  std::chrono::nanoseconds took{};
};

std::string summaryLine(const RunSummary& s);

}  // namespace orvane::tools
