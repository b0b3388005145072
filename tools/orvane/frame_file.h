#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "platform/board/frame.h"

// Where `render -o` and `view --snapshot` put the monitor's picture: a name ending in .png
// (a PNG), one ending in .bmp (a 24-bit BMP file), or "-" (a PNG on standard output).
namespace orvane::tools {

// Throws CLI::ValidationError naming `option` for any other name.
void checkFrameFileName(const std::string& name, const std::string& option);

// An option naming such a file ("-o,--output", "--diff"), checked as it is parsed, into `into`
// (which must outlive the command's parsing).
CLI::Option* addFrameFileOption(CLI::App& command, const std::string& names, std::string& into,
                                const std::string& description, const std::string& shown = "");

// Writes the frame as the name says; "-" goes to `standardOutput`. Throws std::runtime_error
// when it cannot.
void writeFrameFile(const board::Frame& frame, const std::string& name,
                    std::ostream& standardOutput);

}  // namespace orvane::tools
