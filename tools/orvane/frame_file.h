#pragma once

#include <ostream>
#include <string>

#include "platform/board/frame.h"

// Where `render -o` and `view --snapshot` put the monitor's picture: a name ending in .png
// (a PNG), one ending in .bmp (a 24-bit BMP file), or "-" (a PNG on standard output).
namespace orvane::tools {

// Throws CLI::ValidationError naming `option` for any other name.
void checkFrameFileName(const std::string& name, const std::string& option);

// Writes the frame as the name says; "-" goes to `standardOutput`. Throws std::runtime_error
// when it cannot.
void writeFrameFile(const board::Frame& frame, const std::string& name,
                    std::ostream& standardOutput);

}  // namespace orvane::tools
