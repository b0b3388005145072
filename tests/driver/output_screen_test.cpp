// Lines, scanlines, rectangles, polygons, pixels and colour searches on the screen, on every
// build and depth, through OUTPUT, PIXEL and SCANLR as GDI calls them. Expected video memory
// (all of it: nothing may reach the glyph cache, scratch band, pattern rows or pointer) comes
// from the plain models in tests/reference and output_memory_model.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "tests/driver/output_memory_model.h"
#include "tests/driver/output_test_support.h"

namespace orvane::outputtest {
namespace {

using reference::Pixel;

// Shared by the tests below. A typical test fills the screen with scribbleScreen, draws through
// the driver, repeats the same drawing on the returned copy with a model function, and ends with
// expectScreen. Drawing and model calls must come in the same order, since many raster operations
// read what is already there.
class ScreenOutputTest : public OutputTest {
 protected:
  // Says where the device colour and the pattern rows lie inside a realised pen or brush. The
  // 32768-colour build has its own layout, so offsets are taken from here instead of being written
  // into a test.
  const Layout& layout() const { return hiColor() ? kWide : kS3; }
  RECT screenRect() const {
    return {0, 0, static_cast<int16_t>(screenWidth()), static_cast<int16_t>(screenHeight())};
  }
  // Cuts the clip to the screen; without a clip the whole screen is returned. The result can be
  // empty or inverted, as for a clip of {20, 0, 20, 100}, so code that loops over it has to cope
  // with right <= left.
  RECT onScreen(std::optional<RECT> clip) const {
    RECT r = screenRect();
    if (clip) {
      r.left = std::max(r.left, clip->left);
      r.top = std::max(r.top, clip->top);
      r.right = std::min(r.right, clip->right);
      r.bottom = std::min(r.bottom, clip->bottom);
    }
    return r;
  }
  // Reads the colour out of the realised pen instead of converting the RGB value again, so the
  // model expects the value the driver itself stored when it made the pen.
  uint16_t penValue(const gdi::Pen& p) const {
    return layout().color(p.physical.bytes, layout().penColor);
  }

  // The engine's polyline: each segment cut to the screen area, drawn with its last pixel off,
  // kept inside the clip.
  void modelPolyline(PlainScreen& v, const std::vector<POINT>& points, int rop2, uint16_t value,
                     std::optional<RECT> clip = {}) {
    const RECT c = onScreen(clip);
    // Written as k + 1 < size() because size() - 1 would wrap round on an empty list. No points or
    // a single point therefore draw nothing. As a segment leaves out its last pixel, a joint is
    // supplied by the segment that starts there and is not drawn twice, which matters under XOR.
    for (size_t k = 0; k + 1 < points.size(); ++k)
      for (const Pixel& p : reference::screenSegment(points[k].x, points[k].y, points[k + 1].x,
                                                     points[k + 1].y, screenWidth(), screenHeight(),
                                                     c.left, c.top, c.right, c.bottom))
        ropScreenPixel(v, p.first, p.second, rop2, value);
  }

  // One scanline row of the model: the source of each pixel as memory scanlines give it, the
  // pattern anchored at the screen's origin, the runs cut to the screen.
  void modelRow(PlainScreen& v, int y, const std::vector<gdi::Run>& runs, const gdi::Pen* p,
                const gdi::PhysicalObject* b, const DrawModeValues& dm) {
    // Scanlines refuse a Rop2 outside 1-16, while the other figures wrap it. A caller modelling a
    // wrapped Rop2 through this function must pass the wrapped number, or the model stays blank.
    if (y < 0 || y >= screenHeight() || dm.rop2 < 1 || dm.rop2 > 16) return;
    // Runs are half-open: {10, 20} sets columns 10 to 19 and {30, 30} sets none. Clamping in int
    // keeps a run such as {-3000, 3000} within the columns that exist.
    for (const gdi::Run& r : runs)
      for (int x = std::max<int>(r.x1, 0); x < std::min<int>(r.x2, screenWidth()); ++x) {
        const auto src = scanlineSource(layout(), false, p ? &p->physical.bytes : nullptr,
                                        b ? &b->bytes : nullptr, dm, x, y);
        // A pixel can have no source at all, or one that is not to be written, such as a gap in a
        // hatch under transparent mode. In both cases the screen keeps its value.
        if (src && src->write) ropScreenPixel(v, x, y, dm.rop2, src->value);
      }
  }

  // Fills a polygon's spans row by row through modelRow, so polygon fills share the pattern and
  // background rules of scanlines. The clip is applied here because modelRow knows nothing of
  // clips.
  void modelSpans(PlainScreen& v, const std::vector<reference::Span>& spans, const gdi::Pen* p,
                  const gdi::PhysicalObject* b, const DrawModeValues& dm,
                  std::optional<RECT> clip) {
    const RECT c = onScreen(clip);
    for (const reference::Span& s : spans) {
      if (s.y < c.top || s.y >= c.bottom) continue;
      // With a clip from column 50 to 80, a span of 40 to 100 becomes 50 to 80. Once cut to the
      // screen, both ends fit the 16-bit fields of a run.
      const int x0 = std::max<int>(s.x0, c.left), x1 = std::min<int>(s.x1, c.right);
      if (x1 > x0)
        modelRow(v, s.y, {{static_cast<int16_t>(x0), static_cast<int16_t>(x1)}}, p, b, dm);
    }
  }

  // The rectangle's rule: a border of one pixel inside the figure when the pen is solid, the
  // brush inside it, both cut to the clip; nothing when the interior lies outside the clip.
  void modelRectangle(PlainScreen& v, RECT r, const gdi::Pen* p, const gdi::PhysicalObject* b,
                      const DrawModeValues& dm, std::optional<RECT> clip) {
    // Style 0 is a solid pen. Any other style, or no pen, gives no border, and the interior then
    // starts at the rectangle's own left and top instead of one pixel further in.
    const int border = p && p->physical.bytes[0] == 0 ? 1 : 0;
    const RECT c = onScreen(clip);
    if (c.right <= c.left || c.bottom <= c.top) return;
    // One dimension of the interior, as the half-open range start to end. The cut flags record
    // that the clip moved an end, so that the border on that side can be put out of view.
    struct Axis {
      int start, end;
      bool startCut, endCut, none;
    };
    // For a rectangle from 10 to 20 the interior is 11 to 19 with a border and 10 to 19 without.
    // The end is one less than the edge in both cases, so a rectangle without a pen leaves its
    // last column and row unpainted.
    auto axis = [&](int c0, int c1, int low, int high) {
      Axis a{c0 + border, c1 - 1, false, false, false};
      if (a.start < low) a = {low, a.end, true, false, false};
      // The two tests differ on purpose of the rule. An interior starting exactly at the clip's
      // right edge still goes on, because its left border is the last visible column. An interior
      // ending exactly at the clip's left edge drops the whole figure, although the right border
      // would be visible.
      if (a.start > high || a.end <= low) a.none = true;
      if (a.end > high) {
        a.end = high;
        a.endCut = true;
      }
      return a;
    };
    const Axis xs = axis(r.left, r.right, c.left, c.right);
    const Axis ys = axis(r.top, r.bottom, c.top, c.bottom);
    if (xs.none || ys.none) return;
    // Style 1 is a hollow brush, which leaves the interior alone. When the interior is empty, as
    // in a rectangle two pixels wide with a border, the runs are empty and just the border
    // remains.
    if (b && b->bytes[0] != 1)
      for (int y = ys.start; y < ys.end; ++y)
        modelRow(v, y, {{static_cast<int16_t>(xs.start), static_cast<int16_t>(xs.end)}}, nullptr, b,
                 dm);
    if (!border) return;
    // The border lies one pixel outside the interior: for 11 to 19 it is drawn at 10 and 19. On a
    // cut side it moves one further out, so it falls outside the clip and modelPolyline drops it.
    const auto l = static_cast<int16_t>(xs.start - 1 - xs.startCut);
    const auto t = static_cast<int16_t>(ys.start - 1 - ys.startCut);
    const auto rr = static_cast<int16_t>(xs.end + xs.endCut);
    const auto bb = static_cast<int16_t>(ys.end + ys.endCut);
    // Tracing the border as one closed polyline gives each corner to a single segment, so XOR does
    // not cancel it. The clip passed is already cut to the screen, and cutting it again changes
    // nothing.
    modelPolyline(v, {{l, t}, {rr, t}, {rr, bb}, {l, bb}, {l, t}}, dm.rop2, penValue(*p), c);
  }

