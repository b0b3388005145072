#pragma once

// Reference colour arithmetic for the tests, written from the product's description of its
// colour model and brushes, independently of the driver's code.

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <vector>

namespace orvane::reference {

struct SystemColor {
  uint8_t r, g, b;
  bool light;
};

// The twenty reserved colours in table order.
inline constexpr std::array<SystemColor, 20> kSystemColors = {{
    {0x00, 0x00, 0x00, false}, {0x80, 0x00, 0x00, false}, {0x00, 0x80, 0x00, false},
    {0x80, 0x80, 0x00, false}, {0x00, 0x00, 0x80, false}, {0x80, 0x00, 0x80, false},
    {0x00, 0x80, 0x80, false}, {0xC0, 0xC0, 0xC0, true},  {0xC0, 0xDC, 0xC0, true},
    {0xA4, 0xC8, 0xF0, true},  {0xFF, 0xFB, 0xF0, true},  {0xA0, 0xA0, 0xA4, true},
    {0x80, 0x80, 0x80, false}, {0xFF, 0x00, 0x00, false}, {0x00, 0xFF, 0x00, true},
    {0xFF, 0xFF, 0x00, true},  {0x00, 0x00, 0xFF, false}, {0xFF, 0x00, 0xFF, true},
    {0x00, 0xFF, 0xFF, true},  {0xFF, 0xFF, 0xFF, true},
}};

// The colours a device of `bpp` bits per pixel reserves, with the DAC index of each.
struct Reserved {
  SystemColor color;
  uint8_t dacIndex;
};
inline std::vector<Reserved> reservedColors(int bpp) {
  std::vector<Reserved> v;
  for (int i = 0; i < 20; ++i) {
    if (bpp == 8) {
      v.push_back({kSystemColors[i], static_cast<uint8_t>(i < 10 ? i : 236 + i)});
    } else if (i < 8 || i >= 12) {
      // Sixteen colours drop entries 8-11 and sit at DAC indices 0-15.
      v.push_back({kSystemColors[i], static_cast<uint8_t>(v.size())});
    }
  }
  return v;
}

// The nearest reserved colour by squared distance; of equally near ones, the later in the
// table.
inline int nearest(const std::vector<Reserved>& table, int r, int g, int b) {
  int best = 0;
  long bestD = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    const auto& c = table[i].color;
    const long d = static_cast<long>(c.r - r) * (c.r - r) + static_cast<long>(c.g - g) * (c.g - g) +
                   static_cast<long>(c.b - b) * (c.b - b);
    if (bestD < 0 || d <= bestD) {
      bestD = d;
      best = static_cast<int>(i);
    }
  }
  return best;
}

inline uint32_t rgb(const SystemColor& c) {
  return c.r | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
}

// The physical colour's first two bytes for a logical colour: index (with the light flag in
// bit 4 at 4 bits per pixel) and the monochrome bit.
struct Physical {
  uint8_t index, mono;
  uint32_t shown;  // the reserved colour's RGB
};
inline Physical physicalOf(int bpp, int r, int g, int b) {
  const auto table = reservedColors(bpp);
  const Reserved& e = table[nearest(table, r, g, b)];
  uint8_t index = e.dacIndex;
  if (bpp == 4 && e.color.light) index |= 0x10;
  return {index, static_cast<uint8_t>(e.color.light), rgb(e.color)};
}

// Intensity level 0-64 of a colour for the monochrome view.
inline int intensityLevel(int r, int g, int b) {
  const int i = (2 * r + 5 * g + b + 4) / 8;
  return ((i >> 1) + (i & 1)) >> 1;
}

// The order-8 ordered-dither matrix, built by the usual doubling from order 2.
inline std::array<std::array<int, 8>, 8> bayer8() {
  std::array<std::array<int, 8>, 8> m{};
  m[0][0] = 0;
  for (int n = 1; n < 8; n *= 2) {
    const int add[2][2] = {{0, 2}, {3, 1}};
    for (int y = n - 1; y >= 0; --y)
      for (int x = n - 1; x >= 0; --x) {
        const int v = m[y][x];
        for (int qy = 0; qy < 2; ++qy)
          for (int qx = 0; qx < 2; ++qx) m[qy * n + y][qx * n + x] = 4 * v + add[qy][qx];
      }
  }
  return m;
}

