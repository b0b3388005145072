#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/session.h"

namespace orvane::tools::render {

// What a script may depend on: the build and the screen it runs.
struct ScriptDevice {
  std::string build = "drv1024";
  int depth = 8;  // bits per pixel of the screen: 4, 8 or 16
  int width = 1024, height = 768;
  std::vector<uint16_t> pointers;  // the ids of the pointer resources the build carries

  bool palette() const { return depth == 8; }
  // The largest pixel value of the device's own format.
  uint32_t maxPixel() const { return depth == 16 ? 0x7FFF : (1u << depth) - 1; }
};

ScriptDevice deviceOf(gdi::Session& s);

}  // namespace orvane::tools::render
