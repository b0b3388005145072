#pragma once

#include <cstdlib>
#include <set>
#include <utility>

namespace orvane::board::testkit {

using PixelSet = std::set<std::pair<int, int>>;

// The Bresenham line from (x0, y0) to (x1, y1) by its closed form: after k steps along the
// major axis the minor axis has moved round(k * minor / major), with ties rounded towards the
// start when `tiesTowardStart` (the error term one lower) and away from it otherwise.
// `lastPixel` keeps the end point.
inline PixelSet referenceLine(int x0, int y0, int x1, int y1, bool tiesTowardStart,
                              bool lastPixel) {
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
  const bool yMajor = dy > dx;
  const int major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
  PixelSet out;
  const int last = lastPixel ? major : major - 1;
  for (int k = 0; k <= last; ++k) {
    // floor((2*k*minor + major - bias) / (2*major)) is k*minor/major rounded to nearest.
    const int bias = tiesTowardStart ? 1 : 0;
    const int m = major == 0 ? 0 : (2 * k * minor + major - bias) / (2 * major);
    const int px = yMajor ? x0 + sx * m : x0 + sx * k;
    const int py = yMajor ? y0 + sy * k : y0 + sy * m;
    out.insert({px, py});
  }
  return out;
}

}  // namespace orvane::board::testkit