// The colour dither as 16-colour codes (intensity 8, blue 4, green 2, red 1) per pixel.
struct DitherPart {
  int code, weight;
};
inline std::vector<DitherPart> ditherParts(int r, int g, int b) {
  const int value[3] = {r, g, b};
  std::array<int, 3> order = {0, 1, 2};  // channels from the largest value down
  std::stable_sort(order.begin(), order.end(), [&](int a, int c) { return value[a] > value[c]; });
  const int max = value[order[0]], mid = value[order[1]], min = value[order[2]];
  const int region = max <= 128 ? 0 : max + mid <= 256 ? 1 : max + min <= 256 ? 2 : 3;
  struct Region {
    int o[3];
    int m[3][3];
    int corner[4];
  };
  static constexpr Region kRegions[4] = {
      {{32, 32, 0}, {{-2, 0, 0}, {2, -2, 0}, {0, 0, 2}}, {2, 0, 1, 3}},
      {{32, 32, 0}, {{-2, -2, 0}, {2, 0, 0}, {0, 0, 2}}, {2, 1, 4, 3}},
      {{32, 32, 0}, {{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}, {2, 4, 5, 3}},
      {{64, 0, 0}, {{-2, 0, 0}, {0, 1, -1}, {1, 0, 1}}, {4, 3, 5, 6}},
  };
  static constexpr int kCornerBits[7] = {0x00, 0x01, 0x03, 0x08, 0x09, 0x0B, 0x0F};
  static constexpr int kKey[16] = {0, 2, 3, 6, 1, 4, 5, -1, 8, 10, 11, 14, 9, 12, 13, 15};
  const Region& g0 = kRegions[region];
  auto scale = [](int c) { return ((c >> 1) + (c & 1)) >> 1; };
  const int v[3] = {scale(max) - g0.o[0], scale(mid) - g0.o[1], scale(min) - g0.o[2]};
  int w[4];
  for (int i = 0; i < 3; ++i) w[i + 1] = g0.m[i][0] * v[0] + g0.m[i][1] * v[1] + g0.m[i][2] * v[2];
  w[0] = 64 - w[1] - w[2] - w[3];
  std::vector<DitherPart> parts;
  for (int k = 0; k < 4; ++k) {
    if (w[k] == 0) continue;
    const int bits = kCornerBits[g0.corner[k]];
    int code = bits & 8;
    for (int s = 0; s < 3; ++s)
      if (bits & (1 << s)) code |= 1 << order[s];  // sorted slot s is channel order[s]
    parts.push_back({code, w[k]});
  }
  std::sort(parts.begin(), parts.end(),
            [](const DitherPart& a, const DitherPart& c) { return kKey[a.code] < kKey[c.code]; });
  return parts;
}

inline std::array<int, 64> ditherCodes(int r, int g, int b) {
  const auto parts = ditherParts(r, g, b);
  const auto m = bayer8();
  std::array<int, 64> codes{};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      int sum = 0;
      for (const auto& p : parts) {
        sum += p.weight;
        if (sum > m[y][x]) {
          codes[y * 8 + x] = p.code;
          break;
        }
      }
    }
  return codes;
}

// The device index of a 16-colour code: its reserved colour's DAC index.
inline uint8_t codeIndex(int bpp, int code) {
  if (bpp == 4) return static_cast<uint8_t>(code);
  const int entry = code < 8 ? code : code + 4;
  return static_cast<uint8_t>(entry < 10 ? entry : 236 + entry);
}

// Rotates an 8 x 8 cell so that its (0, 0) falls on pixels congruent to (x, y).
template <typename T>
std::array<T, 64> rotated(const std::array<T, 64>& cell, int x, int y) {
  std::array<T, 64> out{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) out[((r + y) & 7) * 8 + ((c + x) & 7)] = cell[r * 8 + c];
  return out;
}

// Monochrome rows <-> cells of 0/1.
inline std::array<int, 64> cellsOfRows(const uint8_t* rows) {
  std::array<int, 64> cells{};
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) cells[r * 8 + c] = (rows[r] >> (7 - c)) & 1;
  return cells;
}

// The 32768-colour build: a logical colour's 5-5-5 pixel value and its light flag.
inline int fiveBits(int c) {
  return c < 4 ? 0 : c < 8 ? 1 : c / 8;
}
inline uint16_t pixel15(int r, int g, int b) {
  if (r == 0 && g == 0 && b == 0) return 0;
  if (r == 255 && g == 255 && b == 255) return 0x7FFF;
  return static_cast<uint16_t>(fiveBits(r) * 1024 + fiveBits(g) * 32 + fiveBits(b));
}
inline bool light15(uint16_t v) {
  return (v & 31) + ((v >> 5) & 31) + ((v >> 10) & 31) >= 46;
}

}  // namespace orvane::reference
