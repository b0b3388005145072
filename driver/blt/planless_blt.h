#pragma once

#include <cstdint>

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// The sixteen raster operations the engine has no plan for (17h, 18h, 24h, 2Bh, 42h, 4Dh, 71h,
// 7Eh and their complements), wherever the engine path would take them: the rectangles they
// need are read with the engine into temporary bitmaps in the device's colour format, the
// memory routine combines them, and the result goes back the same way. A rectangle larger than
// one temporary is done in pieces, in the order that reads every source pixel before it is
// drawn over. The destination temporary starts at the destination's columns and rows mod 8, so
// the pattern falls as it would on the destination itself. The 32768-colour build's colour
// memory destinations need no temporaries: the memory routine draws into them directly.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Whether the index is one of the sixteen.
bool hasNoEnginePlan(uint8_t rop3);

// 1 when drawn; 0, with nothing drawn, when a temporary cannot be had or the memory routine
// refuses. `record` is the far address of `rec`.
uint16_t PlanlessBlt(Driver& d, BitBltRecord& rec, api::FarPtr record);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
