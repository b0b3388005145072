#include "platform/board/scan_out.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/board/text_font.h"

namespace orvane::board {

namespace {

constexpr int kCursorSize = 64;
constexpr uint32_t kCursorXorOffset = 1024;  // 32768-colour form: XOR plane after the AND plane
constexpr Rgb kTextInk{0xAA, 0xAA, 0xAA};

Rgb dacColor(const Dac& dac, uint8_t index) {
  const DacEntry& e = dac.entry(index & dac.pixelMask());
  return {expandComponent6(e.red), expandComponent6(e.green), expandComponent6(e.blue)};
}

Rgb color15(uint16_t v) {
  return {expandComponent5(static_cast<uint8_t>(v >> 10)),
          expandComponent5(static_cast<uint8_t>(v >> 5)),
          expandComponent5(static_cast<uint8_t>(v))};
}

uint8_t memoryByte(const VideoMemory& vram, uint32_t address) {
  return vram.bytes()[address % vram.size()];
}

Frame renderText(const TextConsole& console) {
  const int rows = console.rows();
  const int cellHeight = rows <= 25 ? 16 : 8;  // the 8x8 forms doubled on a 25-row screen
  Frame f;
  f.width = TextConsole::kColumns * 8;
  f.height = rows * cellHeight;
  f.bytes.assign(static_cast<size_t>(f.width) * f.height * 3, 0);
  const int repeat = cellHeight / 8;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < TextConsole::kColumns; ++col) {
      const uint8_t* glyph = glyphRows(console.at(row, col));
      for (int gy = 0; gy < cellHeight; ++gy) {
        const uint8_t bits = glyph[gy / repeat];
        for (int gx = 0; gx < 8; ++gx)
          if (bits & (0x80 >> gx)) f.set(col * 8 + gx, row * cellHeight + gy, kTextInk);
      }
    }
  return f;
}

// One row v of the cursor pattern: unit u is bit 63 - u of each plane.
struct CursorRow {
  uint64_t andBits = 0, xorBits = 0;
  bool andBit(int u) const { return (andBits >> (63 - u)) & 1; }
  bool xorBit(int u) const { return (xorBits >> (63 - u)) & 1; }
  bool transparent() const { return andBits == ~uint64_t{0} && xorBits == 0; }
};

// At 4 and 8 bits per pixel: 256 pairs of (AND word, XOR word) in memory order, four pairs per
// pattern row.
CursorRow cursorRowIndexed(const VideoMemory& vram, uint32_t base, int v) {
  CursorRow r;
  for (int w = 0; w < 4; ++w) {
    const uint32_t pair = base + static_cast<uint32_t>(v * 4 + w) * 4;
    r.andBits = r.andBits << 16 | memoryByte(vram, pair) << 8 | memoryByte(vram, pair + 1);
    r.xorBits = r.xorBits << 16 | memoryByte(vram, pair + 2) << 8 | memoryByte(vram, pair + 3);
  }
  return r;
}

// In the 32768-colour mode: the AND plane at the address, the XOR plane 1024 bytes further.
CursorRow cursorRowPlanar(const VideoMemory& vram, uint32_t base, int v) {
  CursorRow r;
  for (int b = 0; b < 8; ++b) {
    const uint32_t at = base + static_cast<uint32_t>(v * 8 + b);
    r.andBits = r.andBits << 8 | memoryByte(vram, at);
    r.xorBits = r.xorBits << 8 | memoryByte(vram, at + kCursorXorOffset);
  }
  return r;
}

void renderIndexed(const ScanOutSource& src, Frame& f) {
  const VideoMemory& vram = src.vram;
  std::array<Rgb, 256> lut;
  for (int i = 0; i < 256; ++i) lut[i] = dacColor(src.dac, static_cast<uint8_t>(i));
  // Each colour as four bytes, so a pixel goes out in one store; the next pixel overwrites the
  // fourth byte, and the row's last pixel goes byte by byte.
  std::array<uint32_t, 256> packed;
  for (int i = 0; i < 256; ++i)
    packed[i] = static_cast<uint32_t>(lut[i].r | lut[i].g << 8 | lut[i].b << 16);
  const bool onGrid = f.width <= vram.width() && f.height <= vram.height();
  for (int y = 0; y < f.height; ++y) {
    uint8_t* out = &f.bytes[static_cast<size_t>(y) * f.width * 3];
    if (!onGrid) {
      for (int x = 0; x < f.width; ++x) f.set(x, y, lut[vram.pixel(x, y)]);
      continue;
    }
    const uint8_t* row = vram.row(y);
    const int last = f.width - 1;
    if (vram.bitsPerPixel() == 8) {
      for (int x = 0; x < last; ++x, out += 3) std::memcpy(out, &packed[row[x]], 4);
    } else {
      for (int x = 0; x < last; ++x, out += 3)
        std::memcpy(out, &packed[(row[x >> 1] >> ((~x & 1) * 4)) & 0x0F], 4);
    }
    auto index = [&](int x) {
      return vram.bitsPerPixel() == 8
                 ? row[x]
                 : static_cast<uint8_t>((row[x >> 1] >> ((~x & 1) * 4)) & 0x0F);
    };
    if (last >= 0) f.set(last, y, lut[index(last)]);
  }

  const Crtc& crtc = src.crtc;
  if (!crtc.cursorEnabled()) return;
  const int ox = crtc.cursorX(), oy = crtc.cursorY();
  const int hideX = crtc.cursorOffsetX(), hideY = crtc.cursorOffsetY();
  const uint8_t invertMask = vram.pixelMask();  // pixel bits of the mode
  for (int v = hideY; v < kCursorSize; ++v) {
    const int sy = oy + v - hideY;
    if (sy >= f.height) break;
    const CursorRow row = cursorRowIndexed(vram, crtc.cursorAddress(), v);
    if (row.transparent()) continue;
    for (int u = hideX; u < kCursorSize; ++u) {
      const int sx = ox + u - hideX;
      if (sx >= f.width) break;
      const bool andBit = row.andBit(u), xorBit = row.xorBit(u);
      if (andBit && !xorBit) continue;
      // Only the mode's pixel bits reach the DAC, the cursor colours' as well.
      uint8_t index;
      if (!andBit)
        index = (xorBit ? crtc.cursorForeground() : crtc.cursorBackground()) & invertMask;
      else
        index = static_cast<uint8_t>(vram.pixel(sx, sy) ^ invertMask);
      f.set(sx, sy, lut[index]);
    }
  }
}

// Every 5-5-5 value as four bytes (red, green, blue, spare), so a pixel goes out in one store
// as in the indexed form.
const std::array<uint32_t, 32768>& packedColors15() {
  static const auto table = [] {
    std::array<uint32_t, 32768> t{};
    for (uint32_t v = 0; v < t.size(); ++v) {
      const Rgb c = color15(static_cast<uint16_t>(v));
      t[v] = static_cast<uint32_t>(c.r | c.g << 8 | c.b << 16);
    }
    return t;
  }();
  return table;
}

void renderDirect15(const ScanOutSource& src, Frame& f) {
  const VideoMemory& vram = src.vram;
  const std::array<uint32_t, 32768>& packed15 = packedColors15();
  auto pixel = [&](int x, int y) {
    return static_cast<uint16_t>(vram.pixel(x, y) | (vram.pixel(x + 1024, y) << 8));
  };
  const bool onGrid = f.width <= 1024 && vram.width() >= 2048 && f.height <= vram.height();
  for (int y = 0; y < f.height; ++y) {
    if (!onGrid) {
      for (int x = 0; x < f.width; ++x) f.set(x, y, color15(pixel(x, y)));
      continue;
    }
    const uint8_t* low = vram.row(y);
    const uint8_t* high = low + 1024;
    uint8_t* out = &f.bytes[static_cast<size_t>(y) * f.width * 3];
    const auto at = [&](int x) { return (low[x] | high[x] << 8) & 0x7FFF; };
    const int last = f.width - 1;
    for (int x = 0; x < last; ++x, out += 3) std::memcpy(out, &packed15[at(x)], 4);
    if (last >= 0) f.set(last, y, color15(static_cast<uint16_t>(at(last))));
  }

  const Crtc& crtc = src.crtc;
  if (!crtc.cursorEnabled()) return;
  // The cursor frame's 64 units are half-pixels, its X origin and offset too; a screen pixel
  // shows the unit over its left half.
  const int ox = crtc.cursorX(), oy = crtc.cursorY();
  const int hideX = crtc.cursorOffsetX(), hideY = crtc.cursorOffsetY();
  const auto colorOf = [](uint8_t c) { return static_cast<uint16_t>(((c << 8) | c) & 0x7FFF); };
  // Only the screen pixels whose unit lies inside the frame: u = 2 sx - ox + hideX in
  // [hideX, 64), v = sy - oy + hideY in [hideY, 64).
  const int firstX = std::max(0, (ox + 1) / 2);
  const int endX = std::min(f.width, (kCursorSize - hideX + ox + 1) / 2);
  const int firstY = std::max(0, oy);
  const int endY = std::min(f.height, oy + kCursorSize - hideY);
  for (int sy = firstY; sy < endY; ++sy) {
    const int v = sy - oy + hideY;
    const CursorRow row = cursorRowPlanar(vram, crtc.cursorAddress(), v);
    if (row.transparent()) continue;
    for (int sx = firstX; sx < endX; ++sx) {
      const int u = 2 * sx - ox + hideX;
      if (u < hideX || u >= kCursorSize) continue;
      const bool andBit = row.andBit(u), xorBit = row.xorBit(u);
      if (andBit && !xorBit) continue;
      uint16_t value;
      if (!andBit)
        value = colorOf(xorBit ? crtc.cursorForeground() : crtc.cursorBackground());
      else
        value = static_cast<uint16_t>(pixel(sx, sy) ^ 0x7FFF);
      f.set(sx, sy, color15(value));
    }
  }
}

}  // namespace

Frame renderFrame(const ScanOutSource& src) {
  if (src.mode.format == ScreenFormat::Text || !src.enhancedDisplay) return renderText(src.console);
  Frame f;
  f.width = src.mode.width;
  f.height = src.mode.height;
  f.bytes.assign(static_cast<size_t>(f.width) * f.height * 3, 0);
  if (src.mode.format == ScreenFormat::Direct15)
    renderDirect15(src, f);
  else
    renderIndexed(src, f);
  return f;
}

}  // namespace orvane::board
