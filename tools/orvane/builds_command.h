#pragma once

#include <CLI/CLI.hpp>
#include <ostream>

namespace orvane::tools {

// `orvane builds`: each build, its screen and the colours it runs at, as the drivers answer
// on the boards they may meet (1 MB or 512 KB, firmware asking for 16 or 256 colours).
void runBuilds(std::ostream& out);
void addBuildsCommand(CLI::App& app, std::ostream& out);

}  // namespace orvane::tools
