#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

namespace orvane::tools {

// `orvane fonts [FILE]`: the raster fonts a .FON or .FNT file holds, one line each; without a
// file, every font file in ORVANE_FONT_DIR and fonts-wine's folder with its faces, sizes and dpi.
void addFontsCommand(CLI::App& app, std::ostream& out);
void runFonts(const std::string& file, std::ostream& out);

}  // namespace orvane::tools
