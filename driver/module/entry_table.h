#pragma once

#include "driver/builds/this_build.h"
#include "platform/api/module.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The module as the loader sees it: identity, exported entries with their argument bytes,
// resources, segments and the loader entry.
const api::ModuleDescription& moduleDescription();

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
