#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The module's initialisation, called once by the loader.
uint32_t LibEntry(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
