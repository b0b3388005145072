#include "driver/color/mono_dither.h"

#include "driver/color/brush_tables.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

int IntensityLevel(uint8_t red, uint8_t green, uint8_t blue) {
  const int i = (2 * red + 5 * green + blue + 4) / 8;
  return ((i >> 1) + (i & 1)) >> 1;
}

void IntensityDither(int level, uint8_t rows[8]) {
  const int k = level / 4;
  for (int r = 0; r < 8; ++r) rows[r] = kIntensityRows[k][r & 3];
  const int m = level % 4;
  if (m == 0) return;
  // Levels between the table's steps add up to three dots of the entry's own pattern.
  const IntermediateDot dot = kIntermediateDots[k];
  const auto low = static_cast<uint8_t>(dot.mask >> 4);
  rows[dot.row] |= dot.mask;
  if (m >= 2) rows[dot.row + 4] |= low;
  if (m == 3) rows[dot.row] |= low;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
