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

// A colour as a word: 0x00RRGGBB for a host texture, or red, green, blue as its first three
// bytes in memory, so that a 24-bit frame takes a pixel in one four-byte store.
enum class WordOrder : uint8_t { Xrgb, RgbBytes };

constexpr uint32_t word(Rgb c, WordOrder order) {
  if (order == WordOrder::RgbBytes)
    return c.r | static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b) << 16;
  return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b;
}

uint32_t dacWord(const Dac& dac, uint8_t index, WordOrder order) {
  const DacEntry& e = dac.entry(index & dac.pixelMask());
  return word({expandComponent6(e.red), expandComponent6(e.green), expandComponent6(e.blue)},
              order);
}

// Every 5-5-5 value as its word, so that a pixel is one lookup.
const std::array<uint32_t, 32768>& words15(WordOrder order) {
  static const auto make = [](WordOrder o) {
    std::array<uint32_t, 32768> t{};
    for (uint32_t v = 0; v < t.size(); ++v)
      t[v] = word({expandComponent5(static_cast<uint8_t>(v >> 10)),
                   expandComponent5(static_cast<uint8_t>(v >> 5)),
                   expandComponent5(static_cast<uint8_t>(v))},
                  o);
    return t;
  };
  static const auto xrgb = make(WordOrder::Xrgb), rgb = make(WordOrder::RgbBytes);
  return order == WordOrder::Xrgb ? xrgb : rgb;
}

// Where a row's pixels go: words, or 24-bit pixels from words in RgbBytes order. Rows are
// converted left to right with bulk(); a 24-bit bulk store writes four bytes, the fourth on
// the next pixel (converted after it) or on a spare byte after the frame. put() stores one
// pixel exactly, over what the row already holds.
struct WordRow {
  uint32_t* out;
  void bulk(int x, uint32_t w) const { out[x] = w; }
  void put(int x, uint32_t w) const { out[x] = w; }
};
struct RgbRow {
  uint8_t* out;
  void bulk(int x, uint32_t w) const { std::memcpy(out + 3 * static_cast<size_t>(x), &w, 4); }
  void put(int x, uint32_t w) const { std::memcpy(out + 3 * static_cast<size_t>(x), &w, 3); }
};

uint8_t memoryByte(const VideoMemory& vram, uint32_t address) {
  return vram.bytes()[address % vram.size()];
}

int textCellHeight(const TextConsole& console) {
  return console.rows() <= 25 ? 16 : 8;  // the 8x8 forms doubled on a 25-row screen
}

template <typename Row>
void textRow(const TextConsole& console, int y, const Row& out) {
  const int cellHeight = textCellHeight(console);
  const int row = y / cellHeight;
  const int gy = (y % cellHeight) / (cellHeight / 8);
  for (int col = 0; col < TextConsole::kColumns; ++col) {
    const uint8_t bits = glyphRows(console.at(row, col))[gy];
    for (int gx = 0; gx < 8; ++gx) out.bulk(col * 8 + gx, (bits & (0x80 >> gx)) ? kTextInk : 0);
  }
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

// The pattern row v the cursor shows on screen row y, or -1.
int cursorPatternRow(const Crtc& crtc, int y) {
  if (!crtc.cursorEnabled()) return -1;
  const int v = y - crtc.cursorY() + crtc.cursorOffsetY();
  return v >= crtc.cursorOffsetY() && v < kCursorSize ? v : -1;
}

template <typename Row>
void indexedRow(const ScanOutSource& src, const std::array<uint32_t, 256>& lut, int width, int y,
                const Row& out) {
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
        out.bulk(x, lut[v & 0xFF]);
        out.bulk(x + 1, lut[(v >> 8) & 0xFF]);
        out.bulk(x + 2, lut[(v >> 16) & 0xFF]);
        out.bulk(x + 3, lut[v >> 24]);
      }
      for (; x < onGrid; ++x) out.bulk(x, lut[row[x]]);
    } else {
      for (; x + 1 < onGrid; x += 2) {
        out.bulk(x, lut[row[x >> 1] >> 4]);
        out.bulk(x + 1, lut[row[x >> 1] & 0x0F]);
      }
      if (x < onGrid) {
        out.bulk(x, lut[row[x >> 1] >> 4]);
        ++x;
      }
    }
  }
  for (; x < width; ++x) out.bulk(x, lut[0]);

  const Crtc& crtc = src.crtc;
  const int v = cursorPatternRow(crtc, y);
  if (v < 0) return;
  const CursorRow pattern = cursorRowIndexed(vram, crtc.cursorAddress(), v);
  if (pattern.transparent()) return;
  const int ox = crtc.cursorX(), hideX = crtc.cursorOffsetX();
  const uint8_t invertMask = vram.pixelMask();  // pixel bits of the mode
  for (int u = hideX; u < kCursorSize; ++u) {
    const int sx = ox + u - hideX;
    if (sx >= width) break;
    const bool andBit = pattern.andBit(u), xorBit = pattern.xorBit(u);
    if (andBit && !xorBit) continue;
    // Only the mode's pixel bits reach the DAC, the cursor colours' as well.
    uint8_t index;
    if (!andBit)
      index = (xorBit ? crtc.cursorForeground() : crtc.cursorBackground()) & invertMask;
    else
      index = static_cast<uint8_t>(vram.pixel(sx, y) ^ invertMask);
    out.put(sx, lut[index]);
  }
}

