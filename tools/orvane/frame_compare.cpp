/*
 * Compares two frames pixel by pixel and cuts pieces out of them. Measuring and painting both walk
 * the larger of the two sizes with the same test, that a pixel agrees only when it lies in both
 * frames with the same colour, so the pixels painted red are the ones counted. Rows are packed at
 * three bytes a pixel without padding, which the byte offsets rely on.
 */
#include "tools/orvane/frame_compare.h"

#include <algorithm>
#include <cstring>

namespace orvane::tools {

namespace {

// Checks the upper bounds only, since the callers count x and y up from 0.
bool inside(const board::Frame& f, int x, int y) {
  return x < f.width && y < f.height;
}

}  // namespace

FrameDifference differenceOf(const board::Frame& a, const board::Frame& b) {
  FrameDifference d;
  d.sameSize = a.width == b.width && a.height == b.height;
  const int w = std::max(a.width, b.width), h = std::max(a.height, b.height);
  // The box starts inside out, with left and top at the far edges, so that the first differing
  // pixel pulls them in.
  d.left = w;
  d.top = h;
  for (int y = 0; y < h; ++y) {
    int first = -1, last = -1;
    // One offset finds row y in both frames only when their widths agree, so other sizes go pixel
    // by pixel.
    if (d.sameSize) {
      // Row by row first: most rows of two renders are equal.
      const size_t at = static_cast<size_t>(y) * w * 3;
      if (std::memcmp(a.bytes.data() + at, b.bytes.data() + at, static_cast<size_t>(w) * 3) == 0)
        continue;
    }
    for (int x = 0; x < w; ++x) {
      const bool ina = inside(a, x, y), inb = inside(b, x, y);
      if (ina && inb && a.at(x, y) == b.at(x, y)) continue;
      if (first < 0) first = x;
      last = x;
      ++d.pixels;
    }
    if (first < 0) continue;
    // If only x 3 and 7 of row 2 differ, the box becomes left 3, right 8, top 2, bottom 3.
    d.left = std::min(d.left, first);
    d.right = std::max(d.right, last + 1);
    d.top = std::min(d.top, y);
    d.bottom = y + 1;
  }
  // Equal frames would otherwise keep the far edges here; the empty box is all zeros.
  if (d.pixels == 0) d.left = d.top = 0;
  return d;
}

board::Frame markDifferences(const board::Frame& a, const board::Frame& b) {
  board::Frame out;
  out.width = std::max(a.width, b.width);
  out.height = std::max(a.height, b.height);
  out.bytes.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const bool ina = inside(a, x, y), inb = inside(b, x, y);
      if (ina && inb && a.at(x, y) == b.at(x, y)) {
        const board::Rgb c = a.at(x, y);
        // Dimmed components reach 85 at most, so no dimmed pixel can look like the red mark.
        out.set(x, y, {static_cast<uint8_t>(c.r / 3), static_cast<uint8_t>(c.g / 3),
                       static_cast<uint8_t>(c.b / 3)});
      } else {
        out.set(x, y, {255, 0, 0});
      }
    }
  return out;
}

board::Frame crop(const board::Frame& f, int left, int top, int right, int bottom) {
  // Each far edge is clamped against the near edge already cut, so a reversed or outside range
  // gives a size of 0, never a negative one.
  left = std::clamp(left, 0, f.width);
  right = std::clamp(right, left, f.width);
  top = std::clamp(top, 0, f.height);
  bottom = std::clamp(bottom, top, f.height);
  board::Frame out;
  out.width = right - left;
  out.height = bottom - top;
  out.bytes.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.bytes.data() + static_cast<size_t>(y) * out.width * 3,
                f.bytes.data() + (static_cast<size_t>(top + y) * f.width + left) * 3,
                static_cast<size_t>(out.width) * 3);
  return out;
}

}  // namespace orvane::tools
