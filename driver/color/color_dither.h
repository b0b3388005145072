#pragma once

#include <cstdint>

#include "driver/core/data_segment.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// One colour of a dither: a 16-colour code (intensity 8, blue 4, green 2, red 1) and how many
// of the 64 pixels it takes.
struct DitherEntry {
  uint8_t code;
  int weight;
};

// The colours mixed for (red, green, blue), with nonzero weights summing to 64, in the order
// the pixels take them. Returns how many there are (at most 4).
int ColorDitherEntries(uint8_t red, uint8_t green, uint8_t blue, DitherEntry entries[4]);

// The 8 x 8 colour dither as device indices, unaligned, row-major.
void ColorDither(const DataSegment& ds, uint8_t red, uint8_t green, uint8_t blue,
                 uint8_t cells[64]);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
