#include "driver/text/screen_text.h"

#include <algorithm>

#include "driver/text/glyph_cache.h"
#include "driver/text/text_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// The engine reaches columns -1024 ... 1023 in its 11-bit two's-complement X.
constexpr int kRangeLow = -1024;
constexpr int kRangeHigh = 1023;
// The character-widths loop tests the screen's own width in the 800- and 640-pixel builds.
constexpr int kWidthsRange = (kBuild.screenWidth < 1024 && !kHiColor) ? kBuild.screenWidth : 1024;
constexpr int kHighBytePass = 1024;

uint16_t engineX(int x) {
  return static_cast<uint16_t>(x & 0x7FF);
}

// The working values of one screen call.
struct Spacing {
  int characterExtra = 0;
  int tBreakExtra = 0;
  int breakExtra = 0, breakErr = 0, breakRem = 0, breakCount = 0;
};

// The break values are read only when there is break extra to spread.
Spacing spacingOf(const DRAWMODE& dm) {
  Spacing s;
  s.characterExtra = dm.CharacterExtra;
  s.tBreakExtra = dm.TBreakExtra;
  if (s.tBreakExtra != 0) {
    s.breakExtra = dm.BreakExtra;
    s.breakErr = dm.BreakErr;
    s.breakRem = dm.BreakRem;
    s.breakCount = dm.BreakCount;
  }
  return s;
}

// One justification step of the screen loops, the extent's: a pixel more (less) whenever the
// error term falls to 0 or below. GDI lays text out by the extent, so the screen must not
// disagree with it, nor with a monochrome bitmap, by a pixel.
void justify(int& pen, int& err, const Spacing& s) {
  int pixel = 0;
  if (s.breakRem >= 0) {
    err = static_cast<int16_t>(err - s.breakRem);
    if (err <= 0) pixel = 1;
  } else {
    err = static_cast<int16_t>(err + s.breakRem);
    if (err <= 0) pixel = -1;
  }
  if (pixel != 0) err = static_cast<int16_t>(err + s.breakCount);
  pen += pixel;
}

// Draws the string of one call for one pass (the 32768-colour build makes a second one for the
// high bytes, 1024 columns to the right).
class StringPass {
 public:
  StringPass(Engine& e, const FontView& font, const GlyphSet& glyphs, int y, int shift)
      : e_(e), font_(font), glyphs_(glyphs), y_(y), shift_(shift) {}

  void setUp(uint16_t bk, uint16_t text, bool opaque) {
    e_.WaitQueue(7);
    e_.out(port::kBackgroundColor, bk);
    e_.out(port::kForegroundColor, text);
    e_.out(port::kBackgroundMix,
           opaque ? mix::kSourceBackground | mix::kReplace : mix::kSourceBackground | mix::kLeave);
    e_.out(port::kForegroundMix, mix::kSourceForeground | mix::kReplace);
    e_.out(port::kMultifunction, mf::kPixelControl | pixel_control::kVideoMemorySelects);
    e_.out(port::kMultifunction, minorCount());
    lastPlane_ = 0;
  }

  // Draws the glyph of table index `index` with its cell at pen x; a glyph the directory lacks
  // while the font has it goes straight from the font. Returns the width it advances by
  // (0: nothing there).
  int glyph(int index, int pen, bool draw, bool everyMask) {
    // A font without rows has nothing to draw; its pen still moves.
    draw = draw && font_.height() > 0;
    if (glyphs_.dir != nullptr && index < glyphs_.entries) {
      const GlyphDirEntry& g = glyphs_.dir[index];
      if (g.width() != 0) {
        if (draw) cached(g, pen, everyMask);
        return g.width();
      }
    }
    const int w = font_.width(index);
    if (w != 0 && draw) uncached(index, w, pen);
    return w;
  }

  // The width a character advances by, without drawing it.
  int widthOf(int index) const {
    if (glyphs_.dir != nullptr && index < glyphs_.entries && glyphs_.dir[index].width() != 0)
      return glyphs_.dir[index].width();
    return font_.width(index);
  }