  // The model's counterpart of drawMode, with the arguments in the same order: raster operation,
  // background mode, background colour, text colour. The mode is 2 for opaque and 1 for
  // transparent. The two calls must be given matching values.
  DrawModeValues values(int rop2, int16_t bkMode, uint32_t bk, uint32_t text) {
    return {rop2, bkMode, physical(bk), physical(text)};
  }

  // The four kinds of brush: solid, hatched, monochrome pattern, colour pattern.
  std::vector<gdi::PhysicalObject> brushes() {
    patternRowsUsed = true;
    // Callers pick a brush with round % 4 or walk the whole list, so the number and order of the
    // entries matter: index 3 has to stay the colour pattern.
    std::vector<gdi::PhysicalObject> out;
    out.push_back(brush({0, rgbA, 0}));
    out.push_back(brush({2, rgbA, 2}, rgbB, {5, 3}));
    gdi::BitmapImage mono;
    // Rows of a monochrome bitmap are padded to 16 bits, so each of the eight rows is one pattern
    // byte followed by a zero byte.
    mono.bits = {0xC5, 0, 0x3A, 0, 0x81, 0, 0x7E, 0, 0x0F, 0, 0xF0, 0, 0x55, 0, 0xAA, 0};
    out.push_back(brush(gdi::patternBrush(gdi::createBitmap(s, mono))));
    gdi::BitmapImage cell;
    // Two planes of 8 bits describe the 16 bits per pixel of the 32768-colour build. The palette
    // builds use one plane at the depth of the screen.
    cell.planes = hiColor() ? 2 : 1;
    cell.bitsPixel = static_cast<uint8_t>(hiColor() ? 8 : bpp());
    cell.widthBytes = static_cast<int16_t>(widthBytesFor(8, bpp()));
    PlainBitmap c(8, 8, cell.widthBytes, bpp());
    // Walks the cell row by row: i = 10 is column 2 of row 1. The values change from pixel to
    // pixel, so a pattern shifted by a column or a row shows up. The mask keeps the high-colour
    // values within 15 bits.
    for (int i = 0; i < 64; ++i)
      c.set(i % 8, i / 8,
            static_cast<uint16_t>(hiColor() ? (0x0F3C + 0x1357 * i) & 0x7FFF : 29 * i + 3));
    cell.bits = c.bytes;
    out.push_back(brush(gdi::patternBrush(gdi::createBitmap(s, cell))));
    return out;
  }

