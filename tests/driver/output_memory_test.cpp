// Pixels, scanlines, polylines and colour searches in memory bitmaps, on every build and depth,
// through OUTPUT, PIXEL and SCANLR as GDI calls them. Expected bits come from the plain models
// in tests/reference and output_memory_model.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "tests/driver/output_memory_model.h"
#include "tests/driver/output_test_support.h"

namespace orvane::outputtest {
namespace {

using reference::PixelSource;

class MemoryOutputTest : public OutputTest {
 protected:
  const Layout& layout() const { return hiColor() ? kWide : kS3; }
  FarPtr monoDevice() {
    if (monoDevice_.isNull()) monoDevice_ = bitmap(8, 1, true).header;
    return monoDevice_;
  }

  // A pen, its bytes as the driver made them.
  struct PenObject {
    gdi::Pen pen;
    std::vector<uint8_t> bytes;
  };
  PenObject solidPen(uint32_t rgb) {
    gdi::Pen p = pen(rgb);
    return {p, p.physical.bytes};
  }

  // The brushes every path is tried with: solid, hatched, monochrome pattern, colour pattern.
  std::vector<gdi::PhysicalObject> brushes() {
    std::vector<gdi::PhysicalObject> out;
    out.push_back(brush({0, rgbA, 0}));
    out.push_back(brush({2, rgbA, 3}, rgbB, {3, 1}));  // backward diagonal
    gdi::BitmapImage mono;
    mono.bits = {0xC5, 0, 0x3A, 0, 0x81, 0, 0x7E, 0, 0x0F, 0, 0xF0, 0, 0x55, 0, 0xAA, 0};
    out.push_back(brush(gdi::patternBrush(gdi::createBitmap(s, mono))));
    out.push_back(brush(gdi::patternBrush(gdi::createBitmap(s, colorCell()))));
    return out;
  }
  // An 8 x 8 cell in the device's format with a different value in every pixel.
  gdi::BitmapImage colorCell() {
    gdi::BitmapImage image;
    image.planes = hiColor() ? 2 : 1;
    image.bitsPixel = static_cast<uint8_t>(hiColor() ? 8 : bpp());
    image.widthBytes = static_cast<int16_t>(widthBytesFor(8, bpp()));
    PlainBitmap cell(8, 8, image.widthBytes, bpp());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        cell.set(x, y,
                 static_cast<uint16_t>(hiColor() ? (0x1234 + 0x0731 * (8 * y + x)) & 0x7FFF
                                                 : 37 * (8 * y + x) + 11));
    image.bits = cell.bytes;
    return image;
  }

  // One scanline call on the bitmap with the model beside it.
  void scanline(const MemBitmap& b, PlainBitmap& model, int y, const std::vector<gdi::Run>& runs,
                const std::vector<uint8_t>* penBytes, FarPtr penRecord,
                const gdi::PhysicalObject* brushObject, const DrawModeValues& dm,
                FarPtr drawModeRecord) {
    std::vector<POINT> points = {{0, static_cast<int16_t>(y)}};
    for (const gdi::Run& r : runs) points.push_back({r.x1, r.x2});
    EXPECT_EQ(output({b.header,
                      gdi::output_style::kScanlines,
                      points,
                      penRecord,
                      brushObject ? brushObject->buffer : FarPtr{},
                      drawModeRecord,
                      {}}),
              1);
    if (dm.rop2 < 1 || dm.rop2 > 16 || y < 0 || y >= b.height) return;
    for (const gdi::Run& r : runs)
      for (int x = std::max<int>(r.x1, 0); x < std::min<int>(r.x2, b.width); ++x) {
        const auto src = scanlineSource(layout(), b.bpp == 1, penBytes,
                                        brushObject ? &brushObject->bytes : nullptr, dm, x, y);
        if (src && src->write) ropPixel(model, x, y, dm.rop2, src->value);
      }
  }

  // The memory line rule, segment by segment, inside [x0, x1) x [y0, y1).
  void modelPolyline(PlainBitmap& model, const std::vector<POINT>& points, int rop2, uint16_t v,
                     RECT box) {
    box.left = std::max<int16_t>(box.left, 0);
    box.top = std::max<int16_t>(box.top, 0);
    box.right = std::min<int16_t>(box.right, static_cast<int16_t>(model.width));
    box.bottom = std::min<int16_t>(box.bottom, static_cast<int16_t>(model.height));
    for (size_t k = 0; k + 1 < points.size(); ++k)
      for (const reference::Pixel& p :
           reference::memorySegment(points[k].x, points[k].y, points[k + 1].x, points[k + 1].y))
        if (p.first >= box.left && p.first < box.right && p.second >= box.top &&
            p.second < box.bottom)
          ropPixel(model, p.first, p.second, rop2, v);
  }

