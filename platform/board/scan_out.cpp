#include "platform/board/scan_out.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/board/text_font.h"

namespace orvane::board {

namespace {

constexpr int kCursorSize = 64;
constexpr uint32_t kCursorXorOffset = 1024;  // 32768-colour form: XOR plane after the AND plane
constexpr uint32_t kTextInk = 0xAAAAAA;

constexpr uint32_t word(Rgb c) {
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

uint32_t dacWord(const Dac& dac, uint8_t index) {
  const DacEntry& e = dac.entry(index & dac.pixelMask());
  return word({expandComponent6(e.red), expandComponent6(e.green), expandComponent6(e.blue)});
}

uint32_t word15(uint16_t v) {
  return word({expandComponent5(static_cast<uint8_t>(v >> 10)),
               expandComponent5(static_cast<uint8_t>(v >> 5)),
               expandComponent5(static_cast<uint8_t>(v))});
}

uint8_t memoryByte(const VideoMemory& vram, uint32_t address) {
  return vram.bytes()[address % vram.size()];
}

int textCellHeight(const TextConsole& console) {
  return console.rows() <= 25 ? 16 : 8;  // the 8x8 forms doubled on a 25-row screen
}

void textRow(const TextConsole& console, int y, uint32_t* out) {
  const int cellHeight = textCellHeight(console);
  const int row = y / cellHeight;
  const int gy = (y % cellHeight) / (cellHeight / 8);
  for (int col = 0; col < TextConsole::kColumns; ++col) {
    const uint8_t bits = glyphRows(console.at(row, col))[gy];
    for (int gx = 0; gx < 8; ++gx) *out++ = (bits & (0x80 >> gx)) ? kTextInk : 0;
  }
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

// The pattern row v the cursor shows on screen row y, or -1.
int cursorPatternRow(const Crtc& crtc, int y) {
  if (!crtc.cursorEnabled()) return -1;
  const int v = y - crtc.cursorY() + crtc.cursorOffsetY();
  return v >= crtc.cursorOffsetY() && v < kCursorSize ? v : -1;
}

void indexedRow(const ScanOutSource& src, const std::array<uint32_t, 256>& lut, int width, int y,
                uint32_t* out) {
  const VideoMemory& vram = src.vram;
  // Straight from memory; pixels off the grid show as index 0.
  const int onGrid = std::min(width, vram.width());
  int x = 0;
  if (y < vram.height()) {
    const uint8_t* row = vram.row(y);
    if (vram.bitsPerPixel() == 8) {
      // Four indices a load: the stores cannot change them, so the lookups overlap.
      for (; x + 4 <= onGrid; x += 4) {
        uint32_t v;
        std::memcpy(&v, row + x, sizeof v);
        out[x] = lut[v & 0xFF];
        out[x + 1] = lut[(v >> 8) & 0xFF];
        out[x + 2] = lut[(v >> 16) & 0xFF];
        out[x + 3] = lut[v >> 24];
      }
      for (; x < onGrid; ++x) out[x] = lut[row[x]];
    } else {
      for (; x + 1 < onGrid; x += 2) {
        out[x] = lut[row[x >> 1] >> 4];
        out[x + 1] = lut[row[x >> 1] & 0x0F];
      }
      if (x < onGrid) {
        out[x] = lut[row[x >> 1] >> 4];
        ++x;
      }
    }
  }
  std::fill(out + x, out + width, lut[0]);

  const Crtc& crtc = src.crtc;
  const int v = cursorPatternRow(crtc, y);
  if (v < 0) return;
  const int ox = crtc.cursorX(), hideX = crtc.cursorOffsetX();
  const uint8_t invertMask = vram.pixelMask();  // pixel bits of the mode
  for (int u = hideX; u < kCursorSize; ++u) {
    const int sx = ox + u - hideX;
    if (sx >= width) break;
    const CursorBits bits = cursorBitsIndexed(vram, crtc.cursorAddress(), u, v);
    if (bits.andBit && !bits.xorBit) continue;
    // Only the mode's pixel bits reach the DAC, the cursor colours' as well.
    uint8_t index;
    if (!bits.andBit)
      index = (bits.xorBit ? crtc.cursorForeground() : crtc.cursorBackground()) & invertMask;
    else
      index = static_cast<uint8_t>(vram.pixel(sx, y) ^ invertMask);
    out[sx] = lut[index];
  }
}

void direct15Row(const ScanOutSource& src, int width, int y, uint32_t* out) {
  const VideoMemory& vram = src.vram;
  auto pixel = [&](int x) {
    return static_cast<uint16_t>(vram.pixel(x, y) | (vram.pixel(x + 1024, y) << 8));
  };
  for (int x = 0; x < width; ++x) out[x] = word15(pixel(x));

  const Crtc& crtc = src.crtc;
  const int v = cursorPatternRow(crtc, y);
  if (v < 0) return;
  // The cursor frame's 64 units are half-pixels, its X origin and offset too; a screen pixel
  // shows the unit over its left half.
  const int ox = crtc.cursorX(), hideX = crtc.cursorOffsetX();
  const auto colorOf = [](uint8_t c) { return static_cast<uint16_t>(((c << 8) | c) & 0x7FFF); };
  for (int sx = (ox + 1) / 2; sx < width; ++sx) {
    const int u = 2 * sx - ox + hideX;
    if (u >= kCursorSize) break;
    const CursorBits bits = cursorBitsPlanar(vram, crtc.cursorAddress(), u, v);
    if (bits.andBit && !bits.xorBit) continue;
    uint16_t value;
    if (!bits.andBit)
      value = colorOf(bits.xorBit ? crtc.cursorForeground() : crtc.cursorBackground());
    else
      value = static_cast<uint16_t>(pixel(sx) ^ 0x7FFF);
    out[sx] = word15(value);
  }
}

}  // namespace

bool showsText(const ScanOutSource& src) {
  return src.mode.format == ScreenFormat::Text || !src.enhancedDisplay;
}

FrameSize frameSize(const ScanOutSource& src) {
  if (showsText(src))
    return {TextConsole::kColumns * 8, src.console.rows() * textCellHeight(src.console)};
  return {src.mode.width, src.mode.height};
}

// Converts rows one after another with what every row shares worked out once.
class RowRenderer {
 public:
  explicit RowRenderer(const ScanOutSource& src) : src_(src), size_(frameSize(src)) {
    text_ = showsText(src);
    direct_ = src.mode.format == ScreenFormat::Direct15;
    if (!text_ && !direct_)
      for (int i = 0; i < 256; ++i) lut_[i] = dacWord(src.dac, static_cast<uint8_t>(i));
  }
  const FrameSize& size() const { return size_; }

  void row(int y, uint32_t* out) const {
    if (text_)
      textRow(src_.console, y, out);
    else if (direct_)
      direct15Row(src_, size_.width, y, out);
    else
      indexedRow(src_, lut_, size_.width, y, out);
  }

 private:
  const ScanOutSource& src_;
  FrameSize size_;
  bool text_ = false, direct_ = false;
  std::array<uint32_t, 256> lut_{};
};

void renderRows(const ScanOutSource& src, int y0, int y1, uint32_t* out, size_t pitch) {
  const RowRenderer r(src);
  for (int y = y0; y < y1; ++y, out += pitch) r.row(y, out);
}

Frame renderFrame(const ScanOutSource& src) {
  const RowRenderer r(src);
  Frame f;
  f.width = r.size().width;
  f.height = r.size().height;
  f.bytes.resize(static_cast<size_t>(f.width) * f.height * 3);
  std::vector<uint32_t> row(static_cast<size_t>(f.width));
  uint8_t* p = f.bytes.data();
  for (int y = 0; y < f.height; ++y) {
    r.row(y, row.data());
    for (uint32_t w : row) {
      *p++ = static_cast<uint8_t>(w >> 16);
      *p++ = static_cast<uint8_t>(w >> 8);
      *p++ = static_cast<uint8_t>(w);
    }
  }
  return f;
}

RowRange cursorRows(const ScanOutSource& src) {
  if (showsText(src) || !src.crtc.cursorEnabled()) return {};
  const int top = src.crtc.cursorY();
  const int height = frameSize(src).height;
  return {std::min(top, height), std::min(top + kCursorSize - src.crtc.cursorOffsetY(), height)};
}

}  // namespace orvane::board
