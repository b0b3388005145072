#pragma once

#include <cstdint>

#include "driver/color/brush_origin.h"
#include "driver/core/driver.h"

// Physical pens and brushes of the 32768-colour build (5 and 151 bytes).
namespace orvane::driver::inline ORVANE_BUILD_NAME {

void RealizePen15(Driver& d, const LOGPEN& pen, uint8_t* out);
// The brush styles in the 32768-colour layout (see RealizeBrushOf).
struct HiColorBrushes {
  static void solid(Driver& d, uint32_t color, uint8_t kind, uint8_t* out, BrushOrigin origin);
  static void hatched(Driver& d, uint32_t color, int hatch, api::FarPtr lpBackground, uint8_t* out,
                      BrushOrigin origin);
  static bool pattern(Driver& d, api::FarPtr lpBitmap, uint8_t* out, BrushOrigin origin);
};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
