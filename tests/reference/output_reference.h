#pragma once

// Reference rules for lines, filled shapes and pixel searches, written from the product's
// description alone and kept as plain as possible: one division per pixel, every pixel by
// itself. Nothing here knows how the driver goes about it.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

namespace orvane::reference {

using Pixel = std::pair<int, int>;  // x, y

// ---- the two-operand raster operations ----

// Rop2 code r (1-16; any other value as (r - 1) AND 0Fh): result bit = bit (2P + D) of r - 1.
inline uint8_t rop2(int r, uint8_t p, uint8_t d) {
  const int k = (r - 1) & 0x0F;
  uint8_t out = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const int pb = (p >> bit) & 1, db = (d >> bit) & 1;
    if ((k >> (2 * pb + db)) & 1) out = static_cast<uint8_t>(out | (1 << bit));
  }
  return out;
}

// ---- lines in memory bitmaps ----

// The pixels of one memory segment from p to q in order of the index along the major axis:
// the left end L starts; pixel i lies round(i * minor / major) off the major axis, a tie going
// down (B = 0) unless y falls from L to the other end (B = 1); the end the segment runs to is
// not drawn.
inline std::vector<Pixel> memorySegment(int x0, int y0, int x1, int y1) {
  bool reversed = false;
  if (x0 > x1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    reversed = true;
  }
  const int64_t dx = x1 - x0, dy = y1 - y0;
  const int64_t b = dy < 0 ? 1 : 0;
  const int64_t ady = std::llabs(dy);
  const bool yMajor = ady > dx;
  const int64_t major = std::max(dx, ady), minor = std::min(dx, ady);
  std::vector<Pixel> out;
  if (major == 0) return out;
  const int64_t first = reversed ? 1 : 0, last = reversed ? major : major - 1;
  for (int64_t i = first; i <= last; ++i) {
    const int64_t m = (2 * i * minor + major - 1 + b) / (2 * major);
    const int64_t along = yMajor ? i : m;
    const int64_t x = yMajor ? x0 + m : x0 + i;
    const int64_t y = dy < 0 ? y0 - along : y0 + along;
    out.emplace_back(static_cast<int>(x), static_cast<int>(y));
  }
  return out;
}

// ---- lines on the screen ----

struct Segment {
  int64_t x0, y0, x1, y1;
};

// The segment cut to -1 <= x <= w, -1 <= y <= h, one unit outside the screen on every side
// (so no end moved onto the boundary is a visible pixel the last-pixel-off rule would drop):
// an end outside moves onto the boundary its code names first (x < -1, x > w, y > h, y < -1)
// along the segment as it then is, the quotient truncated toward zero; false when nothing is
// left.
inline bool clipToScreenArea(Segment& s, int64_t w, int64_t h) {
  auto code = [&](int64_t x, int64_t y) {
    return (x < -1 ? 1 : 0) | (x > w ? 2 : 0) | (y > h ? 4 : 0) | (y < -1 ? 8 : 0);
  };
  for (int round = 0; round < 8; ++round) {
    const int c0 = code(s.x0, s.y0), c1 = code(s.x1, s.y1);
    if (!(c0 | c1)) return true;
    if (c0 & c1) return false;
    const bool first = c0 != 0;
    int64_t& x = first ? s.x0 : s.x1;
    int64_t& y = first ? s.y0 : s.y1;
    const int64_t ox = first ? s.x1 : s.x0, oy = first ? s.y1 : s.y0;
    const int c = first ? c0 : c1;
    if (c & 1) {
      y += (oy - y) * (-1 - x) / (ox - x);
      x = -1;
    } else if (c & 2) {
      y += (oy - y) * (w - x) / (ox - x);
      x = w;
    } else if (c & 4) {
      x += (ox - x) * (h - y) / (oy - y);
      y = h;
    } else {
      x += (ox - x) * (-1 - y) / (oy - y);
      y = -1;
    }
  }
  return false;
}

// What the engine draws for a line from (x0, y0) towards (x1, y1), its last pixel off: after
// k steps along the major axis the minor axis has moved round(k * minor / major), ties going
// toward the start when x increases and away from it otherwise.
inline std::vector<Pixel> engineLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
  const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const bool yMajor = dy > dx;
  const int64_t major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
  const int64_t bias = x1 > x0 ? 1 : 0;
  std::vector<Pixel> out;
  for (int64_t k = 0; k < major; ++k) {
    const int64_t m = (2 * k * minor + major - bias) / (2 * major);
    out.emplace_back(static_cast<int>(yMajor ? x0 + sx * m : x0 + sx * k),
                     static_cast<int>(yMajor ? y0 + sy * k : y0 + sy * m));
  }
  return out;
}

// A screen segment as it appears: cut to the screen area, drawn by the engine, and only where
// the clip [cl, cr) x [ct, cb) lets it.
inline std::vector<Pixel> screenSegment(int x0, int y0, int x1, int y1, int w, int h, int cl,
                                        int ct, int cr, int cb) {
  Segment s{x0, y0, x1, y1};
  std::vector<Pixel> out;
  if (!clipToScreenArea(s, w, h)) return out;
  for (const Pixel& p : engineLine(s.x0, s.y0, s.x1, s.y1))
    if (p.first >= cl && p.first < cr && p.second >= ct && p.second < cb) out.push_back(p);
  return out;
}

// ---- alternate-fill polygons ----

// Spans [x0, x1) of each row: an edge from its upper end (xa, ya) to (xb, yb) covers rows
// ya .. yb - 1 and crosses row ya + k at xa +- floor((2k|dx| + dy) / 2dy); the crossings of a
// row pair up from the left.
struct Span {
  int y, x0, x1;
};
inline std::vector<Span> polygonSpans(const std::vector<Pixel>& points) {
  std::vector<Span> out;
  const size_t n = points.size();
  if (n < 3) return out;
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (const Pixel& p : points) {
    top = std::min<int64_t>(top, p.second);
    bottom = std::max<int64_t>(bottom, p.second);
  }
  for (int64_t y = top; y < bottom; ++y) {
    std::vector<int64_t> xs;
    for (size_t i = 0; i < n; ++i) {
      Pixel a = points[i], b = points[(i + 1) % n];
      if (a.second == b.second) continue;
      if (a.second > b.second) std::swap(a, b);
      if (y < a.second || y >= b.second) continue;
      const int64_t k = y - a.second, ddy = b.second - a.second, ddx = b.first - a.first;
      const int64_t along = (2 * k * std::llabs(ddx) + ddy) / (2 * ddy);
      xs.push_back(ddx >= 0 ? a.first + along : a.first - along);
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      if (xs[i + 1] > xs[i])
        out.push_back({static_cast<int>(y), static_cast<int>(xs[i]), static_cast<int>(xs[i + 1])});
  }
  return out;
}

// ---- fills ----

// The colour a scanline or a filled shape gives one pixel: the pattern column is x mod 8 and
// the row y mod 8; `write` false leaves the pixel as it is.
struct PixelSource {
  uint16_t value = 0;
  bool write = true;
};

// A two-colour pattern row: bit 7 - (x mod 8) chooses `one` (set) or `zero`; transparent
// leaves the pixels of 0 bits alone.
inline PixelSource twoColor(uint8_t row, int x, uint16_t one, uint16_t zero, bool transparent) {
  const bool bit = (row >> (7 - (x & 7))) & 1;
  return {bit ? one : zero, bit || !transparent};
}

}  // namespace orvane::reference
