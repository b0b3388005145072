#include "driver/color/color_dither.h"

#include <utility>

#include "driver/color/brush_tables.h"
#include "driver/color/color_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

struct Region {
  int origin[3];  // (max, mid, min) on the 0-64 scale
  int matrix[3][3];
  uint8_t corner[4];  // corner codes of the origin and of weights 0, 1, 2
};

constexpr Region kRegions[4] = {
    {{32, 32, 0}, {{-2, 0, 0}, {2, -2, 0}, {0, 0, 2}}, {2, 0, 1, 3}},
    {{32, 32, 0}, {{-2, -2, 0}, {2, 0, 0}, {0, 0, 2}}, {2, 1, 4, 3}},
    {{32, 32, 0}, {{1, -1, 0}, {1, 1, 0}, {0, 0, 2}}, {2, 4, 5, 3}},
    {{64, 0, 0}, {{-2, 0, 0}, {0, 1, -1}, {1, 0, 1}}, {4, 3, 5, 6}},
};

// Corner code -> colour bits in sorted order: bit 0 the largest channel, bit 1 the middle,
// bit 2 the smallest, bit 3 intensity.
constexpr uint8_t kCornerBits[7] = {0x00, 0x01, 0x03, 0x08, 0x09, 0x0B, 0x0F};

// Where each 16-colour code comes in the pixels' order (code 7 never occurs).
constexpr uint8_t kOrderKey[16] = {0, 2, 3, 6, 1, 4, 5, 0xFF, 8, 10, 11, 14, 9, 12, 13, 15};

int scaled(int c) {
  return ((c >> 1) + (c & 1)) >> 1;
}

uint8_t swapBits(uint8_t v, int a, int b) {
  const int x = ((v >> a) ^ (v >> b)) & 1;
  return static_cast<uint8_t>(v ^ (x << a | x << b));
}

}  // namespace

int ColorDitherEntries(uint8_t red, uint8_t green, uint8_t blue, DitherEntry entries[4]) {
  // Sort into (max, mid, min), slot i starting as channel i, and remember the exchanges.
  int v[3] = {red, green, blue};
  bool swapped[3] = {false, false, false};
  if (v[0] < v[2]) std::swap(v[0], v[2]), swapped[0] = true;
  if (v[1] < v[2]) std::swap(v[1], v[2]), swapped[1] = true;
  if (v[0] < v[1]) std::swap(v[0], v[1]), swapped[2] = true;

  const int region = v[0] <= 128 ? 0 : v[0] + v[1] <= 256 ? 1 : v[0] + v[2] <= 256 ? 2 : 3;
  const Region& g = kRegions[region];
  int offset[3];
  for (int i = 0; i < 3; ++i) offset[i] = scaled(v[i]) - g.origin[i];
  int weight[4];
  weight[0] = 64;
  for (int i = 0; i < 3; ++i) {
    weight[i + 1] =
        g.matrix[i][0] * offset[0] + g.matrix[i][1] * offset[1] + g.matrix[i][2] * offset[2];
    weight[0] -= weight[i + 1];
  }

  int n = 0;
  for (int k = 0; k < 4; ++k) {
    if (weight[k] == 0) continue;
    uint8_t bits = kCornerBits[g.corner[k]];
    // Back from sorted slots to red, green, blue: the exchanges undone last to first.
    if (swapped[2]) bits = swapBits(bits, 0, 1);
    if (swapped[1]) bits = swapBits(bits, 1, 2);
    if (swapped[0]) bits = swapBits(bits, 0, 2);
    entries[n++] = {bits, weight[k]};
  }
  for (int i = 0; i < n; ++i) {
    int least = i;
    for (int j = i + 1; j < n; ++j)
      if (kOrderKey[entries[j].code] < kOrderKey[entries[least].code]) least = j;
    std::swap(entries[i], entries[least]);
  }
  return n;
}

void ColorDither(const DataSegment& ds, uint8_t red, uint8_t green, uint8_t blue,
                 uint8_t cells[64]) {
  DitherEntry entries[4];
  const int n = ColorDitherEntries(red, green, blue, entries);
  uint8_t index[4];
  for (int i = 0; i < n; ++i) {
    const int code = entries[i].code;
    // Twenty reserved colours keep four more between the dark and the bright ones.
    const int entry = ds.core.reservedColorCount == 16 || code < 8 ? code : code + 4;
    index[i] = ds.color.reservedDacIndex[entry];
  }
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      int i = 0;
      for (int sum = entries[0].weight; sum <= kBayer8[r][c] && i + 1 < n;
           sum += entries[++i].weight) {
      }
      cells[r * 8 + c] = index[i];
    }
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
