#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// REALIZEOBJECT(lpDestDev, kind, lpInObj, lpOutObj, lpOrigin): the size of a physical pen,
// brush or font (lpOutObj null), or the physical object itself; 1 when done, 0 refused.
uint32_t REALIZEOBJECT(api::CallContext& ctx);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