  // The low byte is red, as in a GDI COLORREF: this is red C8h, green 2Ah, blue 78h.
  const uint32_t rgbA = 0x00782AC8;
  const uint32_t rgbB = 0x0030D020;
};

// ---- every Rop2 on every path ----

TEST_P(ScreenOutputTest, EveryRop2OnEveryPath) {
  // Draws the figures at separate places on one screen for each raster operation, then compares
  // the whole screen once. A failure names the operation; the position of the wrong pixels tells
  // which path it was.
  const gdi::Pen p = pen(rgbA);
  std::vector<gdi::PhysicalObject> brushSet = brushes();
  // A closed path with a horizontal, a vertical and three slanting segments, so that different
  // directions and slopes pass through each raster operation.
  const std::vector<POINT> line = {{3, 40}, {60, 40}, {60, 90}, {10, 43}, {50, 3}, {3, 40}};
  for (int rop2 = 1; rop2 <= 16; ++rop2) {
    const std::string what = "rop2 " + std::to_string(rop2);
    // The seed changes with the operation. Varied contents are needed because most raster
    // operations combine the source with the pixel already there, and a plain background could
    // hide a wrong one.
    PlainScreen model = scribbleScreen(static_cast<uint32_t>(rop2));
    const FarPtr opaque = drawMode(rop2, gdi::kOpaque, rgbB, rgbA);
    const FarPtr transparent = drawMode(rop2, gdi::kTransparent, rgbB, rgbA);
    const DrawModeValues dm = values(rop2, 2, rgbB, rgbA);
    const DrawModeValues dmT = values(rop2, 1, rgbB, rgbA);

    EXPECT_EQ(paint.polyline(screenDevice(), line, &p, opaque).result, 1);
    modelPolyline(model, line, rop2, penValue(p));
    EXPECT_EQ(paint.scanlines(screenDevice(), 100, {{5, 77}, {80, 81}}, &p, {}, opaque).result, 1);
    modelRow(model, 100, {{5, 77}, {80, 81}}, &p, nullptr, dm);
    for (size_t k = 0; k < brushSet.size(); ++k) {
      // Each brush has its own rows: opaque on 110 + k and transparent on 120 + k, so brush 3 uses
      // rows 113 and 123.
      const auto y = static_cast<int16_t>(110 + k);
      paint.scanlines(screenDevice(), y, {{3, 70}}, nullptr, brushSet[k].buffer, opaque);
      modelRow(model, y, {{3, 70}}, nullptr, &brushSet[k], dm);
      paint.scanlines(screenDevice(), static_cast<int16_t>(y + 10), {{9, 50}}, nullptr,
                      brushSet[k].buffer, transparent);
      modelRow(model, y + 10, {{9, 50}}, nullptr, &brushSet[k], dmT);
      // Rectangles are 37 wide and 40 apart, so they do not touch: 100 to 137, then 140 to 177,
      // and so on. Odd brushes use transparent mode and even ones opaque.
      const RECT r{static_cast<int16_t>(100 + 40 * k), 130, static_cast<int16_t>(137 + 40 * k),
                   161};
      EXPECT_EQ(
          paint.rectangle(screenDevice(), r, &p, brushSet[k].buffer, k % 2 ? transparent : opaque)
              .result,
          1);
      modelRectangle(model, r, &p, &brushSet[k], k % 2 ? dmT : dm, {});
      if (!hiColor()) {
        // A self-crossing star, 80 wide but moved by just 50 per brush, so neighbours overlap. The
        // model has to draw them in the same order as the driver.
        const std::vector<POINT> star = {{static_cast<int16_t>(300 + 50 * k), 200},
                                         {static_cast<int16_t>(330 + 50 * k), 290},
                                         {static_cast<int16_t>(260 + 50 * k), 230},
                                         {static_cast<int16_t>(340 + 50 * k), 230},
                                         {static_cast<int16_t>(270 + 50 * k), 290}};
        EXPECT_EQ(paint
                      .polygon(screenDevice(), star, nullptr, brushSet[k].buffer,
                               k % 2 ? transparent : opaque)
                      .result,
                  1);
        std::vector<Pixel> pts;
        for (const POINT q : star) pts.emplace_back(q.x, q.y);
        modelSpans(model, reference::polygonSpans(pts), nullptr, &brushSet[k], k % 2 ? dmT : dm,
                   {});
      }
    }
    // Steps of three alternate between odd and even columns, and so between the two colours:
    // column 0 takes rgbB, column 3 rgbA, column 6 rgbB.
    for (int x = 0; x < 40; x += 3) {
      const uint32_t color = physical(x % 2 ? rgbA : rgbB);
      // A successful write returns 1 on the 32768-colour build and 0 on the others. Failure is a
      // different value, 80000000h, which the tests of points outside the screen expect.
      EXPECT_EQ(gdi::pixel(s, screenDevice(), static_cast<int16_t>(x), 300, color, opaque),
                hiColor() ? 1u : 0u);
      ropScreenPixel(model, x, 300, rop2, valueOf(color));
    }
    expectScreen(model, what);
    expectDefaultClip();
  }
}

// ---- polylines ----

TEST_P(ScreenOutputTest, ClosedSquareSetsEachBorderPixelOnce) {
  // Raster operation 7 is XOR, which exposes a pixel drawn twice because it returns to its old
  // value. Four sides of ten pixels, each without its last point, give the 40 changed pixels.
  const gdi::Pen p = pen(rgbA);
  const std::vector<POINT> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  const PlainScreen start = screen();
  paint.polyline(screenDevice(), square, &p, drawMode(7));
  const PlainScreen once = screen();
  int set = 0;
  // Looks one row and column beyond the square, so that a side running too far is noticed as well.
  for (int y = 0; y <= 11; ++y)
    for (int x = 0; x <= 11; ++x) {
      const bool border = (x == 0 || x == 10 || y == 0 || y == 10) && x <= 10 && y <= 10;
      const bool changed = pixel(once, x, y) != pixel(start, x, y);
      EXPECT_EQ(changed, border) << x << "," << y;
      set += changed;
    }
  EXPECT_EQ(set, 40);
  // Drawing the same outline again under XOR has to bring the starting screen back exactly.
  paint.polyline(screenDevice(), square, &p, drawMode(7));
  expectScreen(start, "XOR twice");
}

// The expected columns are written out by hand, so these cases check the driver without relying on
// the reference segment model.
struct RowCase {
  POINT a, b;
  int first, last;  // columns set on row a.y
};

TEST_P(ScreenOutputTest, HorizontalSegmentsStopShortOfTheirLastPoint) {
  const int w = screenWidth();
  // Direction decides which end is left off: 10 to 2 sets columns 3 to 10, while 2 to 10 sets 2 to
  // 9. A segment running off the right edge still sets the last column, because its real end lies
  // further out.
  const RowCase cases[] = {
      {{10, 5}, {2, 5}, 3, 10},
      {{2, 5}, {10, 5}, 2, 9},
      {{100, 100}, {2000, 100}, 100, w - 1},
      {{2000, 100}, {100, 100}, 101, w - 1},
      {{-30000, 7}, {30000, 7}, 0, w - 1},
      // Leaving through the left edge: column 0 is drawn, the end moved past it is not.
      {{10, 5}, {-50, 5}, 0, 10},
      {{-50, 5}, {10, 5}, 0, 9},
  };
  const gdi::Pen p = pen(rgbA);
  for (const RowCase& c : cases) {
    // Each case starts from a fresh screen, so its result does not depend on the rows drawn before
    // it.
    const PlainScreen start = scribbleScreen(3);
    PlainScreen model = start;
    EXPECT_EQ(paint.polyline(screenDevice(), {c.a, c.b}, &p, drawMode(13)).result, 1);
    for (int x = c.first; x <= c.last; ++x) setPixel(model, x, c.a.y, penValue(p));
    expectScreen(model, std::to_string(c.a.x) + " to " + std::to_string(c.b.x));
  }
  expectDefaultClip();
}

// Drawing nothing still counts as success: the driver answers 1 for a single point, a segment of
// no length, an empty clip, a segment wholly off the screen, and a missing or null pen.
TEST_P(ScreenOutputTest, SegmentsThatDrawNothing) {
  const gdi::Pen p = pen(rgbA);
  const PlainScreen start = scribbleScreen(4);
  const FarPtr dm = drawMode(13);
  EXPECT_EQ(paint.polyline(screenDevice(), {{5, 5}}, &p, dm).result, 1);
  EXPECT_EQ(paint.polyline(screenDevice(), {{5, 5}, {5, 5}}, &p, dm).result, 1);
  EXPECT_EQ(paint.polyline(screenDevice(), {{5, 5}, {90, 40}}, &p, dm, RECT{20, 0, 20, 100}).result,
            1);
  EXPECT_EQ(paint.polyline(screenDevice(), {{-50, -50}, {-10, 300}}, &p, dm).result, 1);
  EXPECT_EQ(paint.polyline(screenDevice(), {{5, 5}, {90, 40}}, nullptr, dm).result, 1);
  const gdi::Pen nullPen = pen(rgbA, gdi::kPenNull);
  EXPECT_EQ(paint.polyline(screenDevice(), {{5, 5}, {90, 40}}, &nullPen, dm).result, 1);
  // A pen whose style byte is not 0 draws nothing either.
  std::vector<uint8_t> odd = p.physical.bytes;
  // The altered pen goes straight to output as a raw record, because paint.polyline takes a
  // gdi::Pen. Style number 18 is the polyline.
  odd[0] = 3;
  EXPECT_EQ(output({screenDevice(), 18, {{5, 5}, {90, 40}}, record(odd), {}, dm, {}}), 1);
  expectScreen(start);
  expectDefaultClip();
}

// The line crosses column 0 at about row 300, well after its start. Cutting the far end must not
// lose the first pixel, which is read on its own before the whole screen is compared.
TEST_P(ScreenOutputTest, SegmentCutAtTheLeftStillSetsItsFirstPixel) {
  const gdi::Pen p = pen(rgbA);
  PlainScreen model = scribbleScreen(5);
  paint.polyline(screenDevice(), {{100, 100}, {-50, 400}}, &p, drawMode(13));
  modelPolyline(model, {{100, 100}, {-50, 400}}, 13, penValue(p));
  EXPECT_EQ(pixel(screen(), 100, 100), penValue(p));
  expectScreen(model);
}

// A segment leaving through the top or the left edge sets its pixel on row 0 or column 0:
// the end moved onto the edge lies one unit outside the screen, so the last pixel left off is
// not a visible one.
TEST_P(ScreenOutputTest, SegmentsLeavingThroughTheTopOrLeftKeepTheirEdgePixel) {
  struct EdgeCase {
    POINT a, b;
    POINT edge;  // must be set
  };
  // The third case runs at 45 degrees from (30, 20), so it reaches row 0 at column 10, the pixel
  // that must be set.
  const EdgeCase cases[] = {
      {{100, 100}, {100, -50}, {100, 0}}, {{10, 5}, {-50, 5}, {0, 5}},
      {{30, 20}, {-10, -20}, {10, 0}},    {{40, 3}, {-200, 9}, {0, 5}},
      {{7, 60}, {2, -300}, {6, 0}},
  };
  const gdi::Pen p = pen(rgbA);
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y);
    PlainScreen model = scribbleScreen(6);
    EXPECT_EQ(paint.polyline(screenDevice(), {c.a, c.b}, &p, drawMode(13)).result, 1);
    // Checked directly as well as through the model, so that an edge pixel missing from both the
    // driver and the model would still be caught.
    EXPECT_EQ(pixel(screen(), c.edge.x, c.edge.y), penValue(p));
    modelPolyline(model, {c.a, c.b}, 13, penValue(p));
    expectScreen(model);
  }
  expectDefaultClip();
}

