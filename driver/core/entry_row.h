#pragma once

#include <array>

#include "driver/builds/this_build.h"
#include "platform/api/module.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// One row of the module's procedure table. Each subsystem lists the entries it exports in
// its own table; the entry table joins them.
struct EntryRow {
  api::ProcedureDesc procedure;
  bool s3Only = false;  // not exported by the 32768-colour build
};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
