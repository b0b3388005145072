/*
 * Fills horizontal runs on one screen row, given as a point list: the first point's y is the row,
 * and each later point holds a run's first column in x and its end column, excluded, in y.
 * DrawScreenScanlines loads the mixes and picks a fill from the brush, or from the pen when the
 * brush is missing or hollow. A solid fill in an open group marks it ready, and calls that find it
 * ready skip the setup and only put out runs. In the 32768-colour build, solid and two-colour runs
 * are drawn twice, once for each byte of the colour.
 */
#include "driver/output/screen_scanlines.h"

#include <algorithm>

#include "driver/color/object_layout.h"
#include "driver/output/output_mixes.h"
#include "driver/output/output_state.h"
#include "driver/output/screen_area.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr const ObjectLayout& kLayout = kHiColor ? kLayout15 : kS3Layout;

struct Run {
  int x, width;  // width 0: nothing to draw
};

// Run k of the call (k >= 1), cut to the screen's columns.
Run runAt(const PointList& points, int k, int screenWidth) {
  // The point is a pair of columns, not a position. On a 640-column screen (-5, 10) gives x 0 and
  // width 10, and (630, 700) gives x 630 and width 10; a reversed or wholly outside pair gives
  // width 0.
  const POINT p = points[k];
  const int x1 = std::max<int>(p.x, 0);
  const int x2 = std::min<int>(p.y, screenWidth);
  return {x1, std::max(x2 - x1, 0)};
}

// Pass 0 takes the low byte and pass 1 the high byte: 0x7C1F gives 0x1F, then 0x7C.
uint16_t passByte(uint16_t color, int pass) {
  return static_cast<uint16_t>((color >> (8 * pass)) & 0xFF);
}

// A one-row rectangle from the colour registers.
void solidRun(Engine& e, int y, const Run& r, int shift) {
  e.WaitQueue(4);
  e.out(port::kCurrentY, static_cast<uint16_t>(y));
  e.out(port::kCurrentX, static_cast<uint16_t>(r.x + shift));
  // An empty run must stop here, since width - 1 would wrap to FFFFh as a count.
  if (r.width == 0) return;
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(r.width - 1));
  e.out(port::kCommand, command::kFillRectangle);
}

void solidRuns(Driver& d, const PointList& points, int y, uint16_t color) {
  Engine& e = d.engine;
  const int w = d.ds.core.screenWidth;
  for (int k = 1; k < points.count(); ++k) {
    const Run r = runAt(points, k, w);
    solidRun(e, y, r, 0);
    if constexpr (kHiColor) {
      if (r.width == 0) continue;
      e.WaitQueue(1);
      e.out(port::kForegroundColor, passByte(color, 1));
      solidRun(e, y, r, kOutputHighByteColumn);
      // The next run starts with the low-byte plane, so the foreground register has to hold the
      // low byte again.
      e.WaitQueue(1);
      e.out(port::kForegroundColor, passByte(color, 0));
    }
  }
}

void solidFill(Driver& d, const PointList& points, int y, uint16_t color) {
  OutputState& out = d.ds.output;
  // Set before any run is drawn, so the next call that finds it takes the short path in
  // DrawScreenScanlines.
  if (out.groupOpen) out.groupReady = 1;
  Engine& e = d.engine;
  e.WaitQueue(3);
  e.out(port::kForegroundColor, passByte(color, 0));
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  // A row count of zero means one row; it is set once here because every run is one row high.
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  solidRuns(d, points, y, color);
}

// One row of monochrome expansion from the host: the row's pattern byte, turned so that bit 7
// falls on the run's first column, in both bytes of every word; 16 pixels a word.
void twoColorRun(Engine& e, int y, const Run& r, int shift, uint8_t rowBits) {
  e.WaitQueue(4);
  e.out(port::kCurrentY, static_cast<uint16_t>(y));
  e.out(port::kCurrentX, static_cast<uint16_t>(r.x + shift));
  if (r.width == 0) return;
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(r.width - 1));
  e.out(port::kCommand, command::kHostMonoHighFirst);
  // The turn uses the unshifted column, and the high-byte plane can share it because 1024 is a
  // multiple of 8. For x = 10 the turn is 2, and row B0h becomes C2h.
  const int turn = r.x & 7;
  const auto bits = static_cast<uint8_t>(rowBits << turn | rowBits >> ((8 - turn) & 7));
  uint16_t words[8];
  std::fill(std::begin(words), std::end(words), static_cast<uint16_t>(bits * 0x0101));
  // At most eight words go out for each wait of eight entries: 130 pixels need 9 words, sent as 8
  // and then 1.
  for (int left = (r.width + 15) / 16; left > 0; left -= 8) {
    e.WaitQueue(8);
    e.ports().outsw(port::kPixelData, words, static_cast<size_t>(std::min(left, 8)));
  }
}

