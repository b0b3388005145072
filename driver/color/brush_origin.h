#pragma once

#include <cstdint>

// Patterns are stored so that their cell (0, 0) falls on screen pixels congruent to the brush
// origin modulo 8: stored[r][c] = source[(r - y) mod 8][(c - x) mod 8].
namespace orvane::driver {

// The origin as REALIZEOBJECT receives it: x in the low word, y in the high word.
struct BrushOrigin {
  int x = 0, y = 0;
  static BrushOrigin fromArgument(uint32_t packed) {
    return {static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
  }
};

// Eight rows of eight pixels, most significant bit leftmost.
inline void alignMonoRows(const uint8_t source[8], uint8_t stored[8], BrushOrigin o) {
  const int dx = o.x & 7;
  for (int r = 0; r < 8; ++r) {
    const unsigned row = source[(r - o.y) & 7];
    stored[r] = static_cast<uint8_t>(dx ? (row >> dx | row << (8 - dx)) : row);
  }
}

// 8 x 8 cells of one byte, row-major, with rows `pitch` bytes apart in the stored form.
inline void alignCells(const uint8_t source[64], uint8_t* stored, BrushOrigin o, int pitch = 8) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      stored[r * pitch + c] = source[((r - o.y) & 7) * 8 + ((c - o.x) & 7)];
}

}  // namespace orvane::driver
