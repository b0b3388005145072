#pragma once

#include <cstdint>

#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Whether a brush leaves the 0 bits of its pattern alone: only hatches do, in a transparent
// background mode (odd). Monochrome pattern brushes always draw both colours, as they do in
// scanlines and in memory bitmaps.
inline bool transparentBackground(uint8_t brushStyle, int16_t bkMode) {
  return brushStyle == 4 && (bkMode & 1);
}

// The engine mixes of a filled shape: foreground = the ROP2's mix from `source` (foreground
// colour register or host data), background = the same mix from the background colour, or
// "leave" when transparent. Also recorded for the pattern fill, whose colour-pattern copies
// take the foreground one when called with mix FFh.
void LoadOutputMixes(Driver& d, int ropIndex, bool transparent, uint16_t source);

// The pattern fill of the block-transfer code, through its far entry, for a rectangle of the
// screen with the mixes already loaded; the pattern stays anchored at the screen origin.
void FillWithPattern(Driver& d, api::FarPtr brush, api::FarPtr drawMode, int x, int y, int width,
                     int height);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
