#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvane::board {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// What the monitor shows: 24-bit RGB, row after row without padding.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;

  Rgb at(int x, int y) const {
    const uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  void set(int x, int y, Rgb c) {
    uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
};

}  // namespace orvane::board
