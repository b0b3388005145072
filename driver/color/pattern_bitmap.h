#pragma once

#include <cstdint>

#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The 8 x 8 cell a pattern brush takes from the top-left corner of its bitmap. A bitmap
// smaller than the cell repeats across it; nothing past its own pixels is read.
struct PatternSource {
  bool monochrome;
  uint8_t monoRows[8];  // monochrome bitmap: most significant bit leftmost
  uint16_t pixels[64];  // colour bitmap: device pixel values, row-major
};

// False for a bitmap that cannot serve: no bits, no pixels, or (S3 builds) neither
// monochrome nor in the device's format.
bool ReadPatternBitmap(Driver& d, api::FarPtr lpBitmap, PatternSource& out);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
