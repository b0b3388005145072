#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

// Polylines with a solid pen in memory bitmaps, on the CPU. OUTPUT reaches them only through
// boundRoutines[4]; each takes OUTPUT's own argument list (28 bytes) and returns 1 when it
// drew (or had nothing to draw), 0 when the pen is missing or not solid.
//   MEMORYPOLYLINE8 (204): 8-bit and monochrome bitmaps; in the 32768-colour build its 16-bit
//                          two-plane bitmaps and monochrome ones.
//   MEMORYPOLYLINE4 (224): 4-bit and monochrome bitmaps.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint32_t MEMORYPOLYLINE8(api::CallContext& ctx);
uint32_t MEMORYPOLYLINE4(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
