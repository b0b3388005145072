#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "tools/orvane/machine_options.h"

namespace orvane::tools {

// A small pattern bitmap for pattern brushes, read from a text file (see the README).
struct PatternFile {
  bool mono = true;
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // row-major: 0/1 for mono, device pixel values for colour
};
// Throws CLI::ValidationError with what is wrong and on which line.
PatternFile readPatternFile(std::istream& in);

// `orvane realize`: a physical pen or brush exactly as a build fills it.
struct RealizeRequest {
  enum class Object { Pen, Solid, Hollow, Hatch, Pattern };
  MachineOptions machine;
  Object object = Object::Pen;
  uint16_t penStyle = 0;
  uint16_t hatch = 0;
  uint32_t color = 0;       // logical colour of the pen, brush or hatch lines
  uint32_t background = 0;  // logical background colour of a hatch
  PatternFile pattern;
  int16_t originX = 0, originY = 0;
};

// The words after `realize`: pen STYLE R G B, brush solid|hollow R G B,
// brush hatch N R G B BR BG BB, brush pattern FILE.
RealizeRequest parseRealizeArguments(const std::vector<std::string>& words);

void addRealizeCommand(CLI::App& app, std::ostream& out);
void runRealize(const RealizeRequest& request, std::ostream& out);

}  // namespace orvane::tools