  // The background box of the spacing and widths loops.
  void box(int left, int width) {
    const int a = std::max(left, kRangeLow);
    const int b = std::min(left + width - 1, kRangeHigh);
    if (a > b || font_.height() <= 0) return;
    e_.WaitIdle();
    e_.WaitQueue(7);
    e_.out(port::kForegroundMix, mix::kSourceBackground | mix::kReplace);
    e_.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
    e_.out(port::kCurrentX, engineX(a + shift_));
    e_.out(port::kCurrentY, static_cast<uint16_t>(y_));
    e_.out(port::kMajorAxisCount, static_cast<uint16_t>(b - a));
    e_.out(port::kMultifunction, minorCount());
    e_.out(port::kCommand, command::kFillRectangle);
    e_.WaitQueue(2);
    e_.out(port::kForegroundMix, mix::kSourceForeground | mix::kReplace);
    e_.out(port::kMultifunction, mf::kPixelControl | pixel_control::kVideoMemorySelects);
  }

  // The parts of the effective rectangle around a simple string's cells, each cut to the
  // rectangle: cells that lie beside or beyond it must not stretch a part past its edges.
  void sideFills(const RECT& eff, int x, int pen) {
    e_.WaitQueue(2);
    e_.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
    e_.out(port::kForegroundMix, mix::kSourceBackground | mix::kReplace);
    const int bottom = y_ + font_.height();
    fillInside(eff, eff.left, eff.top, x, eff.bottom);
    fillInside(eff, pen, eff.top, eff.right, eff.bottom);
    fillInside(eff, eff.left, eff.top, eff.right, y_);
    fillInside(eff, eff.left, bottom, eff.right, eff.bottom);
  }

 private:
  uint16_t minorCount() const {
    return static_cast<uint16_t>(mf::kMinorAxisCount | ((font_.height() - 1) & 0x0FFF));
  }

  void fillInside(const RECT& eff, int left, int top, int right, int bottom) {
    left = std::max<int>(left, eff.left);
    top = std::max<int>(top, eff.top);
    fill(left, top, std::min<int>(right, eff.right) - left,
         std::min<int>(bottom, eff.bottom) - top);
  }

  void fill(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    e_.WaitQueue(5);
    e_.out(port::kMajorAxisCount, static_cast<uint16_t>(w - 1));
    e_.out(port::kMultifunction, static_cast<uint16_t>(mf::kMinorAxisCount | ((h - 1) & 0x0FFF)));
    e_.out(port::kCurrentX, engineX(x + shift_));
    e_.out(port::kCurrentY, static_cast<uint16_t>(y & 0x7FF));
    e_.out(port::kCommand, command::kFillRectangle);
  }

  void cached(const GlyphDirEntry& g, int pen, bool everyMask) {
    if (hostSelects_) {
      e_.WaitQueue(2);
      e_.out(port::kMultifunction, mf::kPixelControl | pixel_control::kVideoMemorySelects);
      e_.out(port::kMultifunction, minorCount());
      hostSelects_ = false;
    }
    e_.WaitQueue(7);
    e_.out(port::kDestinationX, engineX(pen + shift_));
    e_.out(port::kDestinationY, static_cast<uint16_t>(y_));
    e_.out(port::kMajorAxisCount, static_cast<uint16_t>(g.width() - 1));
    if (everyMask || g.plane() != lastPlane_) {
      e_.out(port::kReadMask, g.plane());
      lastPlane_ = g.plane();
    }
    e_.out(port::kCurrentX, g.x);
    e_.out(port::kCurrentY, g.y);
    e_.out(port::kCommand, command::kBlockCopy);
  }

  // One monochrome-expansion command a row, the bits from the font.
  void uncached(int index, int w, int pen) {
    if (pen < kRangeLow || pen > kRangeHigh) return;
    const int height = font_.height();
    const int columns = (w + 7) / 8;
    const uint8_t* bits = font_.bits(index, w);
    e_.WaitQueue(3);
    e_.out(port::kMultifunction, mf::kMinorAxisCount);
    e_.out(port::kMultifunction, mf::kPixelControl | pixel_control::kHostDataSelects);
    e_.out(port::kMajorAxisCount, static_cast<uint16_t>(std::min(w, 2048) - 1));
    hostSelects_ = true;
    uint8_t row[256];
    const int sent = std::min(columns, 256);
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < sent; ++c) row[c] = bits ? bits[c * height + r] : 0;
      e_.WaitQueue(4);
      e_.out(port::kCurrentX, engineX(pen + shift_));
      e_.out(port::kCurrentY, static_cast<uint16_t>(y_ + r));
      e_.out(port::kCommand, command::kHostMono8);
      e_.ports().outsb(port::kPixelData, row, static_cast<size_t>(sent));
    }
  }

  Engine& e_;
  const FontView& font_;
  const GlyphSet& glyphs_;
  int y_;
  int shift_;
  uint8_t lastPlane_ = 0;
  bool hostSelects_ = false;
};

