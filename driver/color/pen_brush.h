#pragma once

#include <cstdint>

#include "driver/color/brush_origin.h"
#include "driver/core/driver.h"

// Physical pens and brushes of the S3 builds (3 and 87 bytes).
namespace orvane::driver::ORVANE_BUILD_NAME {

void RealizePen(Driver& d, const LOGPEN& pen, uint8_t* out);
// lpInObj: the LOGBRUSH, with the background's physical colour right after it. False for a
// brush the device cannot realize.
bool RealizeBrush(Driver& d, api::FarPtr lpInObj, uint8_t* out, BrushOrigin origin);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
