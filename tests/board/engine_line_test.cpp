// Lines: Bresenham terms against the closed-form reference, direction codes, last pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/board/board_driver.h"
#include "tests/board/line_reference.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;
using testkit::PixelSet;
using testkit::referenceLine;

// Draws lines through the engine and compares the set of pixels they light with a reference line
// or with a set built by hand. The fixture loads a colour and a plain mix once, so most tests only
// supply line terms and a command. One helper turns two end points into Bresenham terms and
// another collects the nonzero pixels of a window. Since that collection ignores colour, whatever
// was drawn earlier in the window must be erased before a second line is judged. Tests that call
// for a solid fill load colour and mix again afterwards.
class LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(board.setMode(0x205));
    drv.reg(0xA6E8, 1);
    drv.reg(0xBAE8, 0x27);
    drv.multifunction(0xA, 0);
  }

  PixelSet drawn(int x0, int y0, int w, int h) {
    PixelSet out;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (board.pixel(x, y) != 0) out.insert({x, y});
    return out;
  }

  // The line terms as the driver computes them for a segment.
  void bresenham(int x0, int y0, int x1, int y1, bool lastPixelOff = true) {
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    // Equal deltas count as X major, and a coordinate that does not change counts as not
    // increasing.
    const bool xIncreases = x1 > x0, yIncreases = y1 > y0, yMajor = dy > dx;
    const int major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
    // Coordinates are cut to 11 bits, the engine's modulus of 2048.
    drv.reg(0x86E8, static_cast<uint16_t>(x0 & 0x7FF));
    drv.reg(0x82E8, static_cast<uint16_t>(y0 & 0x7FF));
    drv.reg(0x8AE8, static_cast<uint16_t>(2 * minor));
    // The extra -1 for increasing X settles exact ties. From (20, 20) to (40, 30) the term is 20 -
    // 20 - 1 = -1, while the reverse line starts at 0, so both directions pick the same pixels.
    drv.reg(0x92E8, static_cast<uint16_t>(2 * minor - major - (xIncreases ? 1 : 0)));
    // This term is zero or negative and goes out as 16-bit two's complement. For (50, 50) to (90,
    // 61) the three terms are 22, -19 and -58.
    drv.reg(0x8EE8, static_cast<uint16_t>(2 * minor - 2 * major));
    drv.reg(0x96E8, static_cast<uint16_t>(major));
    // Bit 0x04 suppresses the end pixel. For (50, 50) to (90, 61) with it set, the command becomes
    // 0x2017 | 0x20 | 0x80 = 0x20B7.
    uint16_t command = lastPixelOff ? 0x2017 : 0x2013;
    if (xIncreases) command |= 0x20;
    if (yMajor) command |= 0x40;
    if (yIncreases) command |= 0x80;
    drv.command(command);
  }

  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
};

struct Segment {
  int x0, y0, x1, y1;
};

class BresenhamTest : public LineTest, public ::testing::WithParamInterface<Segment> {};

TEST_P(BresenhamTest, PixelsMatchTheReferenceLine) {
  const Segment& s = GetParam();
  bresenham(s.x0, s.y0, s.x1, s.y1);
  // The fifth argument gives the reference the same tie rule as the error term, and the last says
  // whether the end point belongs to the line.
  EXPECT_EQ(drawn(0, 0, 160, 160), referenceLine(s.x0, s.y0, s.x1, s.y1, s.x1 > s.x0, false));
}

TEST_P(BresenhamTest, WithTheLastPixelTheEndPointIsDrawnToo) {
  const Segment& s = GetParam();
  bresenham(s.x0, s.y0, s.x1, s.y1, false);
  EXPECT_EQ(drawn(0, 0, 160, 160), referenceLine(s.x0, s.y0, s.x1, s.y1, s.x1 > s.x0, true));
}

TEST_P(BresenhamTest, BothDirectionsCoverTheSamePixels) {
  const Segment& s = GetParam();
  bresenham(s.x0, s.y0, s.x1, s.y1, false);
  const PixelSet forward = drawn(0, 0, 160, 160);
  // The first line must be erased, or it would hide pixels the second one misses. The fill uses
  // its own colour, so the line colour and mix are written again below.
  drv.solidFill(0, 0, 160, 160, 0);
  drv.reg(0xA6E8, 1);
  drv.reg(0xBAE8, 0x27);
  // Both passes draw their last pixel; otherwise each direction would leave out a different end.
  bresenham(s.x1, s.y1, s.x0, s.y0, false);
  EXPECT_EQ(drawn(0, 0, 160, 160), forward);
}

INSTANTIATE_TEST_SUITE_P(
    AllOctants, BresenhamTest,
    ::testing::Values(Segment{50, 50, 90, 61}, Segment{50, 50, 61, 90}, Segment{50, 50, 10, 61},
                      Segment{50, 50, 39, 90}, Segment{50, 50, 90, 39}, Segment{50, 50, 61, 10},
                      Segment{50, 50, 10, 39}, Segment{50, 50, 39, 10},
                      // exact ties on every other step, slopes 1/2 and 2
                      Segment{20, 20, 40, 30}, Segment{40, 30, 20, 20}, Segment{20, 20, 30, 40},
                      Segment{30, 40, 20, 20}, Segment{20, 60, 40, 50},
                      // axis-aligned and diagonal, through the Bresenham path too
                      Segment{5, 5, 60, 5}, Segment{60, 7, 5, 7}, Segment{9, 5, 9, 60},
                      Segment{5, 5, 40, 40}, Segment{40, 80, 5, 45}, Segment{7, 7, 8, 9}),
    [](const auto& info) {
      // The coordinates must stay non-negative here, because a minus sign is not allowed in a test
      // name.
      const Segment& s = info.param;
      return "From" + std::to_string(s.x0) + "x" + std::to_string(s.y0) + "To" +
             std::to_string(s.x1) + "x" + std::to_string(s.y1);
    });

