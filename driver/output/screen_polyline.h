#pragma once

#include <cstdint>

#include "driver/core/driver.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// A polyline with a solid one-pixel pen on the screen, drawn by the engine: segment k from
// point k to point k + 1, each drawing its first point and stopping one pixel short of its
// last, so a closed figure sets every vertex once. Each segment is first cut to the screen
// area; the engine clip `clip` (already cut to the screen) removes the rest. setClip: program
// it first; false when the caller has (the rectangle's outline). A pen whose style byte is not
// 0 draws nothing. Leaves the engine clip at `clip`.
void DrawScreenPolyline(Driver& d, const PointList& points, const uint8_t* pen, int ropIndex,
                        const RECT& clip, bool setClip);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