  // A colour as the bitmap's pixels hold it: 4-bit indices keep their low nibble.
  uint16_t deviceValue(uint16_t v) const { return bpp() == 4 ? v & 0x0F : v; }

  // A pen's value for a bitmap: its device value, or its monochrome bit.
  uint16_t penValue(const std::vector<uint8_t>& penBytes, const MemBitmap& b) const {
    if (b.bpp == 1) return penBytes[layout().penMono] & 1;
    return layout().color(penBytes, layout().penColor);
  }

  const uint32_t rgbA = 0x00782AC8;  // a colour with mixed bits in every format
  const uint32_t rgbB = 0x0030D020;
  FarPtr monoDevice_;
};

// ---- the sixteen raster operations on every path ----

TEST_P(MemoryOutputTest, EveryRop2OnEveryPath) {
  for (const bool mono : {false, true}) {
    const MemBitmap b = bitmap(37, 9, mono);
    const FarPtr device = b.header;
    const PenObject light = solidPen(rgbA), dark = solidPen(0x00000080);
    std::vector<gdi::PhysicalObject> brushSet = brushes();
    for (int rop2 = 1; rop2 <= 16; ++rop2) {
      const std::string what =
          std::string(mono ? "mono" : "color") + " rop2 " + std::to_string(rop2);
      const uint32_t bk = physical(rgbB, device), text = physical(rgbA, device);
      const DrawModeValues dm{rop2, 2, bk, text};
      const FarPtr dmRecord = drawMode(rop2, gdi::kOpaque, rgbB, rgbA, device);
      PlainBitmap model = scribble(b, static_cast<uint32_t>(rop2 * 7 + mono));

      // Scanlines with the pen, then with each brush, on rows of their own.
      for (const PenObject* p : {&light, &dark})
        scanline(b, model, p == &light ? 0 : 1, {{1, 36}}, &p->bytes, p->pen.physical.buffer,
                 nullptr, dm, dmRecord);
      for (size_t k = 0; k < brushSet.size(); ++k)
        scanline(b, model, static_cast<int>(2 + k), {{0, 3}, {5, 37}}, nullptr, {}, &brushSet[k],
                 dm, dmRecord);
      // A hatch in a transparent background leaves its 0 bits alone.
      const FarPtr transparentRecord = drawMode(rop2, gdi::kTransparent, rgbB, rgbA, device);
      scanline(b, model, 6, {{2, 33}}, nullptr, {}, &brushSet[1], {rop2, 1, bk, text},
               transparentRecord);

      // A polyline with each pen: runs along the rows of many pixels, and of three or four
      // (the short runs a row takes as words).
      const std::vector<POINT> line = {{0, 7}, {36, 8}, {3, 7}, {27, 0}, {36, 3}};
      EXPECT_EQ(paint.polyline(device, line, &light.pen, dmRecord).result, 1);
      modelPolyline(model, line, rop2, penValue(light.bytes, b), {0, 0, 37, 9});

      // PIXEL, light and dark colours.
      for (int x = 0; x < 37; x += 5) {
        const uint32_t color = physical(x % 2 ? rgbA : 0x00000080, device);
        EXPECT_EQ(gdi::pixel(s, device, static_cast<int16_t>(x), 8, color, dmRecord),
                  hiColor() ? 1u : 0u);
        ropPixel(model, x, 8, rop2,
                 mono ? physicalLight(layout(), color) : physicalValue(layout(), color));
      }
      expectBitmap(b, model, what);
    }
  }
  EXPECT_TRUE(board().violations().empty());
}

// ---- pixels ----

TEST_P(MemoryOutputTest, PixelReadsWhatItWroteAndRefusesOutside) {
  const MemBitmap b = bitmap(13, 5, false);
  const MemBitmap m = bitmap(13, 5, true);
  const FarPtr dm = drawMode(13);
  const uint32_t color = physical(rgbA);
  EXPECT_EQ(gdi::pixel(s, b.header, 12, 4, color, dm), hiColor() ? 1u : 0u);
  EXPECT_EQ(gdi::pixel(s, b.header, 12, 4, 0, {}), valueOf(color));
  // Set bits of a monochrome bitmap read FFh (the 32768-colour build: 00FFFFFFh).
  EXPECT_EQ(gdi::pixel(s, m.header, 3, 2, physical(0xFFFFFF, m.header), dm), hiColor() ? 1u : 0u);
  EXPECT_EQ(gdi::pixel(s, m.header, 3, 2, 0, {}), hiColor() ? 0x00FFFFFFu : 0xFFu);
  EXPECT_EQ(gdi::pixel(s, m.header, 4, 2, 0, {}), 0u);
  const PlainBitmap before = read(b);
  for (const POINT p : std::vector<POINT>{{13, 0}, {0, 5}, {0, -1}, {-1, 0}, {-32768, 3}})
    for (const FarPtr mode : {FarPtr{}, dm}) {
      EXPECT_EQ(gdi::pixel(s, b.header, p.x, p.y, color, mode), 0x80000000u) << p.x << "," << p.y;
      EXPECT_EQ(gdi::pixel(s, m.header, p.x, p.y, color, mode), 0x80000000u) << p.x << "," << p.y;
    }
  expectBitmap(b, before);
}

TEST_P(MemoryOutputTest, PixelOfTheFixedCases) {
  const FarPtr notD = drawMode(6);
  const MemBitmap b = bitmap(4, 1, false);
  PlainBitmap p = read(b);
  if (bpp() == 8) {
    p.set(1, 0, 0x5A);
    write(b, p);
    gdi::pixel(s, b.header, 1, 0, 0, notD);
    EXPECT_EQ(gdi::pixel(s, b.header, 1, 0, 0, {}), 0xA5u);
  } else if (bpp() == 4) {
    // NOT D on pixel 5 gives 0Ah, in its nibble only.
    p.scan(0)[0] = 0x35;
    write(b, p);
    gdi::pixel(s, b.header, 1, 0, 0, notD);
    EXPECT_EQ(read(b).scan(0)[0], 0x3A);
  } else {
    // White on a 16-bit pixel leaves bit 15 clear.
    gdi::pixel(s, b.header, 2, 0, 0, drawMode(16));
    EXPECT_EQ(gdi::pixel(s, b.header, 2, 0, 0, {}), 0x7FFFu);
  }
}

// ---- scanlines ----

TEST_P(MemoryOutputTest, ScanlineCasesOfTheRules) {
  const MemBitmap b = bitmap(40, 8, false);
  const FarPtr dm = drawMode(13);
  const DrawModeValues dmv{13, 2, physical(0xFFFFFF), physical(0)};
  const PenObject p = solidPen(rgbA);
  const gdi::PhysicalObject hatch = brush({2, rgbA, 4}, rgbB);  // cross
  PlainBitmap model = scribble(b, 3);
  // (10, 20) fills columns 10-19; (30, 30) nothing; a reversed run nothing.
  scanline(b, model, 0, {{10, 20}, {30, 30}, {25, 22}}, &p.bytes, p.pen.physical.buffer, nullptr,
           dmv, dm);
  // A run starting at x = 5 takes pattern bit 2 of its row first.
  scanline(b, model, 1, {{5, 6}}, nullptr, {}, &hatch, dmv, dm);
  // Runs are cut to the bitmap.
  scanline(b, model, 2, {{-7, 3}, {38, 500}}, &p.bytes, p.pen.physical.buffer, nullptr, dmv, dm);
  expectBitmap(b, model);

  const uint8_t row1 = hatch.bytes[layout().brushMono + 1];
  const uint16_t one = layout().color(hatch.bytes, layout().brushOne);
  const uint16_t zero = layout().color(hatch.bytes, layout().brushZero);
  EXPECT_EQ(read(b).get(5, 1), deviceValue(((row1 >> 2) & 1) ? one : zero));

  // A hollow brush and a null pen draw nothing; nor does a Rop2 outside 1-16, nor a row
  // outside the bitmap.
  const PlainBitmap before = read(b);
  const gdi::PhysicalObject hollow = brush({1, rgbA, 0});
  const gdi::Pen nullPen = pen(rgbA, gdi::kPenNull);
  output({b.header, 4, {{0, 3}, {0, 40}}, nullPen.physical.buffer, hollow.buffer, dm, {}});
  output({b.header, 4, {{0, 3}, {0, 40}}, {}, hollow.buffer, dm, {}});
  for (const int rop : {0, 17, -1})
    output({b.header, 4, {{0, 3}, {0, 40}}, p.pen.physical.buffer, {}, drawMode(rop), {}});
  for (const int16_t y : {-1, 8, 200})
    output({b.header, 4, {{0, y}, {0, 40}}, p.pen.physical.buffer, {}, dm, {}});
  output({b.header, 4, {{0, 3}}, p.pen.physical.buffer, {}, dm, {}});
  expectBitmap(b, before);
}

TEST_P(MemoryOutputTest, HatchHonoursTheBackgroundModeAndPatternsDrawBothColours) {
  const MemBitmap b = bitmap(16, 8, false);
  const gdi::PhysicalObject hatch = brush({2, rgbA, 5}, rgbB);
  gdi::BitmapImage image;
  image.bits = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0};
  const gdi::PhysicalObject monoPattern = brush(gdi::patternBrush(gdi::createBitmap(s, image)));
  const PlainBitmap start = scribble(b, 9);
  const uint16_t zero = deviceValue(layout().color(hatch.bytes, layout().brushZero));
  output({b.header, 4, {{0, 0}, {0, 16}}, {}, hatch.buffer, drawMode(13, gdi::kTransparent), {}});
  output({b.header, 4, {{0, 1}, {0, 16}}, {}, hatch.buffer, drawMode(13, gdi::kOpaque), {}});
  const uint32_t text = physical(0x0000FF);
  output({b.header,
          4,
          {{0, 2}, {0, 16}},
          {},
          monoPattern.buffer,
          drawMode(13, gdi::kTransparent, 0xFFFFFF, 0x0000FF),
          {}});
  const PlainBitmap now = read(b);
  for (int x = 0; x < 16; ++x) {
    const bool bit0 = (hatch.bytes[layout().brushMono] >> (7 - x % 8)) & 1;
    const bool bit1 = (hatch.bytes[layout().brushMono + 1] >> (7 - x % 8)) & 1;
    if (!bit0) {
      EXPECT_EQ(now.get(x, 0), start.get(x, 0)) << x;
    }
    if (!bit1) {
      EXPECT_EQ(now.get(x, 1), zero) << x;
    }
    if (x % 8 >= 4) {
      EXPECT_EQ(now.get(x, 2), valueOf(text)) << x;
    }
  }
}

class MemoryOutputSixteenTest : public MemoryOutputTest {};

TEST_P(MemoryOutputSixteenTest, FourBitRunsTouchOnlyTheirNibbles) {
  const MemBitmap b = bitmap(9, 1, false);
  const PenObject p = solidPen(rgbA);
  const uint16_t v = layout().color(p.bytes, layout().penColor) & 0x0F;
  PlainBitmap model = scribble(b, 5);
  // A one-pixel run at odd x changes only the low nibble.
  output({b.header, 4, {{0, 0}, {3, 4}}, p.pen.physical.buffer, {}, drawMode(13), {}});
  model.set(3, 0, v);
  expectBitmap(b, model);
}

// ---- polylines ----

struct LineCase {
  const char* name;
  std::vector<POINT> points;
  std::vector<reference::Pixel> pixels;
};

TEST_P(MemoryOutputTest, PolylinesOfTheRuleExamples) {
  const LineCase cases[] = {
      {"tie down", {{0, 0}, {4, 2}}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"reversed", {{4, 2}, {0, 0}}, {{1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"tie up", {{0, 2}, {4, 0}}, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}},
      {"one point", {{3, 3}}, {}},
      {"zero length", {{3, 3}, {3, 3}}, {}},
      {"four-bit row", {{1, 5}, {4, 5}}, {{1, 5}, {2, 5}, {3, 5}}},
  };
  const MemBitmap b = bitmap(8, 8, false);
  const PenObject p = solidPen(rgbA);
  const uint16_t v = penValue(p.bytes, b);
  for (const LineCase& c : cases) {
    PlainBitmap model = scribble(b, 11);
    EXPECT_EQ(paint.polyline(b.header, c.points, &p.pen, drawMode(13)).result, 1) << c.name;
    for (const auto& px : c.pixels) ropPixel(model, px.first, px.second, 13, v);
    expectBitmap(b, model, c.name);
  }
}

// Every segment between two points of a 9 x 9 grid that straddles the bitmap's edges, both
// ways, drawn with XOR: the rule's pixels inside the bitmap, and the bitmap back as it was
// after the second drawing.
TEST_P(MemoryOutputTest, EverySegmentOfAGridBothWays) {
  for (const bool mono : {false, true}) {
    const MemBitmap b = bitmap(13, 11, mono);
    const PenObject p = solidPen(rgbA);
    const uint16_t v = penValue(p.bytes, b);
    const FarPtr xor2 = drawMode(7);
    std::vector<POINT> grid;
    for (int j = 0; j < 9; ++j)
      for (int i = 0; i < 9; ++i)
        grid.push_back({static_cast<int16_t>(-3 + 2 * i), static_cast<int16_t>(-3 + 2 * j)});
    const PlainBitmap start = scribble(b, 21);
    int failures = 0;
    for (const POINT a : grid)
      for (const POINT c : grid) {
        if (a.x == c.x && a.y == c.y) continue;
        PlainBitmap model = start;
        paint.polyline(b.header, {a, c}, &p.pen, xor2);
        modelPolyline(model, {a, c}, 7, v, {0, 0, 13, 11});
        if (read(b).bytes != model.bytes && failures++ < 4)
          ADD_FAILURE() << (mono ? "mono " : "") << "(" << a.x << "," << a.y << ")-(" << c.x << ","
                        << c.y << ")";
        paint.polyline(b.header, {a, c}, &p.pen, xor2);
        if (read(b).bytes != start.bytes && failures++ < 4)
          ADD_FAILURE() << "XOR twice does not restore (" << a.x << "," << a.y << ")-(" << c.x
                        << "," << c.y << ")";
      }
  }
}

// Points anywhere in the 16-bit space, with and without a clip rectangle; closed polylines
// drawn twice with XOR come back to the start, shared vertices included.
TEST_P(MemoryOutputTest, RandomSegmentsAcrossTheWholeCoordinateSpace) {
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> far(-32768, 32767), near(-20, 80);
  const MemBitmap b = bitmap(61, 37, false);
  const PenObject p = solidPen(rgbA);
  const uint16_t v = penValue(p.bytes, b);
  for (int round = 0; round < 120; ++round) {
    std::vector<POINT> points;
    for (int k = 0; k < 4; ++k) {
      auto pick = [&] { return static_cast<int16_t>(round % 3 == 0 ? far(rng) : near(rng)); };
      points.push_back({pick(), pick()});
    }
    std::optional<RECT> clip;
    if (round % 2)
      clip = RECT{static_cast<int16_t>(near(rng) / 2), static_cast<int16_t>(near(rng) / 2),
                  static_cast<int16_t>(near(rng)), static_cast<int16_t>(near(rng))};
    const int rop2 = round % 4 == 1 ? 7 : 13;
    PlainBitmap model = scribble(b, static_cast<uint32_t>(round));
    const PlainBitmap start = model;
    paint.polyline(b.header, points, &p.pen, drawMode(rop2), clip);
    modelPolyline(model, points, rop2, v, clip ? *clip : RECT{0, 0, 61, 37});
    expectBitmap(b, model, "round " + std::to_string(round));
    if (rop2 == 7) {
      paint.polyline(b.header, points, &p.pen, drawMode(7), clip);
      expectBitmap(b, start, "XOR twice, round " + std::to_string(round));
    }
  }
}

TEST_P(MemoryOutputTest, ClipRectangleKeepsExactlyTheRulesPixelsInside) {
  const MemBitmap b = bitmap(40, 30, false);
  const PenObject p = solidPen(rgbA);
  const uint16_t v = penValue(p.bytes, b);
  const std::vector<POINT> line = {{-5, 2}, {47, 29}, {1, 28}, {39, -3}};
  for (const RECT clip : {RECT{3, 4, 30, 20}, RECT{10, 10, 11, 30}, RECT{0, 0, 40, 30},
                          RECT{50, 0, 60, 10}, RECT{20, 20, 10, 25}}) {
    PlainBitmap model = scribble(b, 4);
    paint.polyline(b.header, line, &p.pen, drawMode(13), clip);
    modelPolyline(model, line, 13, v, clip);
    expectBitmap(b, model, std::to_string(clip.left) + "," + std::to_string(clip.top));
  }
}

TEST_P(MemoryOutputTest, PolylineNeedsASolidPenAndADeviceFormat) {
  const MemBitmap b = bitmap(8, 8, false);
  const PlainBitmap start = scribble(b, 1);
  const FarPtr dm = drawMode(13);
  // OUTPUT reports 1 whatever the memory routine made of it.
  EXPECT_EQ(output({b.header, 18, {{0, 0}, {7, 7}}, {}, {}, dm, {}}), 1);
  EXPECT_EQ(
      output(
          {b.header, 18, {{0, 0}, {7, 7}}, pen(rgbA, gdi::kPenNull).physical.buffer, {}, dm, {}}),
      1);
  expectBitmap(b, start);
  // The other shapes go back to GDI.
  for (const int16_t style : {6, 22, 7, 20, 80, 81})
    EXPECT_EQ(output({b.header,
                      style,
                      {{0, 0}, {7, 7}, {0, 7}},
                      solidPen(rgbA).pen.physical.buffer,
                      brush({0, rgbA, 0}).buffer,
                      dm,
                      {}}),
              gdi::kOutputSimulate)
        << style;
  expectBitmap(b, start);
}

// ---- huge bitmaps ----

// A vertical and a diagonal line, a scanline and pixels across the segment boundaries of a
// huge bitmap: each goes on at the first scan of the next segment, and the fill bytes at each
// segment's end stay as they were.
TEST_P(MemoryOutputTest, HugeBitmapsCrossSegmentsAndLeaveTheFillBytes) {
  for (const bool mono : {false, true}) {
    const int width = mono ? 8000 : (hiColor() ? 2000 : 4000);
    const MemBitmap b = hugeBitmap(width, 40, mono, 7);
    const int fill = 65536 - 7 * b.scanBytes;
    ASSERT_GT(fill, 0);
    for (int k = 0; k + 1 < b.segments; ++k)
      std::memset(mem().span(FarPtr(static_cast<uint16_t>(b.selector + 8 * k),
                                    static_cast<uint16_t>(7 * b.scanBytes)),
                             static_cast<uint32_t>(fill)),
                  0xC3, static_cast<size_t>(fill));
    PlainBitmap model = scribble(b, 2);
    const PenObject p = solidPen(rgbA);
    const uint16_t v = penValue(p.bytes, b);
    const std::vector<POINT> line = {
        {5, 0}, {5, 39}, {44, 0}, {static_cast<int16_t>(width - 1), 13}};
    paint.polyline(b.header, line, &p.pen, drawMode(6));
    modelPolyline(model, line, 6, v, {0, 0, static_cast<int16_t>(width), 40});
    const DrawModeValues dmv{13, 2, physical(0xFFFFFF), physical(0)};
    scanline(b, model, 20, {{0, static_cast<int16_t>(width)}}, &p.bytes, p.pen.physical.buffer,
             nullptr, dmv, drawMode(13));
    for (int y = 0; y < 40; y += 3)
      gdi::pixel(s, b.header, 9, static_cast<int16_t>(y), 0, drawMode(16));
    for (int y = 0; y < 40; y += 3) ropPixel(model, 9, y, 16, 0);
    expectBitmap(b, model, mono ? "mono" : "color");
    for (int k = 0; k + 1 < b.segments; ++k) {
      const uint8_t* tail = mem().span(
          FarPtr(static_cast<uint16_t>(b.selector + 8 * k), static_cast<uint16_t>(7 * b.scanBytes)),
          static_cast<uint32_t>(fill));
      EXPECT_EQ(std::count(tail, tail + fill, 0xC3), fill) << "segment " << k;
    }
    const uint32_t white = mono ? 0xFF : hiColor() ? 0x7FFF : bpp() == 4 ? 0x0F : 0xFF;
    EXPECT_EQ(gdi::scanLR(s, b.header, 9, 39, white, gdi::kScanEqual), 9);
  }
}

// ---- refusals ----

// A header the driver does not draw into touches nothing: formats other than monochrome and
// the device's own, and headers that claim more than their bits hold.
TEST_P(MemoryOutputTest, OtherFormatsAndUnsoundHeadersTouchNothing) {
  const int other = bpp() == 8 ? 4 : 8;
  const MemBitmap wrong = makeBitmap(16, 4, bpp() == 16 ? 8 : other, 0, 0);
  const MemBitmap deep = makeBitmap(16, 4, 8, 48, 0);
  BITMAP h = mem().load<BITMAP>(deep.header);
  h.bmBitsPixel = 24;
  mem().store(deep.header, h);
  // Claims 5 rows; its bits hold 4.
  const MemBitmap tall = bitmap(16, 4, false);
  h = mem().load<BITMAP>(tall.header);
  h.bmHeight = 5;
  mem().store(tall.header, h);
  const FarPtr dm = drawMode(13);
  const PenObject p = solidPen(rgbA);
  for (const MemBitmap* b : {&wrong, &deep, &tall}) {
    const PlainBitmap start = scribble(*b, 8);
    EXPECT_EQ(gdi::pixel(s, b->header, 1, 1, 0, dm), 0x80000000u);
    EXPECT_EQ(gdi::pixel(s, b->header, 1, 1, 0, {}), 0x80000000u);
    EXPECT_EQ(output({b->header, 18, {{0, 0}, {15, 3}}, p.pen.physical.buffer, {}, dm, {}}), 1);
    EXPECT_EQ(output({b->header, 4, {{0, 1}, {0, 16}}, p.pen.physical.buffer, {}, dm, {}}), 1);
    if (b != &wrong || bpp() == 16) {
      EXPECT_EQ(gdi::scanLR(s, b->header, 1, 1, 0, 0), 0x8000);
    }
    expectBitmap(*b, start);
  }
  EXPECT_TRUE(board().violations().empty());
}

TEST_P(MemoryOutputTest, OutputRefusesMemoryWhileTheDisplayIsNotEnabled) {
  // Capabilities asked for, the routines bound, the device not yet initialised.
  gdi::Session early(GetParam().build, configOf(GetParam()), gdi::Startup::LoadOnly);
  early.requestGdiInfo();
  const FarPtr bits = early.allocate(64);
  BITMAP h{};
  h.bmWidth = 8;
  h.bmHeight = 8;
  h.bmWidthBytes = 8;
  h.bmPlanes = 1;
  h.bmBitsPixel = 1;
  h.bmBits = bits.raw();
  const FarPtr header = early.allocate(sizeof h);
  early.machine().memory().store(header, h);
  const gdi::Pen p = gdi::createPen(early, {0, {1, 0}, 0});
  EXPECT_EQ(gdi::output(early, {header,
                                18,
                                {{0, 0}, {7, 7}},
                                p.physical.buffer,
                                {},
                                gdi::createDrawMode(early, {}),
                                {}}),
            0);
  const uint8_t* b = early.machine().memory().span(bits, 64);
  EXPECT_EQ(std::count(b, b + 64, 0), 64);
}

// ---- colour searches ----

TEST_P(MemoryOutputTest, ScanLRFindsTheFirstPixelThatMeetsTheCondition) {
  const MemBitmap b = bitmap(100, 3, false);
  PlainBitmap p = read(b);
  const uint16_t five = hiColor() ? 0x1505 : 5, other = hiColor() ? 0x1506 : 6;
  for (int x = 0; x < 100; ++x) p.set(x, 1, x == 99 ? other : five);
  for (int x = 0; x < 100; ++x) p.set(x, 2, x == 0 ? five : other);
  write(b, p);
  EXPECT_EQ(gdi::scanLR(s, b.header, 0, 1, five, 0), 99);
  EXPECT_EQ(gdi::scanLR(s, b.header, 99, 1, five, gdi::kScanEqual | gdi::kScanLeft), 98);
  EXPECT_EQ(gdi::scanLR(s, b.header, 10, 2, five, gdi::kScanEqual | gdi::kScanLeft), 0);
  EXPECT_EQ(gdi::scanLR(s, b.header, 1, 2, five, gdi::kScanEqual), 0xFFFF);
  EXPECT_EQ(gdi::scanLR(s, b.header, 0, 1, five, gdi::kScanEqual), 0);
  EXPECT_EQ(gdi::scanLR(s, b.header, 100, 1, five, 0), 0x8000);
  EXPECT_EQ(gdi::scanLR(s, b.header, 0, 3, five, 0), 0x8000);
  EXPECT_EQ(gdi::scanLR(s, b.header, 0, -1, five, 0), 0x8000);
  if (bpp() == 4) {
    // Only the low nibble of the colour counts.
    EXPECT_EQ(gdi::scanLR(s, b.header, 0, 1, 0xF5, gdi::kScanEqual), 0);
  }
  if (hiColor()) {
    // Both bytes must match.
    EXPECT_EQ(gdi::scanLR(s, b.header, 0, 1, 0x0005, gdi::kScanEqual), 0xFFFF);
  }
}

// What SCANLR must answer, searched pixel by pixel: the first pixel from x on, rightwards or
// (style bit 1) leftwards, that is (style bit 0) or is not `value`; FFFFh when none is.
uint32_t searchedFrom(const PlainBitmap& p, int x, int y, uint16_t style, uint16_t value) {
  const int step = (style & 2) ? -1 : 1;
  for (int i = x; i >= 0 && i < p.width; i += step)
    if ((p.get(i, y) == value) == bool(style & 1)) return static_cast<uint32_t>(i);
  return 0xFFFF;
}

// Every start and direction on random rows, against a search pixel by pixel.
TEST_P(MemoryOutputTest, ScanLRMatchesASearchPixelByPixel) {
  for (const bool mono : {false, true}) {
    const MemBitmap b = bitmap(77, 4, mono);
    std::mt19937 rng(5);
    PlainBitmap p = read(b);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 77; ++x)
        p.set(x, y, static_cast<uint16_t>(rng() % 5 == 0 ? 1 : (y == 3 ? 1 : 0)));
    // Padding bits past the width that would match if they were read.
    if (mono)
      for (int y = 0; y < 4; ++y) p.scan(y)[9] = 0x07;
    write(b, p);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 77; ++x)
        for (uint16_t style = 0; style < 4; ++style) {
          const uint32_t color = mono ? 0xFF : 1;
          ASSERT_EQ(gdi::scanLR(s, b.header, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                color, style),
                    searchedFrom(p, x, y, style, 1))
              << (mono ? "mono " : "") << x << "," << y << " style " << style;
        }
  }
}