template <typename Row>
void direct15Row(const ScanOutSource& src, const std::array<uint32_t, 32768>& words, int width,
                 int y, const Row& out) {
  const VideoMemory& vram = src.vram;
  auto pixel = [&](int x) {
    return static_cast<uint16_t>(vram.pixel(x, y) | (vram.pixel(x + 1024, y) << 8));
  };
  if (width <= 1024 && vram.width() >= 2048 && y < vram.height()) {
    const uint8_t* low = vram.row(y);
    const uint8_t* high = low + 1024;
    for (int x = 0; x < width; ++x) out.bulk(x, words[(low[x] | high[x] << 8) & 0x7FFF]);
  } else {
    for (int x = 0; x < width; ++x) out.bulk(x, words[pixel(x) & 0x7FFF]);
  }

  const Crtc& crtc = src.crtc;
  const int v = cursorPatternRow(crtc, y);
  if (v < 0) return;
  const CursorRow pattern = cursorRowPlanar(vram, crtc.cursorAddress(), v);
  if (pattern.transparent()) return;
  // The cursor frame's 64 units are half-pixels, its X origin and offset too; a screen pixel
  // shows the unit over its left half: u = 2 sx - ox + hideX in [hideX, 64).
  const int ox = crtc.cursorX(), hideX = crtc.cursorOffsetX();
  const auto colorOf = [](uint8_t c) { return static_cast<uint16_t>(((c << 8) | c) & 0x7FFF); };
  for (int sx = (ox + 1) / 2; sx < width; ++sx) {
    const int u = 2 * sx - ox + hideX;
    if (u >= kCursorSize) break;
    const bool andBit = pattern.andBit(u), xorBit = pattern.xorBit(u);
    if (andBit && !xorBit) continue;
    uint16_t value;
    if (!andBit)
      value = colorOf(xorBit ? crtc.cursorForeground() : crtc.cursorBackground());
    else
      value = static_cast<uint16_t>((pixel(sx) ^ 0x7FFF) & 0x7FFF);
    out.put(sx, words[value]);
  }
}

// Converts rows one after another with what every row shares worked out once.
class RowRenderer {
 public:
  RowRenderer(const ScanOutSource& src, WordOrder order)
      : src_(src), size_(frameSize(src)), words15_(words15(order)) {
    text_ = showsText(src);
    direct_ = src.mode.format == ScreenFormat::Direct15;
    if (!text_ && !direct_)
      for (int i = 0; i < 256; ++i) lut_[i] = dacWord(src.dac, static_cast<uint8_t>(i), order);
  }
  const FrameSize& size() const { return size_; }

  template <typename Row>
  void row(int y, const Row& out) const {
    if (text_)
      textRow(src_.console, y, out);
    else if (direct_)
      direct15Row(src_, words15_, size_.width, y, out);
    else
      indexedRow(src_, lut_, size_.width, y, out);
  }

 private:
  const ScanOutSource& src_;
  FrameSize size_;
  const std::array<uint32_t, 32768>& words15_;
  bool text_ = false, direct_ = false;
  std::array<uint32_t, 256> lut_{};
};

}  // namespace

bool showsText(const ScanOutSource& src) {
  return src.mode.format == ScreenFormat::Text || !src.enhancedDisplay;
}

FrameSize frameSize(const ScanOutSource& src) {
  if (showsText(src))
    return {TextConsole::kColumns * 8, src.console.rows() * textCellHeight(src.console)};
  return {src.mode.width, src.mode.height};
}

void renderRows(const ScanOutSource& src, int y0, int y1, uint32_t* out, size_t pitch) {
  const RowRenderer r(src, WordOrder::Xrgb);
  for (int y = y0; y < y1; ++y, out += pitch) r.row(y, WordRow{out});
}

Frame renderFrame(const ScanOutSource& src) {
  const RowRenderer r(src, WordOrder::RgbBytes);
  Frame f;
  f.width = r.size().width;
  f.height = r.size().height;
  const size_t bytes = static_cast<size_t>(f.width) * f.height * 3;
  f.bytes.resize(bytes + 1);  // the spare byte of the last bulk store
  for (int y = 0; y < f.height; ++y)
    r.row(y, RgbRow{&f.bytes[static_cast<size_t>(y) * f.width * 3]});
  f.bytes.resize(bytes);
  return f;
}

RowRange cursorRows(const ScanOutSource& src) {
  if (showsText(src) || !src.crtc.cursorEnabled()) return {};
  const int top = src.crtc.cursorY();
  const int height = frameSize(src).height;
  return {std::min(top, height), std::min(top + kCursorSize - src.crtc.cursorOffsetY(), height)};
}

}  // namespace orvane::board