// A solid rectangle in the background colour, before any glyph is set up.
void fillRect(Engine& e, const RECT& r, uint16_t bk, int shift) {
  if (isEmptyRect(r)) return;
  e.WaitQueue(8);
  e.out(port::kBackgroundColor, bk);
  e.out(port::kForegroundMix, mix::kSourceBackground | mix::kReplace);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kCurrentX, engineX(r.left + shift));
  e.out(port::kCurrentY, static_cast<uint16_t>(r.top & 0x7FF));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(r.right - r.left - 1));
  e.out(port::kMultifunction,
        static_cast<uint16_t>(mf::kMinorAxisCount | ((r.bottom - r.top - 1) & 0x0FFF)));
  e.out(port::kCommand, command::kFillRectangle);
}

RECT shifted(const RECT& r, int shift) {
  return RECT{static_cast<int16_t>(r.left + shift), r.top, static_cast<int16_t>(r.right + shift),
              r.bottom};
}

bool refusedEarly(const TextCall& c, const RECT& eff) {
  constexpr int kTopLimit = kHiColor ? 511 : 1022;
  if (c.options & kEtoOpaqueOption) return eff.left >= 1024 || eff.top >= kTopLimit;
  if (c.x >= 1024 || c.y >= kTopLimit) return true;
  return !kHiColor && c.y < -1022;
}

// The pen after the spacing loop's moves, to the last character, the break steps included.
int spacedEnd(const StringPass& pass, const FontView& font, const TextRun& run, int x,
              const Spacing& s) {
  int pen = x;
  int err = s.breakErr;
  for (int i = 0; i < run.count; ++i) {
    const int index = font.lookup(run.codes[i]);
    pen += s.characterExtra;
    const int w = pass.widthOf(index);
    if (w == 0) continue;
    pen += w;
    if (s.tBreakExtra != 0 && index == font.breakChar()) {
      pen += s.breakExtra;
      justify(pen, err, s);
    }
  }
  return pen;
}

// The spacing box as wide as its cells and break extras, or as far as the justified pen
// reaches if that is farther.
int spacedBoxWidth(const StringPass& pass, const FontView& font, const TextRun& run, int x,
                   const Spacing& s) {
  int width = 0;
  for (int i = 0; i < run.count; ++i) {
    const int index = font.lookup(run.codes[i]);
    width += pass.widthOf(index) + s.characterExtra;
    if (s.tBreakExtra != 0 && index == font.breakChar()) width += s.breakExtra;
  }
  return std::max(width, spacedEnd(pass, font, run, x, s) - x);
}

// No spacing values, no widths: a dedicated loop without per-character tests for them. Returns
// the final pen.
int simpleLoop(StringPass& pass, const FontView& font, const TextRun& run, int x, bool cached) {
  int pen = x;
  for (int i = 0; i < run.count; ++i) {
    if (pen >= 1024 && cached) break;
    const int index = font.lookup(run.codes[i]);
    const bool reach = kHiColor || !cached || pen >= kRangeLow;
    pen += pass.glyph(index, pen, reach, false);
  }
  return pen;
}

void spacingLoop(StringPass& pass, const FontView& font, const TextRun& run, int x,
                 const Spacing& s, bool cached) {
  int pen = x;
  int err = s.breakErr;
  for (int i = 0; i < run.count; ++i) {
    const int index = font.lookup(run.codes[i]);
    const bool isBreak = s.tBreakExtra != 0 && index == font.breakChar();
    if (!cached) {
      // Straight from the font: every character drawn, no stop at the engine's edge.
      pen += s.characterExtra + pass.glyph(index, pen, true, true);
      if (isBreak) {
        pen += s.breakExtra;
        justify(pen, err, s);
      }
      continue;
    }
    if (pen >= 1024) break;
    const int cell = pen;
    const bool reach = pen >= kRangeLow;
    pen += s.characterExtra;
    if (isBreak) {
      // The break character is not drawn: it moves the pen by its width and the extras.
      const int w = pass.widthOf(index);
      if (w == 0) continue;
      pen += w + s.breakExtra;
      justify(pen, err, s);
      continue;
    }
    pen += pass.glyph(index, cell, reach, true);
  }
}

void widthsLoop(StringPass& pass, const FontView& font, const TextRun& run, int x) {
  int pen = x;
  for (int i = 0; i < run.count; ++i) {
    const int index = font.lookup(run.codes[i]);
    pass.glyph(index, pen, pen >= -kWidthsRange && pen < kWidthsRange, true);
    pen += std::max<int>(run.advance(i), 0);
  }
}

}  // namespace

