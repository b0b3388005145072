#include <algorithm>
#include <cstring>

#include "driver/blt/blt_state.h"
#include "driver/blt/engine_ops.h"
#include "driver/blt/op_support.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// Brush kinds.
constexpr uint8_t kSolid = 0;
constexpr uint8_t kHollow = 1;
constexpr uint8_t kMonoPattern = 2;
constexpr uint8_t kTwoColor = 4;
constexpr uint8_t kColorPattern = 5;

// Where the physical brush keeps what the fill reads; the 32768-colour build keeps 16-bit
// colours and its colour pattern rows as 8 low bytes followed by 8 high bytes.
struct BrushLayout {
  uint16_t bytes;
  uint16_t color;       // solid colour
  uint16_t monoRows;    // 8 rows, leftmost pixel in the most significant bit
  uint16_t background;  // two-colour kind: colour of 0 bits
  uint16_t foreground;  // two-colour kind: colour of 1 bits
  uint16_t colorRows;   // 8 rows of 8 pixels
  uint16_t colorRowBytes;
};
constexpr BrushLayout kBrush =
    kHiColor ? BrushLayout{151, 1, 5, 13, 17, 21, 16} : BrushLayout{87, 1, 2, 10, 11, 12, 8};
constexpr int kPasses = kHiColor ? 2 : 1;

uint16_t colorAt(const uint8_t* p) {
  return kHiColor ? static_cast<uint16_t>(p[0] | p[1] << 8) : p[0];
}
uint16_t passByte(uint16_t color, int pass) {
  return static_cast<uint16_t>((color >> (8 * pass)) & 0xFF);
}

// Mixes 1 and 2 ignore every colour; so does 0 (not D).
bool colorFree(uint8_t m) {
  return m <= 2;
}

void solidFill(Driver& d, uint16_t color, const PatternFillRequest& r) {
  Engine& e = d.engine;
  e.WaitIdle();
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kHighByteColumn;
    // The first pass's colours and mix go in on the idle wait.
    if (pass) e.WaitQueue(3);
    if (r.mix != 0) {
      e.out(port::kForegroundColor, passByte(color, pass));
      e.out(port::kBackgroundColor, passByte(color, pass));
    }
    if (r.mix != kKeepMixes)
      e.out(port::kForegroundMix, static_cast<uint16_t>((r.mix & 0x0F) | mix::kSourceForeground));
    e.WaitQueue(6);
    e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
    e.out(port::kCurrentX, static_cast<uint16_t>(r.x + shift));
    e.out(port::kCurrentY, static_cast<uint16_t>(r.y));
    e.out(port::kMajorAxisCount, static_cast<uint16_t>(r.width - 1));
    e.out(port::kMultifunction, mfValue(mf::kMinorAxisCount, r.height - 1));
    e.out(port::kCommand, command::kFillRectangleYMajor);
  }
}

// Each row is one monochrome-expansion command whose select bits come from the row's pattern
// byte, doubled into a word and written to the pattern port, which repeats it along the row.
void twoColorFill(Driver& d, const uint8_t* brush, uint16_t background, uint16_t foreground,
                  const PatternFillRequest& r) {
  Engine& e = d.engine;
  const int rotate = r.originX & 7;
  uint16_t rows[8];
  for (int k = 0; k < 8; ++k) {
    const unsigned b = brush[kBrush.monoRows + k];
    const auto rotated = static_cast<uint8_t>(b << rotate | b >> ((8 - rotate) & 7));
    rows[k] = static_cast<uint16_t>(rotated * 0x0101);
  }
  e.WaitQueue(7);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kHostDataSelects);
  e.out(port::kBackgroundColor, passByte(background, 0));
  e.out(port::kForegroundColor, passByte(foreground, 0));
  if (r.mix != kKeepMixes) {
    e.out(port::kBackgroundMix, static_cast<uint16_t>((r.mix & 0x0F) | mix::kSourceBackground));
    e.out(port::kForegroundMix, static_cast<uint16_t>((r.mix & 0x0F) | mix::kSourceForeground));
  }
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(r.width - 1));
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  for (int pass = 0; pass < kPasses; ++pass) {
    const int shift = pass * kHighByteColumn;
    for (int k = 0; k < r.height; ++k) {
      e.WaitQueue(8);
      // The second pass's colours go in with its first row.
      if (pass && k == 0) {
        e.out(port::kBackgroundColor, passByte(background, pass));
        e.out(port::kForegroundColor, passByte(foreground, pass));
      }
      e.out(port::kCurrentX, static_cast<uint16_t>(r.x + shift));
      e.out(port::kCurrentY, static_cast<uint16_t>(r.y + k));
      e.out(port::kCommand, command::kHostMonoLowFirst);
      e.out(port::kPatternData, rows[(r.originY + k) & 7]);
    }
  }
}

