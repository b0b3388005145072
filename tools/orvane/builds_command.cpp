/*
 * Prints one line for each build from what its driver answers at run time. The screen size and dpi
 * come from a session started with the default machine options, and the colour counts from four
 * more sessions, one for each pairing of board memory and firmware colours.
 */
#include "tools/orvane/builds_command.h"

#include <string>

#include "gdi/session.h"
#include "tools/orvane/machine_options.h"

namespace orvane::tools {

namespace {

// The colours the build runs at on a board, 0 when it does not start there.
int colorsOn(const std::string& build, const std::string& memory, int firmware) {
  MachineOptions m;
  m.build = build;
  m.memory = memory;
  m.firmwareColors = firmware;
  // LoadOnly leaves the two start steps to the next line, where a 0 from either means that the
  // build does not start on this board.
  gdi::Session s(build, m.config(), gdi::Startup::LoadOnly);
  if (s.requestGdiInfo() == 0 || s.enableDevice() == 0) return 0;
  const int bits = s.gdiInfo().dpBitsPixel * s.gdiInfo().dpPlanes;
  // 8 bits on 1 plane make 1 << 8 = 256; 16 bits would make 65536 by the shift, so they are given
  // as 32768 instead.
  return bits == 16 ? 32768 : 1 << bits;
}

std::string colorsText(int with16, int with256) {
  if (with16 == 0 && with256 == 0) return "does not start";
  if (with16 == with256) return std::to_string(with16) + " colours";
  return std::to_string(with16) + " or " + std::to_string(with256) +
         " colours, as the firmware asks";
}

}  // namespace

void runBuilds(std::ostream& out) {
  for (const std::string& build : MachineOptions::builds()) {
    MachineOptions m;
    m.build = build;
    gdi::Session s(build, m.config());
    const driver::GDIINFO& info = s.gdiInfo();
    // Pads the name to 10 columns, 3 spaces after drv1024. The subtraction is unsigned, so a name
    // must not be longer than 10 characters.
    out << build << std::string(10 - build.size(), ' ') << info.dpHorzRes << "x" << info.dpVertRes
        << ", " << info.dpLogPixelsX << " dpi; 1 MB: "
        << colorsText(colorsOn(build, "1m", 16), colorsOn(build, "1m", 256))
        << "; 512 KB: " << colorsText(colorsOn(build, "512k", 16), colorsOn(build, "512k", 256))
        << "\n";
  }
}

void addBuildsCommand(CLI::App& app, std::ostream& out) {
  CLI::App* command = app.add_subcommand(
      "builds", "List the builds: each one's screen, and the colours it runs at on each board");
  command->callback([&out] { runBuilds(out); });
}

}  // namespace orvane::tools