void twoColorFill(Driver& d, const PointList& points, int y, uint8_t rowBits, uint16_t one,
                  uint16_t zero, bool transparent) {
  Engine& e = d.engine;
  e.WaitQueue(6);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kHostDataSelects);
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  e.out(port::kForegroundColor, passByte(one, 0));
  e.out(port::kBackgroundColor, passByte(zero, 0));
  // Replaces the background mix loaded by the caller, so pixels under 0 bits keep what is on the
  // screen.
  if (transparent) e.out(port::kBackgroundMix, mix::kSourceBackground | mix::kLeave);
  e.out(port::kCurrentY, static_cast<uint16_t>(y));
  const int w = d.ds.core.screenWidth;
  for (int k = 1; k < points.count(); ++k) {
    const Run r = runAt(points, k, w);
    twoColorRun(e, y, r, 0, rowBits);
    if constexpr (kHiColor) {
      if (r.width == 0) continue;
      e.WaitQueue(2);
      e.out(port::kForegroundColor, passByte(one, 1));
      e.out(port::kBackgroundColor, passByte(zero, 1));
      twoColorRun(e, y, r, kOutputHighByteColumn, rowBits);
      e.WaitQueue(2);
      // Both colour registers go back to their low bytes before the next run's first plane.
      e.out(port::kForegroundColor, passByte(one, 0));
      e.out(port::kBackgroundColor, passByte(zero, 0));
    }
  }
}

void colorPatternFill(Driver& d, const OutputArgs& a, const PointList& points, int y,
                      int ropIndex) {
  const int w = d.ds.core.screenWidth;
  for (int k = 1; k < points.count(); ++k) {
    const Run r = runAt(points, k, w);
    if (r.width == 0) continue;
    // The mixes are loaded anew for each run that is not empty, which FillWithPattern then draws
    // as a rectangle one row high.
    LoadOutputMixes(d, ropIndex, false, mix::kSourceForeground);
    FillWithPattern(d, a.brush, a.drawMode, r.x, y, r.width, 1);
  }
}

}  // namespace

// True comes back only from the ready-group path; false covers both calls that draw nothing and
// calls that have just drawn with a full setup.
bool DrawScreenScanlines(Driver& d, const OutputArgs& a) {
  const CoreState& core = d.ds.core;
  const std::optional<PointList> points = LoadPoints(d, a.points, a.count);
  if (!points) return false;
  const int y = (*points)[0].y;
  // Runs ignore the clip rectangle, but never leave the screen.
  if (y < 0 || y >= core.screenHeight) return false;

  if (d.ds.output.groupReady) {
    solidRuns(d, *points, y, 0);
    return true;
  }
  if (a.drawMode.isNull()) return false;
  const DRAWMODE dm = d.mem.load<DRAWMODE>(a.drawMode);
  // Rop2 counts from 1, so codes 1 to 16 become table indexes 0 to 15; others are turned away
  // before any register is written.
  if (dm.Rop2 < 1 || dm.Rop2 > 16) return false;
  const int ropIndex = dm.Rop2 - 1;
  const uint16_t mixCode = rop2MixTable[ropIndex];
  Engine& e = d.engine;
  e.WaitQueue(2);
  e.out(port::kForegroundMix, static_cast<uint16_t>(mixCode | mix::kSourceForeground));
  e.out(port::kBackgroundMix, static_cast<uint16_t>(mixCode | mix::kSourceBackground));

  const uint8_t* brush = a.brush.isNull() ? nullptr : d.mem.span(a.brush, kLayout.brushBytes);
  if (!brush || brush[0] == kBrushHollow) {
    if (a.pen.isNull()) return false;
    const uint8_t* pen = d.mem.span(a.pen, kLayout.penBytes);
    if (pen[0] != kPenSolid) return false;
    solidFill(d, *points, y, kLayout.colorAt(pen + kLayout.penColor));
    return false;
  }
  const uint8_t style = brush[0];
  if (style == kBrushSolid) {
    solidFill(d, *points, y, kLayout.colorAt(brush + kLayout.brushColor));
    return false;
  }
  if (style == kBrushColorPattern) {
    colorPatternFill(d, a, *points, y, ropIndex);
    return false;
  }
  // The pattern row follows the screen row, not the figure, so runs from separate calls line up: y
  // = 13 uses row 5.
  const uint8_t rowBits = brush[kLayout.brushMonoRows + (y & 7)];
  uint16_t one, zero;
  bool transparent = false;
  if (style == kBrushMonoPattern) {
    // 1 bits in the background colour, 0 bits in the text colour.
    const uint16_t mask = kHiColor ? 0xFFFF : core.maxColorIndex;
    one = kLayout.colorOf(dm.bkColor) & mask;
    zero = kLayout.colorOf(dm.TextColor) & mask;
  } else {
    // Hatches honour the background mode; any other kind is drawn as a hatch, opaque.
    one = kLayout.colorAt(brush + kLayout.brushOne);
    zero = kLayout.colorAt(brush + kLayout.brushZero);
    transparent = style == kBrushTwoColor && dm.bkMode != 2;
  }
  // With every bit set only the first colour would show, so the row is drawn as plain rectangles
  // without host data. A row of all 0 bits still takes the other path, where a transparent
  // background can leave the screen as it is.
  if (rowBits == 0xFF)
    solidFill(d, *points, y, one);
  else
    twoColorFill(d, *points, y, rowBits, one, zero, transparent);
  return false;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