// The colour pattern, turned to the origin: staged[row][column] is pattern element
// ((oy + row) & 7, (ox + column) & 7), for one byte plane.
void stagePattern(const uint8_t* brush, const PatternFillRequest& r, int plane,
                  uint8_t staged[8][8]) {
  for (int row = 0; row < 8; ++row) {
    const uint8_t* src =
        brush + kBrush.colorRows + ((r.originY + row) & 7) * kBrush.colorRowBytes + plane * 8;
    for (int col = 0; col < 8; ++col) staged[row][col] = src[(r.originX + col) & 7];
  }
}

// The staged 8x8 block as a host-pixel stream (53B1h): two 8-bit pixels a word, first in the
// low byte; or four 4-bit pixels a word, low byte first and high nibble first within a byte.
size_t packStaged(const uint8_t staged[8][8], bool fourBits, uint16_t* words) {
  size_t n = 0;
  for (int row = 0; row < 8; ++row) {
    const uint8_t* p = staged[row];
    if (fourBits) {
      for (int c = 0; c < 8; c += 4) {
        const auto lo = static_cast<uint8_t>((p[c] & 0x0F) << 4 | (p[c + 1] & 0x0F));
        const auto hi = static_cast<uint8_t>((p[c + 2] & 0x0F) << 4 | (p[c + 3] & 0x0F));
        words[n++] = static_cast<uint16_t>(lo | hi << 8);
      }
    } else {
      for (int c = 0; c < 8; c += 2) words[n++] = static_cast<uint16_t>(p[c] | p[c + 1] << 8);
    }
  }
  return n;
}

// Widens the staged block along the strip: each copy doubles what is there, the source always
// starting at column x; once the span reaches 128 (or the end is near) the rest goes in one
// overlapping left-to-right copy, which carries the 8-pixel period along.
void widenStrip(Engine& e, int x, int width) {
  e.WaitQueue(6);
  e.out(port::kCurrentY, static_cast<uint16_t>(kPatternStripRow));
  e.out(port::kCurrentX, static_cast<uint16_t>(x));
  e.out(port::kMultifunction, mfValue(mf::kMinorAxisCount, 7));
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kForegroundMix, mix::kSourceVideoMemory | mix::kReplace);
  const int end = x + width;
  int span = 8;
  int column = x + 8;
  for (;;) {
    e.WaitQueue(4);
    e.out(port::kMajorAxisCount, static_cast<uint16_t>(span - 1));
    e.out(port::kDestinationX, static_cast<uint16_t>(column));
    e.out(port::kDestinationY, static_cast<uint16_t>(kPatternStripRow));
    e.out(port::kCommand, command::kBlockCopy);
    column += span;
    if (column >= end) break;
    span *= 2;
    if (span >= 128 || column + span >= end) span = end - column;
  }
}