// Every segment between two points of a 9 x 9 grid around each corner of the screen, both
// ways: the pixels inside the corner's window as the engine draws the cut segment, and nothing
// anywhere else.
TEST_P(ScreenOutputTest, EverySegmentOfAGridAroundEachCorner) {
  // Each corner has 81 points and so 6480 ordered pairs. Comparing the whole screen after each
  // would be slow, so a small window is checked and restored each time, and the full comparison is
  // made once at the end.
  const gdi::Pen p = pen(rgbA);
  const uint16_t v = penValue(p);
  const FarPtr dm = drawMode(13);
  const PlainScreen start = scribbleScreen(6);
  int failures = 0;
  for (const int cx : {0, screenWidth()})
    for (const int cy : {0, screenHeight()}) {
      // Points lie two apart from 8 before the corner to 8 after it, so segments start and end on
      // either side of both edges.
      std::vector<POINT> grid;
      for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i)
          grid.push_back(
              {static_cast<int16_t>(cx - 8 + 2 * i), static_cast<int16_t>(cy - 8 + 2 * j)});
      for (const POINT a : grid)
        for (const POINT b : grid) {
          if (a.x == b.x && a.y == b.y) continue;
          paint.polyline(screenDevice(), {a, b}, &p, dm);
          std::set<Pixel> expected;
          for (const Pixel& q :
               reference::screenSegment(a.x, a.y, b.x, b.y, screenWidth(), screenHeight(), 0, 0,
                                        screenWidth(), screenHeight()))
            expected.insert(q);
          bool same = true;
          // The window reaches one pixel beyond the grid on the near side and is cut to the
          // screen, since live pixels can be read just where the screen has them.
          for (int y = std::max(cy - 9, 0); y < std::min(cy + 9, screenHeight()); ++y)
            for (int x = std::max(cx - 9, 0); x < std::min(cx + 9, screenWidth()); ++x) {
              const uint16_t want = expected.count({x, y}) ? v : pixel(start, x, y);
              same = same && livePixel(x, y) == want;
              // Back as it was for the next segment.
              setLivePixel(x, y, pixel(start, x, y));
            }
          // Reports the first four failures and stays quiet after that; one fault could otherwise
          // produce thousands of messages. The counter moves on failing segments alone.
          if (!same && failures++ < 4)
            ADD_FAILURE() << "(" << a.x << "," << a.y << ")-(" << b.x << "," << b.y << ")";
        }
    }
  // Whatever strayed outside the windows would still be there.
  expectScreen(start, "after every segment");
  expectDefaultClip();
}

// Points anywhere in the 16-bit space, with and without a clip rectangle.
TEST_P(ScreenOutputTest, RandomSegmentsAcrossTheWholeCoordinateSpace) {
  // A fixed seed makes a failing round repeatable.
  std::mt19937 rng(91);
  std::uniform_int_distribution<int> far(-32768, 32767), near(-200, 1200);
  const gdi::Pen p = pen(rgbA);
  PlainScreen model = scribbleScreen(7);
  for (int round = 0; round < 60; ++round) {
    std::vector<POINT> points;
    for (int k = 0; k < 5; ++k) {
      // Odd rounds pick from the whole 16-bit range, where the differences between two points no
      // longer fit in 16 bits. Even rounds stay near the screen, so that more of the segments are
      // visible.
      auto pick = [&] { return static_cast<int16_t>(round % 2 ? far(rng) : near(rng)); };
      points.push_back({pick(), pick()});
    }
    std::optional<RECT> clip;
    // Two rounds in three have a clip. Its corners are independent of each other, so it can be
    // empty, inverted or partly off the screen.
    if (round % 3)
      clip = RECT{static_cast<int16_t>(near(rng) / 2), static_cast<int16_t>(near(rng) / 2),
                  static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng))};
    // Every fourth round uses XOR, where a pixel drawn twice or left out differs from the model.
    // The screen is not reset between rounds, so what earlier rounds drew is the background for
    // later ones.
    const int rop2 = round % 4 == 0 ? 7 : 13;
    paint.polyline(screenDevice(), points, &p, drawMode(rop2), clip);
    modelPolyline(model, points, rop2, penValue(p), clip);
    expectScreen(model, "round " + std::to_string(round));
    expectDefaultClip();
  }
}

// ---- scanlines ----

TEST_P(ScreenOutputTest, ScanlineCasesOfTheRules) {
  // Calls that should draw nothing have no matching modelRow call. Anything they did draw would
  // show in the one comparison at the end.
  const gdi::Pen p = pen(rgbA);
  const gdi::PhysicalObject hollow = brush({1, rgbA, 0});
  const gdi::Pen nullPen = pen(rgbA, gdi::kPenNull);
  PlainScreen model = scribbleScreen(8);
  const FarPtr dm = drawMode(13);
  const DrawModeValues dmv = values(13, 2, 0xFFFFFF, 0);
  // (10, 20) fills columns 10-19, (30, 30) nothing.
  paint.scanlines(screenDevice(), 5, {{10, 20}, {30, 30}}, &p, {}, dm);
  modelRow(model, 5, {{10, 20}}, &p, nullptr, dmv);
  // A hollow brush takes the pen; with a null pen nothing is drawn.
  paint.scanlines(screenDevice(), 6, {{0, 50}}, &p, hollow.buffer, dm);
  modelRow(model, 6, {{0, 50}}, &p, nullptr, dmv);
  // Row 7 is tried with a null pen and with no pen at all. Neither gives the hollow brush anything
  // to fall back on, so the row keeps its old contents.
  paint.scanlines(screenDevice(), 7, {{0, 50}}, &nullPen, hollow.buffer, dm);
  paint.scanlines(screenDevice(), 7, {{0, 50}}, nullptr, hollow.buffer, dm);
  // Runs are cut to the screen, however long; rows off it draw nothing; so does a bad Rop2.
  paint.scanlines(screenDevice(), 8, {{-3000, 3000}}, &p, {}, dm);
  modelRow(model, 8, {{-3000, 3000}}, &p, nullptr, dmv);
  paint.scanlines(screenDevice(), static_cast<int16_t>(screenHeight() - 1),
                  {{static_cast<int16_t>(screenWidth() - 5), 2000}}, &p, {}, dm);
  modelRow(model, screenHeight() - 1, {{static_cast<int16_t>(screenWidth() - 5), 2000}}, &p,
           nullptr, dmv);
  // These rows are just above the screen, just below it and far below it. The model is left alone
  // for them.
  for (const int y : {-1, screenHeight(), 1000, 32000})
    paint.scanlines(screenDevice(), static_cast<int16_t>(y), {{0, 100}}, &p, {}, dm);
  for (const int rop : {0, 17})
    paint.scanlines(screenDevice(), 9, {{0, 100}}, &p, {}, drawMode(rop));
  // The clip rectangle is not used.
  output({screenDevice(), 4, {{0, 10}, {0, 30}}, p.physical.buffer, {}, dm, RECT{5, 5, 6, 6}});
  // In a raw scanline call the y of the first point is the row, here 10, and each further point
  // holds the start and end of a run, here 0 to 30. The small clip given would have cut off nearly
  // all of it.
  modelRow(model, 10, {{0, 30}}, &p, nullptr, dmv);
  expectScreen(model);
  expectDefaultClip();
}

