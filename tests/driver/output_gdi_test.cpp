// What GDI draws itself: shapes the driver answers with -1, styled pens as solid dashes, wide
// pens as filled polygons; on the screen and in memory bitmaps of every build and depth.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "tests/driver/output_test_support.h"
#include "tests/reference/metafile_reference.h"

namespace orvane::outputtest {
namespace {

class GdiOutputTest : public OutputTest {
 protected:
  // A surface GDI draws on: the screen or a bitmap in the device's format, cleared.
  struct Surface {
    FarPtr device;
    std::optional<MemBitmap> bitmap;
  };
  Surface screenSurface() {
    PlainScreen v = screen();
    std::fill(v.bytes.begin(), v.bytes.end(), 0);
    setScreen(v);
    return {screenDevice(), {}};
  }
  Surface memorySurface(int w = 200, int h = 120) {
    const MemBitmap b = bitmap(w, h, false);
    return {b.header, b};
  }
  uint16_t at(const Surface& s, int x, int y) {
    if (s.bitmap) return read(*s.bitmap).get(x, y);
    return livePixel(x, y);
  }
  uint16_t colorOf(uint32_t rgb) { return valueOf(physical(rgb)); }
};

// The documented dash table, continuing across a vertex; gaps in the background colour when
// opaque, untouched when transparent.
TEST_P(GdiOutputTest, StyledPensAreSolidDashes) {
  EXPECT_EQ(gdi::dashPattern(gdi::kPenDash), (std::vector<int>{18, 6}));
  EXPECT_EQ(gdi::dashPattern(gdi::kPenDot), (std::vector<int>{3, 3}));
  EXPECT_EQ(gdi::dashPattern(gdi::kPenDashDot), (std::vector<int>{9, 6, 3, 6}));
  EXPECT_EQ(gdi::dashPattern(gdi::kPenDashDotDot), (std::vector<int>{9, 3, 3, 3, 3, 3}));
  for (const bool onScreen : {true, false}) {
    const Surface surface = onScreen ? screenSurface() : memorySurface();
    const gdi::Pen dashed = pen(0x0000FF, gdi::kPenDash);
    const uint16_t red = colorOf(0x0000FF), green = colorOf(0x00FF00);
    // 10 pixels along the first segment, then the dash goes on down the second.
    const gdi::Drawn d = paint.polyline(surface.device, {{0, 10}, {10, 10}, {10, 70}}, &dashed,
                                        drawMode(13, gdi::kOpaque, 0x00FF00, 0));
    EXPECT_TRUE(d.simulated);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(at(surface, x, 10), red) << x;
    for (int k = 0; k < 60; ++k) {
      const int along = 10 + k;  // position in the pattern
      const bool on = along % 24 < 18;
      EXPECT_EQ(at(surface, 10, 10 + k), on ? red : green)
          << (onScreen ? "screen " : "memory ") << k;
    }
    // Transparent: the gaps keep what was there.
    const gdi::Pen dotted = pen(0x0000FF, gdi::kPenDot);
    paint.polyline(surface.device, {{0, 90}, {30, 90}}, &dotted,
                   drawMode(13, gdi::kTransparent, 0x00FF00, 0));
    for (int x = 0; x < 30; ++x) EXPECT_EQ(at(surface, x, 90), x % 6 < 3 ? red : 0) << x;
  }
}

// A wide pen: every pixel whose centre lies within half the pen's width of the path (round
// ends and a round joint), in the pen's colour. Half of 5 is 2.5, which no pixel centre's
// distance equals, so the plain distance says it.
TEST_P(GdiOutputTest, WidePensCoverWhatLiesWithinHalfTheirWidth) {
  const auto distance2 = reference::distanceToSegment2;
  for (const bool onScreen : {true, false}) {
    const Surface surface = onScreen ? screenSurface() : memorySurface();
    const gdi::Pen wide = pen(0x0000FF, gdi::kPenSolid, 5);
    paint.polyline(surface.device, {{10, 50}, {60, 50}, {60, 100}, {90, 80}}, &wide, drawMode(13));
    const uint16_t red = colorOf(0x0000FF);
    for (int y = 44; y < 106; ++y)
      for (int x = 4; x < 96; ++x) {
        const bool near = distance2(x, y, 10, 50, 60, 50) < 6.25 ||
                          distance2(x, y, 60, 50, 60, 100) < 6.25 ||
                          distance2(x, y, 60, 100, 90, 80) < 6.25;
        EXPECT_EQ(at(surface, x, y) == red, near)
            << (onScreen ? "screen " : "memory ") << x << "," << y;
      }
  }
}

// GDI's rectangle in memory is the screen's rectangle.
TEST_P(GdiOutputTest, SimulatedRectanglesMatchTheScreens) {
  const gdi::Pen p = pen(0x0000FF);
  const gdi::Pen dashed = pen(0x0000FF, gdi::kPenDashDot);
  const gdi::PhysicalObject hatch = brush({2, 0x00FF00, 4}, 0xFFFFFF);
  const FarPtr dm = drawMode(13);
  struct Case {
    RECT r;
    const gdi::Pen* pen;
    std::optional<RECT> clip;
  };
  const Case cases[] = {
      {{10, 10, 20, 20}, &p, {}},
      {{10, 10, 20, 20}, nullptr, {}},
      {{3, 4, 150, 90}, &p, RECT{20, 0, 100, 50}},
      {{10, 10, 12, 20}, &p, {}},
      {{30, 30, 90, 80}, &dashed, {}},
  };
  for (const Case& c : cases) {
    screenSurface();
    const Surface m = memorySurface(160, 100);
    const gdi::Drawn onScreen =
        paint.rectangle(screenDevice(), c.r, c.pen, hatch.buffer, dm, c.clip);
    const gdi::Drawn inMemory = paint.rectangle(m.device, c.r, c.pen, hatch.buffer, dm, c.clip);
    EXPECT_EQ(onScreen.result, 1);
    EXPECT_EQ(inMemory.result, gdi::kOutputSimulate);
    EXPECT_TRUE(inMemory.simulated);
    const PlainBitmap bits = read(*m.bitmap);
    int shown = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 160; ++x)
        if (livePixel(x, y) != bits.get(x, y) && shown++ < 4)
          ADD_FAILURE() << c.r.left << "," << c.r.top << "-" << c.r.right << "," << c.r.bottom
                        << ": " << x << "," << y << " screen " << livePixel(x, y) << " memory "
                        << bits.get(x, y);
  }
}

TEST_P(GdiOutputTest, WithoutSimulationRefusedShapesStayUndrawn) {
  const Surface m = memorySurface(40, 40);
  paint.setSimulation(false);
  const gdi::Drawn d = paint.rectangle(m.device, {5, 5, 30, 30}, nullptr,
                                       brush({0, 0xFFFFFF, 0}).buffer, drawMode(13));
  EXPECT_EQ(d.result, gdi::kOutputSimulate);
  EXPECT_FALSE(d.simulated);
  EXPECT_FALSE(d.drawn());
  const PlainBitmap bits = read(*m.bitmap);
  EXPECT_EQ(std::count(bits.bytes.begin(), bits.bytes.end(), 0),
            static_cast<long>(bits.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Devices, GdiOutputTest, ::testing::ValuesIn(devices::fullBoards()),
                         deviceName);

}  // namespace
}  // namespace orvane::outputtest
