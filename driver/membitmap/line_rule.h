#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/core/records.h"

// The pixels of a line in a memory bitmap, by a symmetric rounding rule: a segment runs from its
// left end L; pixel i along the major axis lies i * minor / major units off it on the minor
// axis, rounded to the nearest, a tie going down when the segment falls to the right (B = 0)
// and up when it rises (B = 1); the point where the segment ends in drawing order is not drawn.
// The arithmetic is 64-bit, so any two 16-bit points give exactly the rule's pixels.
namespace orvane::driver {

inline int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

struct LineRule {
  int64_t xl = 0, yl = 0;  // the left end
  int64_t major = 0, minor = 0;
  bool yMajor = false;
  bool rising = false;           // y decreases from L to the right end
  int b = 0;                     // the tie bit
  int64_t first = 0, last = -1;  // pixel indices drawn, inclusive; empty when first > last

  bool empty() const { return first > last; }

  // Minor offset of pixel i: floor((2 i minor + major - 1 + B) / (2 major)).
  int64_t offset(int64_t i) const { return (2 * i * minor + major - 1 + b) / (2 * major); }
  // The first index whose offset reaches m (any m; minor > 0).
  int64_t firstReaching(int64_t m) const {
    const int64_t h = (major + b + 1) / 2;
    return floorDiv(m * major - h, minor) + 1;
  }

  int64_t x(int64_t i) const { return yMajor ? xl + offset(i) : xl + i; }
  int64_t y(int64_t i) const {
    const int64_t along = yMajor ? i : offset(i);
    return rising ? yl - along : yl + along;
  }
};

// The rule for the segment from p to q before any clipping.
inline LineRule ruleOf(POINT p, POINT q) {
  LineRule r;
  bool reversed = false;
  if (p.x > q.x) {
    std::swap(p, q);
    reversed = true;
  }
  const int64_t dx = int64_t{q.x} - p.x;
  const int64_t dy = int64_t{q.y} - p.y;
  r.xl = p.x;
  r.yl = p.y;
  r.rising = dy < 0;
  r.b = r.rising ? 1 : 0;
  const int64_t ady = dy < 0 ? -dy : dy;
  r.yMajor = ady > dx;
  r.major = std::max(dx, ady);
  r.minor = std::min(dx, ady);
  // Unreversed the end (index major) is left out; reversed, the start's image at index 0 is.
  r.first = reversed ? 1 : 0;
  r.last = reversed ? r.major : r.major - 1;
  if (r.major == 0) r.last = -1;
  return r;
}

// Keeps the indices whose pixels lie in [x0, x1] x [y0, y1] (inclusive): first along the major
// axis, then along the minor axis through the inverse of the rounding.
inline void clipRule(LineRule& r, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  if (r.empty()) return;
  auto keep = [&](int64_t lo, int64_t hi) {
    r.first = std::max(r.first, lo);
    r.last = std::min(r.last, hi);
  };
  // Index ranges for a coordinate range along an axis that moves +1 or -1 per index.
  auto along = [&](int64_t origin, bool down, int64_t lo, int64_t hi, int64_t& a, int64_t& b) {
    if (down) {
      a = lo - origin;
      b = hi - origin;
    } else {
      a = origin - hi;
      b = origin - lo;
    }
  };
  int64_t ma, mb;  // major-axis index range
  int64_t na, nb;  // minor offset range
  if (r.yMajor) {
    along(r.yl, !r.rising, y0, y1, ma, mb);
    along(r.xl, true, x0, x1, na, nb);
  } else {
    along(r.xl, true, x0, x1, ma, mb);
    along(r.yl, !r.rising, y0, y1, na, nb);
  }
  keep(ma, mb);
  if (r.empty()) return;
  if (r.minor == 0) {
    if (na > 0 || nb < 0) r.last = r.first - 1;
    return;
  }
  keep(r.firstReaching(na), r.firstReaching(nb + 1) - 1);
}

}  // namespace orvane::driver
