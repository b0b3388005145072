#pragma once

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// GETCHARWIDTH(lpDestDev, lpBuffer, first, last, lpFont, lpDrawMode, lpXform): the advance of
// every code from first to last, in the table layout of the bound text routine. 1 when the
// buffer was filled; 0 for an inverted range (or a font or buffer that cannot be read).
uint32_t GETCHARWIDTH(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
