#pragma once

#include <cstdint>

#include "driver/color/brush_origin.h"
#include "driver/core/driver.h"

// Physical pens and brushes of the 32768-colour build (5 and 151 bytes).
namespace orvane::driver::ORVANE_BUILD_NAME {

void RealizePen15(Driver& d, const LOGPEN& pen, uint8_t* out);
// lpInObj: the LOGBRUSH, with the background's physical colour right after it. False for a
// brush the device cannot realize.
bool RealizeBrush15(Driver& d, api::FarPtr lpInObj, uint8_t* out, BrushOrigin origin);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
