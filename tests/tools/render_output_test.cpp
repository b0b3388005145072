// orvane render's lines, shapes, pixels and colour searches on two builds and depths: the
// dumped pixels against the line rule and the fill rules, the results `expect` sees, the
// summary's simulated shapes and each parse error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reference/color_reference.h"
#include "tests/reference/output_reference.h"
#include "tests/tools/render_test_support.h"

namespace orvane::tools::render_test {
namespace {

struct Device {
  Machine machine;
  int bpp;
  int width;  // of the screen
};

void PrintTo(const Device& d, std::ostream* os) {
  *os << d.machine.build << " at " << d.bpp << " bits per pixel";
}

class RenderOutputTest : public ::testing::TestWithParam<Device> {
 protected:
  int bpp() const { return GetParam().bpp; }
  // The device value of a colour the reserved table (or the 5-5-5 format) has exactly.
  uint32_t value(int r, int g, int b) const {
    if (bpp() == 16) return reference::pixel15(r, g, b);
    return reference::physicalOf(bpp(), r, g, b).index & (bpp() == 4 ? 0x0F : 0xFF);
  }
  // Pixel (x, y) of a dump of `width` pixels a row.
  uint32_t at(const std::vector<uint8_t>& dump, int width, int x, int y) const {
    const size_t i = static_cast<size_t>(y) * width + x;
    if (bpp() == 16) return dump[2 * i] | dump[2 * i + 1] << 8;
    return dump[i];
  }
  RenderRun render(const std::string& script) { return renderScript(script, GetParam().machine); }
};

// A line and a polyline into a bitmap by the memory line rule; a rectangle (which GDI
// simulates there) with its border and its brush; a scanline call; a clipped line.
TEST_P(RenderOutputTest, LinesAndShapesInABitmap) {
  const std::string dump = scratch("bm.raw");
  const RenderRun run = render(
      "pen red solid 255 0 0\n"
      "pen blue solid 0 0 255\n"
      "brush green solid 0 255 0\n"
      "bitmap bm 40 20 color\n"
      "line bm red 0 0 39 13\n"
      "expect 1\n"
      "polyline bm blue 39 19 3 2 20 19\n"
      "rect bm red green 5 12 15 18\n"
      "expect -1\n"
      "scanlines bm none green 1 30 36\n"
      "clip 0 0 10 20\n"
      "line bm blue 0 19 39 0\n"
      "clip none\n"
      "dump bm " +
      dump + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find(", 0 refused, 1 simulated, "), std::string::npos) << run.out;
  const std::vector<uint8_t> got = readBytes(dump);
  ASSERT_EQ(got.size(), static_cast<size_t>(40 * 20 * (bpp() == 16 ? 2 : 1)));
  std::vector<uint32_t> model(40 * 20, 0);
  auto line = [&](int x0, int y0, int x1, int y1, uint32_t v, int clipRight = 40) {
    for (const auto& p : reference::memorySegment(x0, y0, x1, y1))
      if (p.first >= 0 && p.first < clipRight && p.second >= 0 && p.second < 20)
        model[p.second * 40 + p.first] = v;
  };
  const uint32_t red = value(255, 0, 0), blue = value(0, 0, 255), green = value(0, 255, 0);
  line(0, 0, 39, 13, red);
  line(39, 19, 3, 2, blue);
  line(3, 2, 20, 19, blue);
  // The rectangle as the screen draws it: the border on its first and last columns and rows.
  for (int y = 12; y < 18; ++y)
    for (int x = 5; x < 15; ++x)
      model[y * 40 + x] = (x == 5 || x == 14 || y == 12 || y == 17) ? red : green;
  for (int x = 30; x < 36; ++x) model[1 * 40 + x] = green;
  line(0, 19, 39, 0, blue, 10);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(at(got, 40, x, y), model[y * 40 + x]) << x << "," << y;
}

// On the screen: a polygon (the driver's own in the S3 builds, GDI's in drv32k), pixels set
// and read back, a search for them, and OUTPUT's -1 for a style it does not draw.
TEST_P(RenderOutputTest, PolygonPixelsAndSearchesOnTheScreen) {
  const std::string dump = scratch("screen.raw");
  const RenderRun run = render(
      "brush white solid 255 255 255\n"
      "polygon screen none white 10 10 30 10 10 30\n"
      "pixel screen 50 5 255 0 0\n"
      "getpixel screen 50 5\n"
      "expect " +
      std::to_string(value(255, 0, 0)) +
      "\n"
      "scanlr screen 0 5 255 0 0 equal right\n"
      "expect 50\n"
      "scanlr screen 49 5 255 0 0 equal left\n"
      "expect 65535\n"
      "scanlr screen 50 5 255 0 0 differ right\n"
      "expect 51\n"
      "pixel screen 3000 5 255 0 0\n"
      "expect 0x80000000\n"
      "output screen ellipse none white 0 0 10 10\n"
      "expect -1\n"
      "dump screen " +
      dump + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> got = readBytes(dump);
  const int width = GetParam().width;
  std::vector<reference::Pixel> triangle = {{10, 10}, {30, 10}, {10, 30}};
  std::vector<std::vector<bool>> in(40, std::vector<bool>(40, false));
  for (const reference::Span& s : reference::polygonSpans(triangle))
    for (int x = s.x0; x < s.x1; ++x) in[s.y][x] = true;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      ASSERT_EQ(at(got, width, x, y), in[y][x] ? value(255, 255, 255) : 0) << x << "," << y;
  EXPECT_EQ(at(got, width, 50, 5), value(255, 0, 0));
}

// Without simulation a refused shape stays undrawn and is a refusal; with it, a simulated
// shape.
TEST_P(RenderOutputTest, SimulationOffLeavesRefusedShapesUndrawn) {
  const RenderRun off = render(
      "brush white solid 255 255 255\n"
      "bitmap bm 8 8 color\n"
      "simulate off\n"
      "rect bm none white 0 0 8 8\n"
      "expect -1\n"
      "rect bm none white 0 0 8 8\n");
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_NE(off.out.find(", 1 refused, 0 simulated, "), std::string::npos) << off.out;
  EXPECT_NE(off.err.find(":6: OUTPUT refused the call (returned -1); rendering goes on"),
            std::string::npos)
      << off.err;
  const RenderRun on = render(
      "brush white solid 255 255 255\n"
      "bitmap bm 8 8 color\n"
      "simulate on\n"
      "rect bm none white 0 0 8 8\n");
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_NE(on.out.find(", 0 refused, 1 simulated, "), std::string::npos) << on.out;
}

// Styled and wide pens draw as GDI draws them, here on the screen row and column they cover.
TEST_P(RenderOutputTest, DashedAndWidePens) {
  const std::string dump = scratch("screen.raw");
  const RenderRun run = render(
      "pen dashed dash 0 0 255\n"
      "pen wide solid 255 0 0 3\n"
      "bkmode transparent\n"
      "line screen dashed 0 2 48 2\n"
      "line screen wide 0 20 30 20\n"
      "dump screen " +
      dump + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> got = readBytes(dump);
  const int width = GetParam().width;
  for (int x = 0; x < 48; ++x)
    EXPECT_EQ(at(got, width, x, 2), x % 24 < 18 ? value(0, 0, 255) : 0) << x;
  for (int y = 17; y < 24; ++y)
    for (int x = 0; x < 30; ++x)
      EXPECT_EQ(at(got, width, x, y), y >= 19 && y < 22 ? value(255, 0, 0) : 0) << x << "," << y;
}

// After a DOS program had the screen, USER's repaint draws the lines and shapes again as they
// were first drawn: from the clip, drawing mode and simulation the script started with. The
// script then goes on with those it had set, and the shapes GDI drew are counted once.
TEST_P(RenderOutputTest, ARepaintDrawsTheShapesAgainAsTheyWereFirstDrawn) {
  const std::string before = scratch("before.png"), after = scratch("after.png");
  const RenderRun run = render(
      "pen red solid 255 0 0\n"
      "brush green solid 0 255 0\n"
      "blt screen 0 0 none 0 0 300 300 BLACKNESS\n"
      "line screen red 0 0 100 60\n"
      "clip 0 0 30 30\n"
      "line screen red 0 30 100 90\n"
      "clip none\n"
      "rop2 xorpen\n"
      "rect screen red none 40 40 80 70\n"
      "rop2 copypen\n"
      "bitmap bm 20 20 color\n"
      "rect bm red green 0 0 20 20\n"
      "blt screen 100 0 bm 0 0 20 20 SRCCOPY\n"
      "simulate off\n"
      "clip 200 200 210 210\n"
      "png " +
      before +
      "\n"
      "switch out\n"
      "switch in\n"
      "png " +
      after +
      "\n"
      "line screen red 150 205 250 205\n"
      "getpixel screen 205 205\n"
      "expect " +
      std::to_string(value(255, 0, 0)) +
      "\n"
      "getpixel screen 190 205\n"
      "expect 0\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find(", 0 refused, 1 simulated, "), std::string::npos) << run.out;
  EXPECT_EQ(readBytes(after), readBytes(before));
}

// More points than GDI's one segment holds: the polyline and the scanlines go in pieces that
// draw what one call would; the last piece of the polyline runs through a real segment.
TEST_P(RenderOutputTest, MorePointsThanOneCallTakes) {
  const std::string dump = scratch("screen.raw");
  std::string polyline = "polyline screen ink 10 10 100 10";
  for (int i = 0; i < 16383; ++i) polyline += " 100 10";
  polyline += " 100 50\n";
  std::string scanlines = "scanlines screen ink none 60";
  for (int i = 0; i < 20000; ++i)
    scanlines += " " + std::to_string(2 * (i % 300)) + " " + std::to_string(2 * (i % 300) + 1);
  scanlines += "\n";
  const RenderRun run = render("pen ink solid 255 255 255\n" + polyline + "expect 1\n" + scanlines +
                               "expect 1\ndump screen " + dump + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> got = readBytes(dump);
  const int width = GetParam().width;
  const uint32_t white = value(255, 255, 255);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 620; ++x) {
      const bool on = (y == 10 && x >= 10 && x < 100) || (x == 100 && y >= 10 && y < 50) ||
                      (y == 60 && x < 600 && x % 2 == 0);
      ASSERT_EQ(at(got, width, x, y), on ? white : 0) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderOutputTest,
                         ::testing::Values(Device{{"drv1024", 256}, 8, 1024},
                                           Device{{"drv800", 16}, 4, 800},
                                           Device{{"drv32k", 256}, 16, 640}),
                         [](const ::testing::TestParamInfo<Device>& info) {
                           return std::string(info.param.machine.build) + "_bpp" +
                                  std::to_string(info.param.bpp);
                         });

// Each parse error names its line and what was expected there.
TEST(RenderOutputParse, ErrorsNameTheLineAndWhatWasExpected) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"line screen nopen 0 0 1 1\n", 1,
       "line: expected PEN, a pen made above with 'pen' or 'none'"},
      {"pen p solid 0 0 0\nline screen p 0 0 1\n", 2,
       "line: expected Y before the end of the line"},
      {"clip 1 2 3\n", 1, "clip: expected B before the end of the line"},
      {"pen p solid 0 0 0\nrect screen p nobrush 0 0 1 1\n", 2,
       "rect: expected BRUSH, a brush made above with 'brush' or 'none'"},
      {"scanlr screen 0 0 1 2 3 sideways left\n", 1, "scanlr: expected equal or differ"},
      {"pixel screen 0 0 phys zz\n", 1, "pixel: expected a physical colour"},
      {"simulate maybe\n", 1, "simulate: expected on or off"},
      {"output screen nostyle none none\n", 1, "output: expected STYLE, a number or scanlines"},
  };
  for (const Case& c : cases) {
    const RenderRun run = renderScript(c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    const std::string where = scratch("script.orv") + ":" + std::to_string(c.line) + ": ";
    EXPECT_EQ(run.err.rfind(where + c.message, 0), 0u) << run.err;
  }
  // A polygon and a raw OUTPUT call cannot be split: past 16,384 points they are refused.
  for (const std::string command :
       {"polygon screen none none", "output screen polygon none none"}) {
    std::string line = command;
    for (int i = 0; i < 16385; ++i) line += " " + std::to_string(i % 500) + " 7";
    const RenderRun run = renderScript(line + "\n");
    EXPECT_EQ(run.status, 2) << command;
    EXPECT_EQ(run.err, scratch("script.orv") + ":1: " + command.substr(0, command.find(' ')) +
                           ": expected the end of the line: GDI passes at most 16384 points in "
                           "its one 64 KB segment, not '384'\n");
  }
}

}  // namespace
}  // namespace orvane::tools::render_test
