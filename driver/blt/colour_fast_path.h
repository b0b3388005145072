#pragma once

#include <cstdint>

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// ColourFastPath: fixed loops for the seventeen commonest ROP3 codes between memory bitmaps
// with a colour destination of one byte a pixel. It reads BITBLT's working record: the
// surfaces, the class, the direction, the pattern and the brush flags, the conversion colours
// and expandOpCache. Fills and copies are string operations; pattern scans go as a head, whole
// groups of eight and a tail; a monochrome source is expanded by a loop whose store operation
// is installed in the data segment only when it changes. The 32768-colour build has none.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The store operations of the monochrome-expansion loop, by their index, as ROP3 codes.
inline constexpr uint8_t kExpandStoreOps[9] = {0xCC, 0xEE, 0x88, 0x66, 0x44,
                                               0x11, 0x33, 0xBB, 0x22};

// Whether the call is one the fast path serves: a one-byte-a-pixel colour destination and
// one of the seventeen codes.
bool ColourFastPathServes(const Driver& d, const BitBltRecord& rec);

// Draws the call; always 1.
uint16_t ColourFastPath(Driver& d, BitBltRecord& rec);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
