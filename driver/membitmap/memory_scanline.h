#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

// Scanlines in memory bitmaps, on the CPU: runs of one row filled with the brush, or with the
// pen when there is no brush or a hollow one, under the DRAWMODE's raster operation. OUTPUT
// reaches them only through boundRoutines[3], with its own argument list (28 bytes); they
// return nothing OUTPUT looks at. Point 0's y is the row; each later point is a run, x1 in its
// x and x2 (excluded) in its y. A row outside the bitmap draws nothing, runs are cut to the
// bitmap's width, and a Rop2 outside 1-16 draws nothing.
//   MEMORYSCANLINE8 (203): 8-bit and monochrome bitmaps; in the 32768-colour build its 16-bit
//                          two-plane bitmaps and monochrome ones.
//   MEMORYSCANLINE4 (223): 4-bit and monochrome bitmaps.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint32_t MEMORYSCANLINE8(api::CallContext& ctx);
uint32_t MEMORYSCANLINE4(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
