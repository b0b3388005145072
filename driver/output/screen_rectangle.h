#pragma once

#include "driver/core/driver.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// A rectangle on the screen: corners (left, top) and (right, bottom), right and bottom
// excluded. A solid pen draws a one-pixel border inside the figure and the brush fills what it
// encloses; without a border the interior keeps left and top but loses the last column and
// row. Everything is cut to the clip rectangle (none: the screen) and to the screen.
void DrawScreenRectangle(Driver& d, const OutputArgs& a);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