void CellSpan(const FontView& font, const TextRun& run, const DRAWMODE& dm, int x, int64_t& lo,
              int64_t& hi) {
  const Spacing s = spacingOf(dm);
  const bool spacing = s.characterExtra != 0 || s.tBreakExtra != 0;
  int64_t pen = x, boxWidth = 0;
  int err = s.breakErr;
  lo = hi = x;
  for (int i = 0; i < run.count; ++i) {
    const int index = font.lookup(run.codes[i]);
    const int w = font.width(index);
    lo = std::min(lo, pen);
    hi = std::max(hi, pen + w);
    if (spacing) {
      boxWidth += w + s.characterExtra;
      pen += s.characterExtra;
      if (w == 0) continue;
      pen += w;
      if (s.tBreakExtra != 0 && index == font.breakChar()) {
        boxWidth += s.breakExtra;
        int p = 0;
        pen += s.breakExtra;
        justify(p, err, s);
        pen += p;
      }
    } else if (run.widths != nullptr) {
      const int advance = std::max<int>(run.advance(i), 0);
      pen += advance;
      boxWidth += advance;
    } else {
      pen += w;
    }
  }
  hi = std::max({hi, pen, x + boxWidth});
}

void ScreenText(Driver& d, const TextCall& c, api::FarPtr drawMode, bool layout3) {
  api::MemoryAccess& mem = d.mem;
  FontView font;
  DRAWMODE dm;
  if (!font.open(mem, c.lpFont, layout3) || !readRecord(mem, drawMode, dm)) return;

  RECT clip = kVisibleScreen;
  if (!c.lpClip.isNull() && !readRecord(mem, c.lpClip, clip)) return;
  RECT eff = clip;
  const bool opaqueOption = c.options & kEtoOpaqueOption;
  if (!c.lpOpaque.isNull() && (c.options & (kEtoOpaqueOption | kEtoClippedOption))) {
    RECT opaque;
    if (!readRecord(mem, c.lpOpaque, opaque)) return;
    eff = intersectRects(eff, opaque);
  }
  if (isEmptyRect(eff) || refusedEarly(c, eff)) return;
  const RECT textClip = (c.options & kEtoClippedOption) ? eff : clip;

  const TextRun run = TextRun::of(mem, c, c.count);
  const Spacing s = spacingOf(dm);
  const bool simple =
      s.characterExtra == 0 && s.tBreakExtra == 0 && run.widths == nullptr && run.count > 0;
  const bool opaque = (simple && opaqueOption) || dm.bkMode == kOpaqueMode;

  // The colours of each pass: the index in the S3 builds; the low, then the high byte of the
  // pixel value in the 32768-colour build.
  const int passes = kHiColor ? 2 : 1;
  auto colourOf = [&](uint32_t physical, int pass) -> uint16_t {
    return static_cast<uint16_t>(kHiColor ? (physical >> (8 * pass)) & 0xFF : physical & 0xFF);
  };

  if (opaqueOption && !simple) {
    for (int p = 0; p < passes; ++p)
      fillRect(d.engine, eff, colourOf(dm.bkColor, p), p * kHighBytePass);
  }
  if (run.count == 0) return;

  const GlyphSet glyphs = PrepareGlyphs(d, font, run, layout3);
  for (int p = 0; p < passes; ++p) {
    const int shift = p * kHighBytePass;
    d.engine.SetEngineClip(shifted(textClip, shift));
    StringPass pass(d.engine, font, glyphs, c.y, shift);
    pass.setUp(colourOf(dm.bkColor, p), colourOf(dm.TextColor, p), opaque);
    if (simple) {
      const int pen = simpleLoop(pass, font, run, c.x, glyphs.dir != nullptr);
      if (opaqueOption) pass.sideFills(eff, c.x, pen);
    } else if (s.characterExtra != 0 || s.tBreakExtra != 0) {
      if (opaque) pass.box(c.x, spacedBoxWidth(pass, font, run, c.x, s));
      spacingLoop(pass, font, run, c.x, s, glyphs.dir != nullptr);
    } else {
      if (opaque) {
        int width = 0;
        for (int i = 0; i < run.count; ++i) width += std::max<int>(run.advance(i), 0);
        pass.box(c.x, width);
      }
      widthsLoop(pass, font, run, c.x);
    }
  }
  d.engine.SetEngineClip(d.ds.core.engineClipRect);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
