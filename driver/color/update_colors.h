#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// UPDATECOLORS(startX, startY, extX, extY, lpTranslate): re-maps the pixels of a screen
// rectangle through a table of 256 16-bit entries, after the palette has changed.
uint32_t UPDATECOLORS(api::CallContext& ctx);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
