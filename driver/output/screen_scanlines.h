#pragma once

#include "driver/core/driver.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Scanlines on the screen: point 0's y is the row, each later point a run from its x up to
// (not including) its y, filled with the brush, or the pen when there is no brush or a hollow
// one, under the DRAWMODE's raster operation. The clip rectangle is not used; a row off the
// screen draws nothing and runs are cut to the screen's columns. Inside an open scanline group
// whose first solid call has set the engine up, only the runs are drawn. True when that was
// the case: OUTPUT then writes the default clip back.
bool DrawScreenScanlines(Driver& d, const OutputArgs& a);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
