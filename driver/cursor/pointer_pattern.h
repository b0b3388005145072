#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// The pointer's hardware pattern: cursorImage built from a shape's masks, and its upload into
// video memory through the engine.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Fills cursorImage from masks of csHeight rows of (width + 7) / 8 bytes each. The pattern
// shows the top-left 64 x 64 units of the shape (drv32k: 32 pixels, each bit doubled); bits
// past the width and everything outside the shape are transparent (AND 1, XOR 0).
void BuildCursorImage(PointerState& p, const uint8_t* andMask, const uint8_t* xorMask, int width,
                      int height);

// The pattern address in kilobytes, for CRTC 4Ch/4Dh.
uint16_t PatternAddress(const CoreState& core);

// Writes cursorImage to the pattern, with the engine clip widened for it and then back at
// engineClipRect.
void UploadPattern(Driver& d);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
