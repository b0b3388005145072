#pragma once

#include <span>

#include "driver/builds/this_build.h"
#include "platform/api/module.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// What this build carries for USER and GDI: the pointer cursors and system icons (groups and
// their images), the system bitmaps, the three configuration resources of type 7006h and the
// name table naming them. Constant data, the same for every load.
std::span<const api::ResourceDesc> buildResources();

}  // namespace orvane::driver::ORVANE_BUILD_NAME
