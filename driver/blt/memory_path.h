#pragma once

#include <cstdint>

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// The memory-to-memory side of BITBLT: the brush pattern for a memory destination, the
// processing direction, the pattern phase and the edge masks, then ColourFastPath or
// CompiledBlt. `record` is the far address of `rec` on the stack; BITBLT has refused the
// operands the routines cannot walk before it comes here.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// 1 when drawn, 0 when refused or not drawn.
uint16_t RunMemoryPath(Driver& d, BitBltRecord& rec, api::FarPtr record);

// The geometry the memory routines read, from the record's rectangle, class and devices.
void prepareMemoryGeometry(BitBltRecord& rec);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
