#pragma once

#include "driver/core/driver.h"
#include "driver/text/text_call.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The generic text engine, in system memory: the extent of -count characters (count < 0), or
// the string drawn into a monochrome memory bitmap. Returns the extent, 0 after drawing, or
// 80000000h when it cannot run (a font not in the routine's layout, a NULL string).
uint32_t GenericText(Driver& d, const TextCall& call, bool layout3);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