TEST_P(ScreenOutputTest, HatchesHonourTheBackgroundModeMonochromePatternsNever) {
  // The two brushes are drawn on neighbouring rows in the same transparent mode. The hatch must
  // leave its gaps untouched, while the pattern must still write both of its colours.
  const gdi::PhysicalObject hatch = brush({2, rgbA, 5}, rgbB);
  gdi::BitmapImage image;
  image.bits = {0x5A, 0, 0x5A, 0, 0x5A, 0, 0x5A, 0, 0x5A, 0, 0x5A, 0, 0x5A, 0, 0x5A, 0};
  const gdi::PhysicalObject pattern = brush(gdi::patternBrush(gdi::createBitmap(s, image)));
  const PlainScreen start = scribbleScreen(9);
  const FarPtr transparent = drawMode(13, gdi::kTransparent, 0xFFFFFF, 0x0000FF);
  paint.scanlines(screenDevice(), 20, {{0, 64}}, nullptr, hatch.buffer, transparent);
  paint.scanlines(screenDevice(), 21, {{0, 64}}, nullptr, pattern.buffer, transparent);
  const PlainScreen now = screen();
  // The pattern row follows the screen row modulo 8, so row 20 uses row 4 of the hatch.
  const uint8_t row = hatch.bytes[layout().brushMono + (20 & 7)];
  for (int x = 0; x < 64; ++x) {
    // The highest bit is the leftmost pixel. A clear bit is a gap in the hatch, where the old
    // screen contents must show through.
    if (!((row >> (7 - x % 8)) & 1)) {
      EXPECT_EQ(pixel(now, x, 20), pixel(start, x, 20)) << x;
    }
    // A set bit takes the background colour and a clear one the text colour. 5Ah is 01011010, so
    // column 0 is red, the text colour, and column 1 is white.
    const bool bit = (0x5A >> (7 - x % 8)) & 1;
    EXPECT_EQ(pixel(now, x, 21), valueOf(physical(bit ? 0xFFFFFF : 0x0000FF))) << x;
  }
}

// Inside a scanline group the calls after the first solid one only draw runs, in that call's
// colour; after the group the engine is set up again.
TEST_P(ScreenOutputTest, ScanlineGroupKeepsTheFirstSolidCallsColour) {
  const gdi::PhysicalObject first = brush({0, 0x0000FF, 0}), other = brush({0, 0x00FF00, 0});
  const FarPtr dm = drawMode(13);
  // At 4 bits per pixel the stored brush colour is wider than a pixel, so just its low four bits
  // can be compared with what is read from the screen.
  const uint16_t red =
      layout().color(first.bytes, layout().brushColor) & (bpp() == 4 ? 0xF : 0xFFFF);
  const uint16_t green =
      layout().color(other.bytes, layout().brushColor) & (bpp() == 4 ? 0xF : 0xFFFF);
  // The 32768-colour build hands both the start of a group (80) and its end (81) back to GDI, so
  // there is no group state to test.
  if (hiColor()) {
    EXPECT_EQ(output({screenDevice(), 80, {}, {}, {}, dm, {}}), gdi::kOutputSimulate);
    EXPECT_EQ(output({screenDevice(), 81, {}, {}, {}, dm, {}}), gdi::kOutputSimulate);
    return;
  }
  EXPECT_EQ(output({screenDevice(), 80, {}, {}, {}, dm, {}}), 1);
  paint.scanlines(screenDevice(), 30, {{0, 10}}, nullptr, first.buffer, dm);
  paint.scanlines(screenDevice(), 31, {{0, 10}}, nullptr, other.buffer, dm);
  // The second call was given the green brush, yet its run is red: inside the group the colour of
  // the first call holds.
  EXPECT_EQ(pixel(screen(), 5, 31), red);
  // Another style inside the group sets the engine up for itself.
  paint.polyline(screenDevice(), {{0, 40}, {10, 40}}, nullptr, dm);
  paint.scanlines(screenDevice(), 32, {{0, 10}}, nullptr, other.buffer, dm);
  // The polyline in between had no pen and drew nothing, but it still ended the hold of the red
  // brush. The next scanline call sets its own colour, and row 33 then stays green although it is
  // given the red brush.
  EXPECT_EQ(pixel(screen(), 5, 32), green);
  paint.scanlines(screenDevice(), 33, {{0, 10}}, nullptr, first.buffer, dm);
  EXPECT_EQ(pixel(screen(), 5, 33), green);
  EXPECT_EQ(output({screenDevice(), 81, {}, {}, {}, dm, {}}), 1);
  paint.scanlines(screenDevice(), 34, {{0, 10}}, nullptr, first.buffer, dm);
  // Closing the group drops the held colour, so a call outside it uses its own brush again.
  EXPECT_EQ(pixel(screen(), 5, 34), red);
  expectDefaultClip();
}

// ---- rectangles ----

TEST_P(ScreenOutputTest, RectanglesOfTheRules) {
  const gdi::Pen p = pen(rgbA);
  // A colour the device has exactly, so that the brush is solid.
  const gdi::PhysicalObject solid = brush({0, 0x00FF00, 0});
  const uint16_t pv = penValue(p), bv = valueOf(physical(0x00FF00));
  const FarPtr dm = drawMode(13);
  // The expected areas are listed as plain rectangles, which checks the driver apart from
  // modelRectangle and its clipping arithmetic.
  struct Case {
    RECT rect;
    bool pen;
    std::optional<RECT> clip;
    std::vector<RECT> penRects, brushRects;  // inclusive-exclusive areas
  };
  // From 10 to 20 with a pen, the border is on 10 and 19 and the fill on 11 to 18. Without a pen
  // the fill is 10 to 18 and column and row 19 stay as they were. A width of two leaves room for
  // the border alone.
  const Case cases[] = {
      {{10, 10, 20, 20},
       true,
       {},
       {{10, 10, 20, 11}, {10, 19, 20, 20}, {10, 10, 11, 20}, {19, 10, 20, 20}},
       {{11, 11, 19, 19}}},
      {{10, 10, 20, 20}, false, {}, {}, {{10, 10, 19, 19}}},
      {{10, 10, 12, 20}, true, {}, {{10, 10, 12, 20}}, {}},
      // The interior lies outside the clip: nothing, although the right border would not.
      {{0, 0, 10, 10}, true, RECT{9, 0, 30, 30}, {}, {}},
  };
  for (const Case& c : cases) {
    const PlainScreen start = scribbleScreen(10);
    PlainScreen model = start;
    EXPECT_EQ(
        paint.rectangle(screenDevice(), c.rect, c.pen ? &p : nullptr, solid.buffer, dm, c.clip)
            .result,
        1);
    // Fill and border areas do not overlap, and setPixel simply stores the value, so the corners
    // shared by two border strips do no harm.
    for (const RECT& r : c.brushRects)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) setPixel(model, x, y, bv);
    for (const RECT& r : c.penRects)
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) setPixel(model, x, y, pv);
    expectScreen(model, std::to_string(c.rect.right) + (c.pen ? " with pen" : ""));
    expectDefaultClip();
  }
}

