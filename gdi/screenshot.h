#pragma once

#include <string>

#include "platform/board/frame.h"

namespace orvane::gdi {

// Writes what the monitor shows as a PNG file; throws std::runtime_error when it cannot.
void writePng(const board::Frame& frame, const std::string& path);

// Reads a PNG written by anyone back into a frame (8-bit RGB or RGBA; alpha is dropped).
board::Frame readPng(const std::string& path);

}  // namespace orvane::gdi
