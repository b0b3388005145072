#pragma once

#include "driver/builds/this_build.h"
#include "driver/core/records.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The build's capability record before the depth patches.
const GDIINFO& gdiInfoTemplate();

}  // namespace orvane::driver::ORVANE_BUILD_NAME
