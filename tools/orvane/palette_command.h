#pragma once

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>
#include <string>

#include "tools/orvane/machine_options.h"

namespace orvane::tools {

// `orvane palette [machine options] [--script S] [-o SWATCH.png]`: every index of the screen
// with its DAC colour, the logical colour GDI holds for it and whether it is reserved, after
// the script (none: as Windows starts the device); the swatch as a picture.
struct PaletteRequest {
  MachineOptions machine;
  std::string script;  // a file, "-" for standard input, or none
  std::string swatch;  // the picture; none when empty
};

// 0 done; 1 the script failed or the swatch cannot be written; 2 a script that cannot be read.
int runPalette(const PaletteRequest& request, std::istream& in, std::ostream& out,
               std::ostream& err);

void addPaletteCommand(CLI::App& app, std::ostream& out);

}  // namespace orvane::tools