// In a bitmap of odd width, colours whose bytes differ: a pixel matches only with both its
// bytes (in drv32k the high plane lies bmWidthBytes after the low one, not bmWidth).
TEST_P(MemoryOutputTest, ScanLRComparesWholePixelsInBitmapsOfOddWidth) {
  const MemBitmap b = bitmap(77, 2, false);
  std::mt19937 rng(6);
  const uint16_t mask = hiColor() ? 0xFFFF : (bpp() == 4 ? 0x0F : 0xFF);
  const uint16_t colours[] = {
      static_cast<uint16_t>(0x1234 & mask), static_cast<uint16_t>(0x3412 & mask),
      static_cast<uint16_t>(0x3434 & mask), static_cast<uint16_t>(0x1212 & mask)};
  PlainBitmap p = read(b);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 77; ++x) p.set(x, y, colours[rng() % 4]);
  write(b, p);
  for (const uint16_t colour : colours)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 77; ++x)
        for (uint16_t style = 0; style < 4; ++style)
          ASSERT_EQ(gdi::scanLR(s, b.header, static_cast<int16_t>(x), static_cast<int16_t>(y),
                                colour, style),
                    searchedFrom(p, x, y, style, colour))
              << std::hex << colour << std::dec << " from " << x << "," << y << " style " << style;
}