struct DirectionCase {
  uint16_t command;
  int dx, dy;
};

class DirectionCodeTest : public LineTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DirectionCodeTest, StepsAlongTheCodedDirection) {
  const DirectionCase& c = GetParam();
  drv.reg(0x86E8, 80);
  drv.reg(0x82E8, 80);
  // Length 6 from (80, 80) stays well inside the 40 by 40 window in all eight directions.
  drv.reg(0x96E8, 6);
  drv.command(c.command);
  PixelSet expected;
  const bool lastOff = c.command & 0x04;
  // 0x203F has bit 2 set and gives six pixels, (80, 80) to (85, 75). 0x201B has it clear and gives
  // seven, ending at (86, 80).
  for (int i = 0; i <= 6 - (lastOff ? 1 : 0); ++i) expected.insert({80 + i * c.dx, 80 + i * c.dy});
  EXPECT_EQ(drawn(60, 60, 40, 40), expected);
}

// Direction bits 7-5 count 45-degree steps counter-clockwise from +X on a screen whose Y grows
// downwards; bit 2 drops the last pixel.
INSTANTIATE_TEST_SUITE_P(
    EightDirections, DirectionCodeTest,
    ::testing::Values(DirectionCase{0x201F, 1, 0}, DirectionCase{0x203F, 1, -1},
                      DirectionCase{0x205F, 0, -1}, DirectionCase{0x207F, -1, -1},
                      DirectionCase{0x209F, -1, 0}, DirectionCase{0x20BF, -1, 1},
                      DirectionCase{0x20DF, 0, 1}, DirectionCase{0x20FF, 1, 1},
                      DirectionCase{0x20FB, 1, 1}, DirectionCase{0x201B, 1, 0}),
    [](const auto& info) {
      char name[16];
      std::snprintf(name, sizeof name, "Command%04X", info.param.command);
      return std::string(name);
    });

TEST_F(LineTest, ClosedSquareSetsEachBorderPixelOnceAndXorTwiceRestores) {
  const int pts[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  drv.reg(0xBAE8, 0x25);  // foreground colour xor destination
  // Each side omits its last pixel, which is the first pixel of the next side. Drawn twice, a
  // corner would be xored back to zero.
  auto polyline = [&] {
    for (int i = 0; i < 4; ++i)
      bresenham(pts[i][0] + 20, pts[i][1] + 20, pts[i + 1][0] + 20, pts[i + 1][1] + 20);
  };
  polyline();
  PixelSet border;
  for (int i = 0; i < 10; ++i) {
    border.insert({20 + i, 20});
    border.insert({30, 20 + i});
    border.insert({30 - i, 30});
    border.insert({20, 30 - i});
  }
  EXPECT_EQ(border.size(), 40u);
  EXPECT_EQ(drawn(0, 0, 64, 64), border);
  // A second pass xors colour 1 onto 1, so the whole border returns to zero.
  polyline();
  EXPECT_TRUE(drawn(0, 0, 64, 64).empty());
}

TEST_F(LineTest, LinesAreClippedPixelByPixel) {
  drv.clip(30, 0, 40, 1023);
  bresenham(20, 20, 60, 30, false);
  PixelSet expected;
  // The full reference line is built first and then filtered, because the error term must advance
  // through clipped pixels too. Restarting at column 30 could shift the steps.
  for (auto p : referenceLine(20, 20, 60, 30, true, true))
    if (p.first >= 30 && p.first <= 40) expected.insert(p);
  EXPECT_EQ(drawn(0, 0, 80, 80), expected);
}

TEST_F(LineTest, LinesWrapAtTheCoordinateModulus) {
  // From column -3 rightwards: the first three pixels are off this 1024-wide grid.
  drv.reg(0x86E8, static_cast<uint16_t>(-3));
  drv.reg(0x82E8, 4);
  // Length 6 with the last pixel on covers columns -3 to 3, of which 0 to 3 are on the grid.
  drv.reg(0x96E8, 6);
  drv.command(0x201B);
  PixelSet expected{{0, 4}, {1, 4}, {2, 4}, {3, 4}};
  EXPECT_EQ(drawn(0, 0, 16, 16), expected);
}

TEST_F(LineTest, DestinationBitSelectsTheMixOfALine) {
  drv.solidFill(0, 0, 8, 1, 0x02);
  // Clears plane 1 again on pixels 2 and 3, the two that must then take the background colour 5.
  drv.solidFill(2, 0, 2, 1, 0x00);
  // Colours and mixes are loaded after the fills, which need a colour of their own.
  drv.reg(0xA2E8, 5);
  drv.reg(0xA6E8, 9);
  drv.reg(0xB6E8, 0x07);
  drv.reg(0xBAE8, 0x27);
  drv.reg(0xAEE8, 0x02);
  drv.multifunction(0xA, 0x0C0);
  drv.reg(0x86E8, 0);
  drv.reg(0x82E8, 0);
  drv.reg(0x96E8, 7);
  drv.command(0x201B);
  const uint8_t expected[8] = {9, 9, 5, 5, 9, 9, 9, 9};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(board.pixel(x, 0), expected[x]) << x;
}

TEST_F(LineTest, LineCommandLeavesThePositionRegistersAsWritten) {
  bresenham(10, 10, 30, 17);
  // The registers must still hold the start point (10, 10), not the end of the line at (30, 17).
  EXPECT_EQ(board.engineRegisters().currentX, 10);
  EXPECT_EQ(board.engineRegisters().currentY, 10);
}

}  // namespace
}  // namespace orvane::board
