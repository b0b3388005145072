#pragma once

#include <cstdint>

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// ColourFastPath: fixed loops for the seventeen commonest ROP3 codes between memory bitmaps
// with a colour destination. It reads BITBLT's working record: the surfaces, the class, the
// direction, the pattern pointer and phase, the conversion colours and expandOpCache.
// Not built yet: it draws nothing and returns 0, which BITBLT passes on.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Whether the ROP3 index is one the fast path serves.
bool ColourFastPathServes(uint8_t rop3);

// 1 when drawn, 0 when not.
uint16_t ColourFastPath(Driver& d, BitBltRecord& rec);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
