#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Level 0-64 of a colour's intensity: how many of the 64 monochrome pixels are white.
int IntensityLevel(uint8_t red, uint8_t green, uint8_t blue);

// The 8 x 8 intensity dither of a level, unaligned, most significant bit leftmost.
void IntensityDither(int level, uint8_t rows[8]);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
