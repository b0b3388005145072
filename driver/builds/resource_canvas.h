#pragma once

// A small constexpr drawing surface for the images the module carries. The pictures are drawn
// here, at compile time, from ASCII art and simple shapes.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace orvane::driver::art {

// Pixel values: colour indices 0-15, plus the two non-colours of icons and cursors.
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kDarkRed = 1;
inline constexpr uint8_t kDarkGreen = 2;
inline constexpr uint8_t kDarkYellow = 3;
inline constexpr uint8_t kDarkBlue = 4;
inline constexpr uint8_t kDarkMagenta = 5;
inline constexpr uint8_t kDarkCyan = 6;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kDarkGrey = 8;
inline constexpr uint8_t kRed = 9;
inline constexpr uint8_t kGreen = 10;
inline constexpr uint8_t kYellow = 11;
inline constexpr uint8_t kBlue = 12;
inline constexpr uint8_t kMagenta = 13;
inline constexpr uint8_t kCyan = 14;
inline constexpr uint8_t kWhite = 15;
inline constexpr uint8_t kClear = 16;   // the screen shows through
inline constexpr uint8_t kInvert = 17;  // the screen is inverted

// In a monochrome picture 0 is black and 1 white.
inline constexpr uint8_t kMonoBlack = 0;
inline constexpr uint8_t kMonoWhite = 1;

// The sixteen colours as 0xRRGGBB, in the order of the driver's 4 bpp palette.
inline constexpr uint32_t kSixteenColors[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr int absolute(int v) {
  return v < 0 ? -v : v;
}

// Geometry on doubled coordinates, so that pixel centres (2x + 1, 2y + 1) and the centre of an
// even-sized icon are whole numbers.
constexpr int sq(int v) {
  return v * v;
}
constexpr bool inDisc(int x, int y, int cx2, int cy2, int r2) {
  return sq(2 * x + 1 - cx2) + sq(2 * y + 1 - cy2) <= sq(r2);
}
// The side of the directed edge a -> b a point lies on (both ends in doubled coordinates).
constexpr long side(int ax, int ay, int bx, int by, int px, int py) {
  return static_cast<long>(bx - ax) * (py - ay) - static_cast<long>(by - ay) * (px - ax);
}
// Vertices in pixel coordinates, clockwise on the screen.
constexpr bool inTriangle(int x, int y, int ax, int ay, int bx, int by, int cx, int cy) {
  const int px = 2 * x + 1, py = 2 * y + 1;
  ax *= 2, ay *= 2, bx *= 2, by *= 2, cx *= 2, cy *= 2;
  return side(ax, ay, bx, by, px, py) >= 0 && side(bx, by, cx, cy, px, py) >= 0 &&
         side(cx, cy, ax, ay, px, py) >= 0;
}

struct Canvas {
  static constexpr int kMaxSide = 64;

  int width = 0;
  int height = 0;
  std::array<uint8_t, kMaxSide * kMaxSide> pixels{};

  constexpr Canvas(int w, int h, uint8_t background) : width(w), height(h) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) throw "canvas size out of range";
    fill(background);
  }

  constexpr bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  constexpr uint8_t at(int x, int y) const { return pixels[y * kMaxSide + x]; }
  // Drawing off the canvas is clipped.
  constexpr void set(int x, int y, uint8_t v) {
    if (inside(x, y)) pixels[y * kMaxSide + x] = v;
  }

  constexpr void fill(uint8_t v) { rect(0, 0, width - 1, height - 1, v); }
  // Inclusive corners.
  constexpr void rect(int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) set(x, y, v);
  }
  constexpr void frame(int x0, int y0, int x1, int y1, uint8_t v, int thickness = 1) {
    for (int t = 0; t < thickness; ++t) {
      rect(x0 + t, y0 + t, x1 - t, y0 + t, v);
      rect(x0 + t, y1 - t, x1 - t, y1 - t, v);
      rect(x0 + t, y0 + t, x0 + t, y1 - t, v);
      rect(x1 - t, y0 + t, x1 - t, y1 - t, v);
    }
  }
  // Bresenham, both ends drawn.
  constexpr void line(int x0, int y0, int x1, int y1, uint8_t v) {
    const int dx = absolute(x1 - x0), dy = -absolute(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
      set(x0, y0, v);
      if (x0 == x1 && y0 == y1) return;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x0 += sx;
      if (e2 <= dx) err += dx, y0 += sy;
    }
  }
  // Every pixel for which inShape(x, y) holds.
  template <class Shape>
  constexpr void paint(Shape inShape, uint8_t v) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (inShape(x, y)) set(x, y, v);
  }
  // A shape with a one-pixel edge: its pixels next to (4-neighbour) a pixel outside it take
  // `edge`, the others `body`.
  template <class Shape>
  constexpr void outlined(Shape inShape, uint8_t body, uint8_t edge) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (!inShape(x, y)) continue;
        const bool rim =
            !inShape(x - 1, y) || !inShape(x + 1, y) || !inShape(x, y - 1) || !inShape(x, y + 1);
        set(x, y, rim ? edge : body);
      }
  }
  // A solid triangle pointing `dir` ('U', 'D', 'L', 'R') with its tip at (tx, ty): n rows of
  // 1, 3, 5, ... pixels.
  constexpr void triangle(char dir, int tx, int ty, int n, uint8_t v) {
    for (int k = 0; k < n; ++k)
      for (int s = -k; s <= k; ++s) switch (dir) {
          case 'U': set(tx + s, ty + k, v); break;
          case 'D': set(tx + s, ty - k, v); break;
          case 'L': set(tx + k, ty + s, v); break;
          case 'R': set(tx - k, ty + s, v); break;
          default: throw "unknown direction";
        }
  }
  // ASCII art at (x0, y0); `ink` maps a character to a pixel value, kKeep leaves the pixel.
  static constexpr int kKeep = -1;
  template <class Ink>
  constexpr void draw(int x0, int y0, std::initializer_list<std::string_view> rows, Ink ink) {
    int y = y0;
    for (std::string_view row : rows) {
      for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        const int v = ink(row[i]);
        if (v == kKeep) continue;
        if (!inside(x0 + i, y)) throw "art outside the canvas";
        set(x0 + i, y, static_cast<uint8_t>(v));
      }
      ++y;
    }
  }
};

// Ink for glyphs: 'o' is drawn in `v`, anything else left alone.
struct GlyphInk {
  uint8_t v;
  constexpr int operator()(char c) const { return c == 'o' ? v : Canvas::kKeep; }
};

}  // namespace orvane::driver::art