TEST_P(ScreenOutputTest, RandomRectanglesWithClips) {
  std::mt19937 rng(13);
  // Sizes start at -5, so empty and inverted rectangles turn up too. The model gives these no
  // interior, but may still trace their border.
  std::uniform_int_distribution<int> near(-60, 900), size(-5, 300);
  const gdi::Pen p = pen(rgbA);
  std::vector<gdi::PhysicalObject> brushSet = brushes();
  PlainScreen model = scribbleScreen(11);
  for (int round = 0; round < 48; ++round) {
    const auto l = static_cast<int16_t>(near(rng)), t = static_cast<int16_t>(near(rng) * 2 / 3);
    const RECT r{l, t, static_cast<int16_t>(l + size(rng)), static_cast<int16_t>(t + size(rng))};
    std::optional<RECT> clip;
    if (round % 2)
      clip = RECT{static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng) / 2),
                  static_cast<int16_t>(near(rng) + 300), static_cast<int16_t>(near(rng) + 200)};
    // The brush and the pen both depend on round % 4, so the colour pattern, index 3, is the one
    // drawn without a border.
    const gdi::PhysicalObject& b = brushSet[round % 4];
    const int rop2 = round % 5 == 0 ? 7 : 13;
    const int16_t mode = round % 3 ? gdi::kOpaque : gdi::kTransparent;
    const bool withPen = round % 4 != 3;
    paint.rectangle(screenDevice(), r, withPen ? &p : nullptr, b.buffer,
                    drawMode(rop2, mode, rgbB, rgbA), clip);
    modelRectangle(model, r, withPen ? &p : nullptr, &b, values(rop2, mode, rgbB, rgbA), clip);
    expectScreen(model, "round " + std::to_string(round));
    expectDefaultClip();
  }
}

// ---- polygons ----

TEST_P(ScreenOutputTest, TriangleFillsFiftyFivePixels) {
  // Row 0 has ten pixels, row 1 nine, and so on down to one on row 9: 55 in all. The right and
  // bottom edges of the triangle are left out.
  const gdi::PhysicalObject solid = brush({0, 0x00FF00, 0});
  const uint16_t bv = valueOf(physical(0x00FF00));
  const PlainScreen start = scribbleScreen(12);
  PlainScreen model = start;
  const gdi::Drawn d = paint.polygon(screenDevice(), {{0, 0}, {10, 0}, {0, 10}}, nullptr,
                                     solid.buffer, drawMode(13));
  // On the 32768-colour build the driver declines and the painter simulates the fill. The return
  // value differs, but the pixels expected below are the same.
  EXPECT_EQ(d.result, hiColor() ? gdi::kOutputSimulate : 1);
  EXPECT_EQ(d.simulated, hiColor());
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10 - y; ++x) setPixel(model, x, y, bv);
  expectScreen(model);
  expectDefaultClip();
}

// The 32768-colour build draws no polygons: GDI simulates them (above).
class ScreenPolygonTest : public ScreenOutputTest {};

TEST_P(ScreenPolygonTest, PolygonsOfMoreThanAHundredPointsGoBackToGdi) {
  std::vector<POINT> points;
  // A hundred steps of 0.0622 make 6.22 radians, just short of a full turn, so the points go
  // nearly once round a circle of radius 100 about (200, 200).
  for (int i = 0; i < 101; ++i)
    points.push_back({static_cast<int16_t>(200 + std::lround(100 * std::cos(i * 0.0622))),
                      static_cast<int16_t>(200 + std::lround(100 * std::sin(i * 0.0622)))});
  const gdi::Pen p = pen(rgbA);
  const gdi::PhysicalObject solid = brush({0, rgbB, 0}), hollow = brush({1, rgbB, 0});
  const FarPtr dm = drawMode(13);
  const PlainScreen start = scribbleScreen(14);
  // The call goes straight to output, style 22, so that the driver's refusal is seen and no
  // simulation steps in. A refused polygon must leave the screen untouched, border included.
  EXPECT_EQ(output({screenDevice(), 22, points, p.physical.buffer, solid.buffer, dm, {}}),
            gdi::kOutputSimulate);
  expectScreen(start, "refused");
  PlainScreen model = start;
  // With a hollow brush there is nothing to fill, so the limit on points does not apply and the
  // border is drawn. The model adds no closing segment: the border follows the points as given.
  EXPECT_EQ(output({screenDevice(), 22, points, p.physical.buffer, hollow.buffer, dm, {}}), 1);
  modelPolyline(model, points, 13, penValue(p));
  expectScreen(model, "border only");
  // Fewer than three points fill nothing; a two-point border is a line.
  EXPECT_EQ(
      output(
          {screenDevice(), 22, {{300, 300}, {340, 320}}, p.physical.buffer, solid.buffer, dm, {}}),
      1);
  modelPolyline(model, {{300, 300}, {340, 320}}, 13, penValue(p));
  // One point and no pen leaves neither fill nor border, yet the call succeeds.
  EXPECT_EQ(output({screenDevice(), 22, {{300, 300}}, {}, solid.buffer, dm, {}}), 1);
  expectScreen(model, "short lists");
  expectDefaultClip();
}

// Random polygons, self-crossing ones and ones reaching across the whole coordinate space,
// against the even-odd rule, with and without clips and borders.
TEST_P(ScreenOutputTest, RandomPolygonsFollowTheEvenOddRule) {
  std::mt19937 rng(17);
  std::uniform_int_distribution<int> near(-100, 1100), far(-32768, 32767), n(3, 12);
  const gdi::Pen p = pen(rgbA);
  std::vector<gdi::PhysicalObject> brushSet = brushes();
  PlainScreen model = scribbleScreen(15);
  for (int round = 0; round < 40; ++round) {
    std::vector<POINT> points;
    std::vector<Pixel> pts;
    const int count = n(rng);
    for (int k = 0; k < count; ++k) {
      // In every fifth round the first vertex can lie anywhere in the 16-bit space, which gives
      // very long edges that cross the screen at odd slopes.
      const bool wide = round % 5 == 4 && k == 0;
      const POINT q{static_cast<int16_t>(wide ? far(rng) : near(rng)),
                    static_cast<int16_t>(wide ? far(rng) : near(rng) * 3 / 4)};
      points.push_back(q);
      pts.emplace_back(q.x, q.y);
    }
    std::optional<RECT> clip;
    if (round % 2)
      clip = RECT{static_cast<int16_t>(near(rng) / 2), static_cast<int16_t>(near(rng) / 3),
                  static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng))};
    const gdi::PhysicalObject& b = brushSet[round % 4];
    const bool withPen = round % 3 == 0;
    // Raster operation 10 depends on the old pixel, so a pixel filled twice would differ from the
    // model; the copying operation 13 would hide it.
    const int rop2 = round % 4 == 1 ? 10 : 13;
    const DrawModeValues dm = values(rop2, 2, rgbB, rgbA);
    paint.polygon(screenDevice(), points, withPen ? &p : nullptr, b.buffer,
                  drawMode(rop2, gdi::kOpaque, rgbB, rgbA), clip);
    // The fill comes first and the border after it, with the pen kept out of the fill. Under
    // operation 13 the border has to overwrite the fill where they meet.
    modelSpans(model, reference::polygonSpans(pts), nullptr, &b, dm, clip);
    // The border: the driver's own, or the polyline GDI asks for after simulating the fill.
    if (withPen) modelPolyline(model, points, rop2, penValue(p), clip);
    expectScreen(model, "round " + std::to_string(round));
    expectDefaultClip();
  }
}

