#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "tools/orvane/machine_options.h"

namespace orvane::tools {

// `orvane color`: how a build maps one colour, through COLORINFO.
struct ColorRequest {
  MachineOptions machine;
  std::optional<uint32_t> index;  // physical to logical: the physical colour to look up
  uint8_t red = 0, green = 0, blue = 0;
  uint8_t control = 0;  // the logical colour's control byte
  bool mono = false;    // ask for a monochrome bitmap as the device
};

void addColorCommand(CLI::App& app, std::ostream& out);
void runColor(const ColorRequest& request, std::ostream& out);

}  // namespace orvane::tools
