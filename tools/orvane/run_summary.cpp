/*
 * Formats a RunSummary as the single line that ends a run, leaving out the board word when empty
 * and the frame count when zero.
 */
#include "tools/orvane/run_summary.h"

#include <cstdio>

namespace orvane::tools {

std::string summaryLine(const RunSummary& s) {
  // 16 bits per pixel counts as 32768 colours, 2 to the 15th, not 65536; 8 bits gives 256.
  const uint64_t colors = s.bitsPerPixel == 16 ? 32768 : uint64_t{1} << s.bitsPerPixel;
  std::string line = (s.output == "-" ? std::string("<stdout>") : s.output) + ": " + s.build +
                     " " + std::to_string(s.width) + "x" + std::to_string(s.height) + " " +
                     std::to_string(colors) + " colours";
  if (!s.board.empty()) line += " " + s.board;
  if (s.frames != 0) line += ", " + std::to_string(s.frames) + (s.frames == 1 ? " frame" : " frames");
  line += ", " + std::to_string(s.calls) + " calls, " + std::to_string(s.refused) + " refused, " +
          std::to_string(s.simulated) + " simulated, ";
  // Nanoseconds to milliseconds: 41200000 becomes 41.2.
  const double ms = static_cast<double>(s.took.count()) / 1e6;
  char time[32];
  if (ms < 10000)
    std::snprintf(time, sizeof time, "%.1f ms", ms);
  else
    std::snprintf(time, sizeof time, "%.1f s", ms / 1000);
  return line + time;
}

}  // namespace orvane::tools
