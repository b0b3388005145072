#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// INQUIRE(lpCursorInfo): the pointer's mickey-to-pixel ratios.
uint32_t INQUIRE(api::CallContext& ctx);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
