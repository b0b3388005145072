#pragma once

#include <cstdint>

#include "driver/color/brush_origin.h"
#include "driver/core/driver.h"

// Physical pens and brushes of the S3 builds (3 and 87 bytes).
namespace orvane::driver::inline ORVANE_BUILD_NAME {

void RealizePen(Driver& d, const LOGPEN& pen, uint8_t* out);
// The brush styles in the S3 builds' layout (see RealizeBrushOf).
struct S3Brushes {
  static void solid(Driver& d, uint32_t color, uint8_t kind, uint8_t* out, BrushOrigin origin);
  static void hatched(Driver& d, uint32_t color, int hatch, api::FarPtr lpBackground, uint8_t* out,
                      BrushOrigin origin);
  static bool pattern(Driver& d, api::FarPtr lpBitmap, uint8_t* out, BrushOrigin origin);
};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
