#pragma once

#include <CLI/CLI.hpp>
#include <ostream>

#include "tools/orvane/machine_options.h"

namespace orvane::tools {

// `orvane info`: what a build tells Windows about itself on a given machine.
void addInfoCommand(CLI::App& app, std::ostream& out);
void runInfo(const MachineOptions& options, std::ostream& out);

}  // namespace orvane::tools
