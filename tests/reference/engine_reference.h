#pragma once

#include <cstdint>
#include <vector>

#include "tests/reference/mix_reference.h"

namespace orvane::reference {

// A plain model of the engine's rectangle fills and block copies, one pixel at a time in the
// order the hardware walks them, over the top rows of the 2048-column coordinate space.
struct EngineModel {
  static constexpr int kColumns = 2048;
  int gridWidth = 1024;  // columns that exist; the others read 0 and are never written
  int rows = 16;
  int bits = 8;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kColumns) * 16);

  uint8_t get(int x, int y) const {
    if (x >= gridWidth || y >= rows) return 0;
    return pixels[static_cast<size_t>(y) * kColumns + static_cast<size_t>(x)];
  }
  void set(int x, int y, uint8_t v) {
    if (x < gridWidth && y < rows) pixels[static_cast<size_t>(y) * kColumns + x] = v;
  }
};

// One fill or copy command with the registers it reads.
struct RectCommand {
  bool copy = false;
  int sx = 0, sy = 0;  // source corner (copies)
  int dx = 0, dy = 0;  // destination corner (the current position of a fill)
  int width = 1, height = 1;
  bool xPositive = true, yPositive = true;
  uint16_t foregroundMix = 0x27, backgroundMix = 0x07;  // colour source in bits 6-5
  uint8_t foregroundColor = 0, backgroundColor = 0;
  uint8_t writeMask = 0xFF, readMask = 0xFF;
  bool memorySelects = false;  // pixel control C0h: the read-mask bit picks the mix
  int clipLeft = 0, clipTop = 0, clipRight = 2047, clipBottom = 2047;
};

inline void runRect(EngineModel& m, const RectCommand& c) {
  const uint8_t pixelMask = static_cast<uint8_t>((1u << m.bits) - 1);
  const int xs = c.xPositive ? 1 : -1, ys = c.yPositive ? 1 : -1;
  for (int r = 0; r < c.height; ++r) {
    const int dy = (c.dy + r * ys) & 2047, sy = (c.sy + r * ys) & 2047;
    for (int i = 0; i < c.width; ++i) {
      const int dx = (c.dx + i * xs) & 2047, sx = (c.sx + i * xs) & 2047;
      if (dx < c.clipLeft || dx > c.clipRight || dy < c.clipTop || dy > c.clipBottom) continue;
      if (dx >= m.gridWidth || dy >= m.rows) continue;
      const uint8_t d = m.get(dx, dy);
      const uint8_t source = c.copy ? m.get(sx, sy) : d;
      const bool foreground = !c.memorySelects || (source & c.readMask) != 0;
      const uint16_t mix = foreground ? c.foregroundMix : c.backgroundMix;
      uint8_t s = source;
      switch ((mix >> 5) & 3) {
        case 0: s = c.backgroundColor; break;
        case 1: s = c.foregroundColor; break;
        case 2: s = 0; break;  // no host data outside a host transfer
        default: break;
      }
      s &= pixelMask;
      const uint8_t result = referenceMix(mix & 15, s, d, m.bits);
      const uint8_t wm = c.writeMask & pixelMask;
      m.set(dx, dy, static_cast<uint8_t>((d & ~wm) | (result & wm)));
    }
  }
}

}  // namespace orvane::reference
