#include "platform/board/scan_out.h"

#include <algorithm>
#include <array>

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

// Cursor bits for pattern unit (u, v): AND and XOR planes.
struct CursorBits {
  bool andBit, xorBit;
};

CursorBits cursorBitsIndexed(const VideoMemory& vram, uint32_t base, int u, int v) {
  // 256 pairs of (AND word, XOR word) in memory order, four pairs per pattern row.
  const uint32_t pair = base + static_cast<uint32_t>(v * 4 + u / 16) * 4;
  const int byteInWord = (u % 16) / 8;
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (u % 8));
  return {(memoryByte(vram, pair + byteInWord) & mask) != 0,
          (memoryByte(vram, pair + 2 + byteInWord) & mask) != 0};
}

CursorBits cursorBitsPlanar(const VideoMemory& vram, uint32_t base, int u, int v) {
  const uint32_t offset = static_cast<uint32_t>(v * 8 + u / 8);
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (u % 8));
  return {(memoryByte(vram, base + offset) & mask) != 0,
          (memoryByte(vram, base + kCursorXorOffset + offset) & mask) != 0};
}

void renderIndexed(const ScanOutSource& src, Frame& f) {
  const VideoMemory& vram = src.vram;
  std::array<Rgb, 256> lut;
  for (int i = 0; i < 256; ++i) lut[i] = dacColor(src.dac, static_cast<uint8_t>(i));
  // Row by row straight from memory; pixels off the grid show as index 0.
  const int onGrid = std::min(f.width, vram.width());
  const bool eight = vram.bitsPerPixel() == 8;
  for (int y = 0; y < f.height; ++y) {
    uint8_t* out = &f.bytes[static_cast<size_t>(y) * f.width * 3];
    int x = 0;
    if (y < vram.height()) {
      const uint8_t* row = vram.row(y);
      for (; x < onGrid; ++x, out += 3) {
        const Rgb& c = lut[eight ? row[x] : (row[x >> 1] >> ((~x & 1) * 4)) & 0x0F];
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
    }
    for (; x < f.width; ++x, out += 3) {
      out[0] = lut[0].r;
      out[1] = lut[0].g;
      out[2] = lut[0].b;
    }
  }

  const Crtc& crtc = src.crtc;
  if (!crtc.cursorEnabled()) return;
  const int ox = crtc.cursorX(), oy = crtc.cursorY();
  const int hideX = crtc.cursorOffsetX(), hideY = crtc.cursorOffsetY();
  const uint8_t invertMask = vram.pixelMask();  // pixel bits of the mode
  for (int v = hideY; v < kCursorSize; ++v)
    for (int u = hideX; u < kCursorSize; ++u) {
      const int sx = ox + u - hideX, sy = oy + v - hideY;
      if (sx >= f.width || sy >= f.height) continue;
      const CursorBits bits = cursorBitsIndexed(vram, crtc.cursorAddress(), u, v);
      if (bits.andBit && !bits.xorBit) continue;
      // Only the mode's pixel bits reach the DAC, the cursor colours' as well.
      uint8_t index;
      if (!bits.andBit)
        index = (bits.xorBit ? crtc.cursorForeground() : crtc.cursorBackground()) & invertMask;
      else
        index = static_cast<uint8_t>(vram.pixel(sx, sy) ^ invertMask);
      f.set(sx, sy, lut[index]);
    }
}

void renderDirect15(const ScanOutSource& src, Frame& f) {
  const VideoMemory& vram = src.vram;
  auto pixel = [&](int x, int y) {
    return static_cast<uint16_t>(vram.pixel(x, y) | (vram.pixel(x + 1024, y) << 8));
  };
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) f.set(x, y, color15(pixel(x, y)));

  const Crtc& crtc = src.crtc;
  if (!crtc.cursorEnabled()) return;
  // The cursor frame's 64 units are half-pixels, its X origin and offset too; a screen pixel
  // shows the unit over its left half.
  const int ox = crtc.cursorX(), oy = crtc.cursorY();
  const int hideX = crtc.cursorOffsetX(), hideY = crtc.cursorOffsetY();
  const auto colorOf = [](uint8_t c) { return static_cast<uint16_t>(((c << 8) | c) & 0x7FFF); };
  for (int sy = 0; sy < f.height; ++sy) {
    const int v = sy - oy + hideY;
    if (v < hideY || v >= kCursorSize) continue;
    for (int sx = 0; sx < f.width; ++sx) {
      const int u = 2 * sx - ox + hideX;
      if (u < hideX || u >= kCursorSize) continue;
      const CursorBits bits = cursorBitsPlanar(vram, crtc.cursorAddress(), u, v);
      if (bits.andBit && !bits.xorBit) continue;
      uint16_t value;
      if (!bits.andBit)
        value = colorOf(bits.xorBit ? crtc.cursorForeground() : crtc.cursorBackground());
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