void colorFill(Driver& d, const uint8_t* brush, const PatternFillRequest& r) {
  Engine& e = d.engine;
  const bool fourBits = d.ds.core.bitsPerPixel == 4;
  uint8_t staged[8][8];
  uint16_t words[32];
  e.WaitIdle();
  e.out(port::kCurrentY, static_cast<uint16_t>(kPatternStripRow));
  e.out(port::kCurrentX, static_cast<uint16_t>(r.x));
  e.out(port::kForegroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kMajorAxisCount, 7);
  e.out(port::kMultifunction, mfValue(mf::kMinorAxisCount, 7));
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  for (int pass = 0; pass < kPasses; ++pass) {
    if (pass) {
      e.WaitQueue(3);
      e.out(port::kCurrentY, static_cast<uint16_t>(kPatternStripRow));
      e.out(port::kCurrentX, static_cast<uint16_t>(r.x + kHighByteColumn));
    }
    e.out(port::kCommand, command::kHostPixels);
    stagePattern(brush, r, pass, staged);
    d.ports().outsw(port::kPixelData, words, packStaged(staged, fourBits, words));
  }
  for (int pass = 0; pass < kPasses; ++pass) widenStrip(e, r.x + pass * kHighByteColumn, r.width);

  const uint8_t m = r.mix == kKeepMixes ? d.ds.blt.outputForegroundMix : r.mix;
  const int blocks = (r.height + 7) / 8;
  for (int pass = 0; pass < kPasses; ++pass) {
    const int x = r.x + pass * kHighByteColumn;
    e.WaitQueue(7);
    // The bottom scissor trims the last block of eight rows.
    e.out(port::kMultifunction, mfValue(mf::kClipRight, x + r.width - 1));
    e.out(port::kMultifunction, mfValue(mf::kClipBottom, r.y + r.height - 1));
    e.out(port::kForegroundMix, static_cast<uint16_t>((m & 0x0F) | mix::kSourceVideoMemory));
    e.out(port::kMajorAxisCount, static_cast<uint16_t>(r.width - 1));
    e.out(port::kMultifunction, mfValue(mf::kMinorAxisCount, 7));
    e.out(port::kCurrentY, static_cast<uint16_t>(kPatternStripRow));
    e.out(port::kCurrentX, static_cast<uint16_t>(x));
    for (int k = 0; k < blocks; ++k) {
      e.WaitQueue(3);
      e.out(port::kDestinationX, static_cast<uint16_t>(x));
      e.out(port::kDestinationY, static_cast<uint16_t>(r.y + 8 * k));
      e.out(port::kCommand, command::kBlockCopy);
    }
  }
  const RECT& clip = d.ds.core.engineClipRect;
  e.WaitQueue(2);
  e.out(port::kMultifunction, mfValue(mf::kClipRight, clip.right - 1));
  e.out(port::kMultifunction, mfValue(mf::kClipBottom, clip.bottom - 1));
}

}  // namespace

void PatternFill(Driver& d, const PatternFillRequest& request) {
  PatternFillRequest r = request;
  if (r.width <= 0 || r.height <= 0) return;
  // No brush: only the fills that need no colour.
  const uint8_t* brush = r.brush.isNull() ? nullptr : d.mem.span(r.brush, kBrush.bytes);
  const uint8_t kind = brush ? brush[0] & 0x0F : kHollow;
  if (r.mix == 1 || r.mix == 2 || kind == kSolid || kind == kHollow) {
    if (!brush && !colorFree(r.mix)) return;
    solidFill(d, brush ? colorAt(brush + kBrush.color) : 0, r);
    return;
  }
  if (kind != kMonoPattern && kind != kTwoColor && kind != kColorPattern) return;
  // Pixel x + i takes pattern column (originX + i) & 7: the origin moves with x.
  if (r.x < 0) {
    r.width = static_cast<int16_t>(r.width + r.x);
    r.originX = static_cast<int16_t>(r.originX - r.x);
    r.x = 0;
    if (r.width <= 0) return;
  }
  if (kind == kColorPattern) {
    colorFill(d, brush, r);
    return;
  }
  uint16_t background, foreground;
  if (kind == kTwoColor) {
    background = colorAt(brush + kBrush.background);
    foreground = colorAt(brush + kBrush.foreground);
  } else {
    // A monochrome pattern takes the DRAWMODE colours: 0 bits the text colour, 1 bits the
    // background colour.
    if (r.drawMode.isNull()) return;
    const uint8_t* dm = d.mem.span(r.drawMode, drawmode::kTextColor + 4);
    background = colorAt(dm + drawmode::kTextColor);
    foreground = colorAt(dm + drawmode::kBkColor);
  }
  twoColorFill(d, brush, background, foreground, r);
}

void PatternFillWork(Driver& d) {
  const BltWork& w = d.ds.blt.work;
  PatternFill(d, {FarPtr::fromRaw(w.lpBrush), FarPtr::fromRaw(w.lpDrawMode), w.dstX, w.dstY,
                  w.width, w.height, w.patternOriginX, w.patternOriginY, w.mix});
}

uint32_t PatternFillFar(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  PatternFillRequest r;
  r.brush = args.farPtr();
  r.drawMode = args.farPtr();
  r.x = args.sword();
  r.y = args.sword();
  r.width = args.sword();
  r.height = args.sword();
  r.originX = args.sword();
  r.originY = args.sword();
  r.mix = static_cast<uint8_t>(args.word());
  Driver d(ctx);
  PatternFill(d, r);
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
