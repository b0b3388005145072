#pragma once

#include <cstdint>

// A line segment cut to the screen area -1 <= x <= W, -1 <= y <= H, one unit beyond the
// screen on every side (the engine clip removes the rest), so that an end moved onto the area's
// edge is never a visible pixel, which the last-pixel-off rule would drop. An end outside is
// moved onto the boundary its code names first (x < -1, x > W, y > H, y < -1), along the
// segment as it now is, the quotient truncated toward zero. Coordinates are 32-bit and
// products 64-bit, so points anywhere in GDI's 16-bit space are cut right; at most four moves
// are made.
namespace orvane::driver {

struct Segment32 {
  int32_t x0, y0, x1, y1;
};

inline constexpr int32_t kAreaLow = -1;

inline int areaCode(int32_t x, int32_t y, int32_t w, int32_t h) {
  return (x < kAreaLow ? 1 : 0) | (x > w ? 2 : 0) | (y > h ? 4 : 0) | (y < kAreaLow ? 8 : 0);
}

// False when nothing of the segment lies in the area.
inline bool clipToArea(Segment32& s, int32_t w, int32_t h) {
  for (int moves = 0;; ++moves) {
    const int c0 = areaCode(s.x0, s.y0, w, h);
    const int c1 = areaCode(s.x1, s.y1, w, h);
    if ((c0 | c1) == 0) return true;
    if ((c0 & c1) != 0 || moves == 4) return false;
    const bool first = c0 != 0;
    int32_t& x = first ? s.x0 : s.x1;
    int32_t& y = first ? s.y0 : s.y1;
    const int64_t dx = int64_t{first ? s.x1 : s.x0} - x;
    const int64_t dy = int64_t{first ? s.y1 : s.y0} - y;
    const int code = first ? c0 : c1;
    if (code & 3) {
      const int32_t to = (code & 1) ? kAreaLow : w;
      y = static_cast<int32_t>(y + dy * (to - x) / dx);
      x = to;
    } else {
      const int32_t to = (code & 4) ? h : kAreaLow;
      x = static_cast<int32_t>(x + dx * (to - y) / dy);
      y = to;
    }
  }
}

}  // namespace orvane::driver
