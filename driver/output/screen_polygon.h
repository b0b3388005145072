#pragma once

#include "driver/core/driver.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Fills a polygon on the screen by the alternate (even-odd) rule: on each row, the spans
// between the first and second edge crossing, the third and fourth, and so on, each from the
// left crossing up to (not including) the right one. Every edge covers the rows from its upper
// end down to, not including, its lower end. Spans are cut to the clip rectangle (none: the
// screen) and the screen. No brush, a hollow brush or fewer than three points fill nothing;
// false (refused, nothing drawn) for a filling brush and more than 100 points.
bool FillScreenPolygon(Driver& d, const OutputArgs& a);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