// The same polygon on the screen, simulated by GDI in a memory bitmap, and on the 32768-colour
// screen (which GDI simulates too) covers the same pixels.
TEST_P(ScreenOutputTest, ScreenPolygonEqualsTheSimulatedOne) {
  const std::vector<POINT> star = {{40, 10}, {70, 100}, {0, 40}, {80, 40}, {10, 100}};
  const gdi::PhysicalObject solid = brush({0, 0xFFFFFF, 0});
  const FarPtr dm = drawMode(13);
  // The returned copy is not needed here. The area is painted black next, because the check below
  // takes any white pixel as part of the star, and leftover contents could be white.
  scribbleScreen(16);
  for (int y = 0; y < 110; ++y)
    paint.scanlines(screenDevice(), static_cast<int16_t>(y), {{0, 90}}, nullptr,
                    brush({0, 0, 0}).buffer, dm);
  paint.polygon(screenDevice(), star, nullptr, solid.buffer, dm);
  const MemBitmap m = bitmap(90, 110, true);
  paint.polygon(m.header, star, nullptr, solid.buffer, dm);
  const PlainScreen now = screen();
  const PlainBitmap mono = read(m);
  std::vector<Pixel> pts;
  for (const POINT q : star) pts.emplace_back(q.x, q.y);
  std::set<Pixel> expected;
  // The middle of this star is enclosed twice, so the even-odd rule leaves it empty. A fill by
  // winding number would fail here.
  for (const reference::Span& sp : reference::polygonSpans(pts))
    for (int x = sp.x0; x < sp.x1; ++x) expected.insert({x, sp.y});
  const uint16_t white = valueOf(physical(0xFFFFFF));
  for (int y = 0; y < 110; ++y)
    for (int x = 0; x < 90; ++x) {
      const bool in = expected.count({x, y}) > 0;
      // ASSERT stops at the first wrong pixel, which avoids thousands of messages when the shape
      // is off.
      ASSERT_EQ(pixel(now, x, y) == white, in) << "screen " << x << "," << y;
      ASSERT_EQ(mono.get(x, y) == 1, in) << "memory " << x << "," << y;
    }
}

// A Rop2 outside 1-16 is taken as (Rop2 - 1) AND 0Fh on the screen, as in memory; scanlines
// refuse it.
TEST_P(ScreenOutputTest, Rop2OutsideTheRangeWrapsExceptInScanlines) {
  const gdi::Pen p = pen(rgbA);
  const gdi::PhysicalObject solid = brush({0, 0x00FF00, 0});
  PlainScreen model = scribbleScreen(20);
  for (const int rop2 : {0, 17, 23, -9}) {
    // 0 becomes 16, 17 becomes 1, and both 23 and -9 become 7. For -9, the low four bits of -10
    // are 6, and adding 1 gives 7.
    const int as = ((rop2 - 1) & 0x0F) + 1;
    const FarPtr dm = drawMode(rop2);
    paint.polyline(screenDevice(), {{2, 2}, {90, 30}}, &p, dm);
    modelPolyline(model, {{2, 2}, {90, 30}}, as, penValue(p));
    paint.rectangle(screenDevice(), {100, 10, 130, 40}, &p, solid.buffer, dm);
    modelRectangle(model, {100, 10, 130, 40}, &p, &solid, values(as, 2, 0xFFFFFF, 0), {});
    gdi::pixel(s, screenDevice(), 200, 5, physical(rgbA), dm);
    ropScreenPixel(model, 200, 5, as, valueOf(physical(rgbA)));
    // There is no model call for this one: all four numbers lie outside 1-16, so the scanline must
    // leave row 50 alone.
    paint.scanlines(screenDevice(), 50, {{0, 100}}, &p, {}, dm);
    if (!hiColor()) {
      paint.polygon(screenDevice(), {{300, 10}, {340, 60}, {280, 50}}, nullptr, solid.buffer, dm);
      modelSpans(model, reference::polygonSpans({{300, 10}, {340, 60}, {280, 50}}), nullptr, &solid,
                 values(as, 2, 0xFFFFFF, 0), {});
    }
  }
  expectScreen(model);
  expectDefaultClip();
}

// Before the device is initialised the screen entries touch no port.
TEST_P(ScreenOutputTest, NothingReachesTheBoardBeforeTheDeviceIsEnabled) {
  // A separate session in which the driver is loaded and asked for its device information, but the
  // device is not enabled.
  gdi::Session early(GetParam().build, configOf(GetParam()), gdi::Startup::LoadOnly);
  early.requestGdiInfo();
  const FarPtr pdevice = early.allocate(32);
  // The device block is made by hand, as no enable call has filled one. Its first word marks it as
  // the screen, which sends the calls to the screen entries and not to the memory bitmap ones.
  early.machine().memory().store<int16_t>(pdevice, driver::kScreenDeviceType);
  const gdi::Pen p = gdi::createPen(early, {0, {1, 0}, 0});
  const FarPtr dm = gdi::createDrawMode(early, {});
  // Counted after the setup, so the final comparison covers the drawing, pixel and search calls
  // alone.
  const uint64_t before = early.machine().board().accessCount();
  EXPECT_EQ(gdi::output(early, {pdevice, 18, {{0, 0}, {9, 9}}, p.physical.buffer, {}, dm, {}}), 0);
  EXPECT_EQ(gdi::output(early, {pdevice, 4, {{0, 3}, {0, 9}}, p.physical.buffer, {}, dm, {}}), 0);
  // With a drawing mode the call is a write, and with a null one, as in the next call, a read.
  // Both must fail without reaching the board.
  EXPECT_EQ(gdi::pixel(early, pdevice, 3, 3, 0, dm), 0x80000000u);
  EXPECT_EQ(gdi::pixel(early, pdevice, 3, 3, 0, {}), 0x80000000u);
  EXPECT_EQ(gdi::scanLR(early, pdevice, 3, 3, 0, 0), 0x8000);
  EXPECT_EQ(early.machine().board().accessCount(), before);
}

// While a palette translation is set, the screen draws with the translated pen, brush and
// drawing mode.
class ScreenOutputPaletteTest : public ScreenOutputTest {};

