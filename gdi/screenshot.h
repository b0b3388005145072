#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/board/frame.h"

namespace orvane::gdi {

// What the monitor shows as PNG bytes: a palette image (1, 2, 4 or 8 bits a pixel, as few as
// the colours need) when the frame has at most 256 colours, as every 16- and 256-colour
// screen does; 8-bit RGB when it has more. Rows are unfiltered and compressed for speed.
std::vector<uint8_t> encodePng(const board::Frame& frame);

// The same, written to a file or a stream; throws std::runtime_error when it cannot.
void writePng(const board::Frame& frame, const std::string& path);
void writePng(const board::Frame& frame, std::ostream& out);

// Reads a PNG written by anyone back into a frame (8-bit RGB or RGBA; alpha is dropped).
board::Frame readPng(const std::string& path);

}  // namespace orvane::gdi
