#pragma once

#include <cstdint>

#include "tools/orvane/render/arguments.h"

namespace orvane::tools::render {

// A raster operation: a common name or a reverse-Polish form first (so 0 and 1 are
// BLACKNESS and WHITENESS), else GDI's 32-bit code as a number.
uint32_t rasterOperation(Arguments& args);

}  // namespace orvane::tools::render
