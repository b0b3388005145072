#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Independent models of GDI's rules for metafile playback, written from the documented
// behaviour: MulDiv's rounding, and the pixels of an ellipse tested one by one.
namespace orvane::reference {

// MulDiv: a * b / c rounded to nearest, halves away from zero, computed in floating point.
inline int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
  const long double q = static_cast<long double>(a) * b / c;
  return static_cast<int64_t>(q < 0 ? -std::floor(-q + 0.5L) : std::floor(q + 0.5L));
}

// Whether pixel (x, y) belongs to the ellipse in the box l, t, r, b (right and bottom
// excluded): its centre lies inside the ellipse touching the box's outer edges.
inline bool insideEllipse(int l, int t, int r, int b, int x, int y) {
  const double a = (r - l) / 2.0, bb = (b - t) / 2.0;
  const double dx = (x + 0.5 - (l + r) / 2.0) / a, dy = (y + 0.5 - (t + b) / 2.0) / bb;
  return dx * dx + dy * dy <= 1.0 + 1e-9;
}

// The squared distance from (x, y) to the segment a -> b: a wide pen covers the pixel centres
// nearer than half its width to some segment of its path.
inline double distanceToSegment2(double x, double y, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const double px = ax + t * dx - x, py = ay + t * dy - y;
  return px * px + py * py;
}

// A metafile written byte by byte: the placeable header, the standard header, records.
struct WmfWriter {
  std::vector<uint8_t> bytes;
  bool placeable = true;
  int16_t left = 0, top = 0, right = 100, bottom = 100;
  uint16_t inch = 96, objects = 8;
  std::vector<std::vector<uint16_t>> records;  // function first, then the parameter words

  void record(uint16_t function, std::vector<uint16_t> params) {
    params.insert(params.begin(), function);
    records.push_back(std::move(params));
  }
  std::vector<uint8_t> build() const {
    std::vector<uint8_t> out;
    auto w16 = [&out](uint16_t v) {
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto w32 = [&w16](uint32_t v) {
      w16(static_cast<uint16_t>(v));
      w16(static_cast<uint16_t>(v >> 16));
    };
    if (placeable) {
      w32(0x9AC6CDD7);
      w16(0);
      for (int16_t v : {left, top, right, bottom}) w16(static_cast<uint16_t>(v));
      w16(inch);
      w32(0);
      uint16_t sum = 0;
      for (size_t i = 0; i < 20; i += 2) sum ^= static_cast<uint16_t>(out[i] | out[i + 1] << 8);
      w16(sum);
    }
    uint32_t words = 9 + 3;
    uint32_t largest = 3;
    for (const auto& r : records) {
      words += static_cast<uint32_t>(r.size() + 2);
      largest = std::max<uint32_t>(largest, static_cast<uint32_t>(r.size() + 2));
    }
    w16(1);
    w16(9);
    w16(0x0300);
    w32(words);
    w16(objects);
    w32(largest);
    w16(0);
    for (const auto& r : records) {
      w32(static_cast<uint32_t>(r.size() + 2));
      for (uint16_t v : r) w16(v);
    }
    w32(3);
    w16(0);
    return out;
  }
};

}  // namespace orvane::reference
