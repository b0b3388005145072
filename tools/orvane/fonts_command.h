#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

namespace orvane::tools {

// `orvane fonts FILE`: the raster fonts a .FON or .FNT file holds, one line each.
void addFontsCommand(CLI::App& app, std::ostream& out);
void runFonts(const std::string& file, std::ostream& out);

}  // namespace orvane::tools