// In a monochrome bitmap byte 0 of 00h or FFh is the colour; any other colour is taken by its
// monochrome bit.
TEST_P(MemoryOutputTest, ScanLRInMonochromeTakesTheColoursMonochromeValue) {
  const MemBitmap b = bitmap(16, 1, true);
  PlainBitmap p = read(b);
  p.scan(0)[0] = 0x0F;
  p.scan(0)[1] = 0xFF;
  write(b, p);
  const uint32_t white = physical(0xFFFFFF, b.header), black = physical(0, b.header);
  const uint32_t light = physical(0x00FFFF00, b.header), dark = physical(0x00800000, b.header);
  EXPECT_EQ(gdi::scanLR(s, b.header, 0, 0, white, gdi::kScanEqual), 4);
  EXPECT_EQ(gdi::scanLR(s, b.header, 0, 0, black, gdi::kScanEqual), 0);
  EXPECT_EQ(gdi::scanLR(s, b.header, 0, 0, light, gdi::kScanEqual), 4);
  EXPECT_EQ(gdi::scanLR(s, b.header, 0, 0, dark, gdi::kScanEqual), 0);
  EXPECT_EQ(gdi::scanLR(s, b.header, 4, 0, light, 0), 0xFFFF);
  EXPECT_EQ(gdi::scanLR(s, b.header, 15, 0, dark, gdi::kScanLeft), 15);
}

INSTANTIATE_TEST_SUITE_P(Devices, MemoryOutputTest, ::testing::ValuesIn(devices::fullBoards()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, MemoryOutputSixteenTest,
                         ::testing::ValuesIn(devices::sixteenColourDevices()), deviceName);

}  // namespace
}  // namespace orvane::outputtest
