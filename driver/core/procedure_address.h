#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/module.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The far address of one of the module's own procedures, exported or not: where the module's
// procedure table (module/entry_table.cpp) puts it in the code segment.
api::FarPtr procedureAddress(uint16_t codeSelector, api::ProcedureFn fn);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