TEST_P(ScreenOutputPaletteTest, PaletteTranslationAppliesToTheScreen) {
  const FarPtr table = s.allocate(512);
  auto* entries = reinterpret_cast<uint16_t*>(mem().span(table, 512));
  // XOR with 5Ah changes every index, so a path that skipped the translation could not pass by
  // chance.
  for (int i = 0; i < 256; ++i) entries[i] = static_cast<uint16_t>(i ^ 0x5A);
  s.call(gdi::ordinal::kSetPalTrans, {table});
  const gdi::Pen p = pen(rgbA);
  const gdi::PhysicalObject solid = brush({0, 0x00FF00, 0});
  const FarPtr dm = drawMode(13);
  paint.polyline(screenDevice(), {{0, 0}, {10, 0}}, &p, dm);
  paint.rectangle(screenDevice(), {0, 5, 10, 15}, nullptr, solid.buffer, dm);
  paint.scanlines(screenDevice(), 20, {{0, 10}}, &p, {}, dm);
  const PlainScreen now = screen();
  // The realised pen keeps its untranslated index although it was made while the table was set.
  // The translation is applied at drawing time, hence the XOR on the expected value.
  EXPECT_EQ(pixel(now, 3, 0), penValue(p) ^ 0x5A);
  EXPECT_EQ(pixel(now, 3, 7), valueOf(physical(0x00FF00)) ^ 0x5A);
  EXPECT_EQ(pixel(now, 3, 20), penValue(p) ^ 0x5A);
  // Memory bitmaps keep the indices as they are.
  const MemBitmap b = bitmap(10, 1, false);
  paint.polyline(b.header, {{0, 0}, {10, 0}}, &p, dm);
  EXPECT_EQ(read(b).get(3, 0), penValue(p));
}

// One build's two depths, against each other.
TEST(ScreenOutputDepthsTest, ColourPatternPolygonIsTheSameAtBothDepths) {
  // Indices below 16 exist at both depths.
  auto draw = [](bool want256) {
    const BltDevice d = devices::named(want256 ? "drv1024_256" : "drv1024_16").at(0);
    gdi::Session session(d.build, configOf(d));
    gdi::Painter painter(session);
    gdi::BitmapImage cell;
    cell.bitsPixel = want256 ? 8 : 4;
    cell.widthBytes = want256 ? 8 : 4;
    PlainBitmap c(8, 8, cell.widthBytes, cell.bitsPixel);
    // The remainder keeps the values within 0-15 and varies them along the row: 3, 10, 1, 8 and so
    // on.
    for (int i = 0; i < 64; ++i) c.set(i % 8, i / 8, static_cast<uint16_t>((i * 7 + 3) % 16));
    cell.bits = c.bytes;
    const gdi::PhysicalObject b =
        gdi::realizeBrush(session, gdi::patternBrush(gdi::createBitmap(session, cell)));
    gdi::DrawModeSettings settings;
    painter.polygon(session.pdevice(), {{13, 7}, {200, 40}, {120, 190}, {3, 100}}, nullptr,
                    b.buffer, gdi::createDrawMode(session, settings));
    // The area read, 210 by 200, contains the whole polygon, whose furthest points are at column
    // 200 and row 190.
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 210; ++x) pixels.push_back(session.machine().board().pixel(x, y));
    return pixels;
  };
  EXPECT_EQ(draw(false), draw(true));
}

// ---- pixels and searches ----

TEST_P(ScreenOutputTest, PixelsAndSearchesOutsideTheScreenTouchNoPort) {
  const FarPtr dm = drawMode(13);
  // The points are one step beyond each of the four edges. The access count has to stay the same,
  // which shows that the bounds are checked before any port is used.
  const uint64_t before = board().accessCount();
  for (const POINT q : std::vector<POINT>{{static_cast<int16_t>(screenWidth()), 0},
                                          {0, static_cast<int16_t>(screenHeight())},
                                          {-1, 5},
                                          {5, -1}}) {
    EXPECT_EQ(gdi::pixel(s, screenDevice(), q.x, q.y, 0, dm), 0x80000000u);
    EXPECT_EQ(gdi::pixel(s, screenDevice(), q.x, q.y, 0, {}), 0x80000000u);
    EXPECT_EQ(gdi::scanLR(s, screenDevice(), q.x, q.y, 0, 0), 0x8000);
  }
  EXPECT_EQ(board().accessCount(), before);
}

TEST_P(ScreenOutputTest, ScanLRMatchesASearchPixelByPixel) {
  std::mt19937 rng(19);
  PlainScreen v = screen();
  const int y = 77;
  // The row holds the values 1 and 3, with about one pixel in seven a 3, so searches for either
  // kind end after varying distances.
  for (int x = 0; x < screenWidth(); ++x)
    setPixel(v, x, y, static_cast<uint16_t>(rng() % 7 == 0 ? 3 : 1));
  setScreen(v);
  const uint32_t three = 3;
  // Starting columns include both edges and their neighbours, where a search has little or no room
  // left in one direction.
  for (int x : {0, 1, 2, 7, 100, 511, screenWidth() - 2, screenWidth() - 1})
    for (uint16_t style = 0; style < 4; ++style) {
      // Bit 1 of the style searches to the left, and bit 0 looks for a pixel equal to the colour
      // instead of one that differs. The starting pixel is examined too.
      int expected = -1;
      for (int i = x; i >= 0 && i < screenWidth(); i += (style & 2) ? -1 : 1)
        if ((pixel(v, i, y) == 3) == bool(style & 1)) {
          expected = i;
          break;
        }
      // FFFFh means that nothing was found. It is distinct from 8000h, which is the answer for a
      // start outside the screen.
      EXPECT_EQ(gdi::scanLR(s, screenDevice(), static_cast<int16_t>(x), y, three, style),
                expected < 0 ? 0xFFFF : expected)
          << x << " style " << style;
    }
  // A right search from the last column examines that pixel only.
  EXPECT_EQ(gdi::scanLR(s, screenDevice(), static_cast<int16_t>(screenWidth() - 1), y,
                        pixel(v, screenWidth() - 1, y), gdi::kScanEqual),
            screenWidth() - 1);
  // The last column equals the colour asked for, so a search for a different pixel has nowhere
  // left to go and finds nothing.
  EXPECT_EQ(gdi::scanLR(s, screenDevice(), static_cast<int16_t>(screenWidth() - 1), y,
                        pixel(v, screenWidth() - 1, y), 0),
            0xFFFF);
  expectDefaultClip();
}

TEST_P(ScreenOutputTest, PixelWritesAndReadsBack) {
  const FarPtr dm = drawMode(13);
  for (const uint32_t rgb : {rgbA, rgbB, 0x00FFFFFFu, 0u}) {
    // A null drawing mode turns the call into a read, so the colour argument 0 is not what comes
    // back. The value read must be the one the screen stores for the colour just written.
    const uint32_t color = physical(rgb);
    gdi::pixel(s, screenDevice(), 17, 19, color, dm);
    EXPECT_EQ(gdi::pixel(s, screenDevice(), 17, 19, 0, {}), valueOf(color));
  }
  expectDefaultClip();
}

// The derived fixtures add nothing of their own. They exist so that their tests can run on a
// narrower list of devices than the general ones.
INSTANTIATE_TEST_SUITE_P(Devices, ScreenOutputTest, ::testing::ValuesIn(devices::fullBoards()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, ScreenPolygonTest, ::testing::ValuesIn(devices::s3Devices()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, ScreenOutputPaletteTest,
                         ::testing::ValuesIn(devices::paletteDevices()), deviceName);

}  // namespace
}  // namespace orvane::outputtest
