#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// COLORINFO(lpDevice, dwColorIn, lpPColor): with lpPColor, the physical colour of a logical
// one (stored there) and the logical colour the device will show; without, the logical colour
// of a physical one.
uint32_t COLORINFO(api::CallContext& ctx);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
