// Rectangle fills against hand-computed pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;

// Draws rectangles by writing engine registers through the driver, then reads pixels back from the
// board and compares them with coordinates worked out by hand. A test first sets a mode, then
// colours, mixes, scissors and rectangle, and issues the command last, because the command draws
// with whatever the registers hold at that moment. The fixture supplies an 8-bit, 1024-column
// grid, while tests needing 4 bits per pixel build their own board. The helpers list covered
// pixels row by row, so two lists are equal only when both shape and order agree.
class FillTest : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so no test draws in a mode that was
  // refused.
  void SetUp() override { ASSERT_TRUE(board.setMode(0x205)); }

  // The set of pixels inside [0, w) x [0, h) that hold `color`.
  std::vector<std::pair<int, int>> pixelsOf(uint8_t color, int x0, int y0, int w, int h) {
    // The scan window starts at (x0, y0), but the pairs are board coordinates, so they compare
    // directly with those of rectPixels.
    std::vector<std::pair<int, int>> out;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        if (board.pixel(x, y) == color) out.push_back({x, y});
    return out;
  }
  // Right and bottom are inclusive: (3, 2, 6, 4) gives 4 by 3, so 12 pixels. The loops nest as in
  // pixelsOf, because the vectors are compared element by element.
  static std::vector<std::pair<int, int>> rectPixels(int left, int top, int right, int bottom) {
    std::vector<std::pair<int, int>> out;
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) out.push_back({x, y});
    return out;
  }

  // The board must be declared before the driver, which is built from it; members are initialised
  // in declaration order.
  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
};

TEST_F(FillTest, SolidFillCoversExactlyItsRectangle) {
  drv.solidFill(3, 2, 4, 3, 5);
  // Start 3 with width 4 ends at column 6, and start 2 with height 3 ends at row 4.
  EXPECT_EQ(pixelsOf(5, 0, 0, 12, 10), rectPixels(3, 2, 6, 4));
  // Of the 120 pixels in the window, the 108 outside the rectangle must still be zero, which also
  // catches stray writes in some other colour.
  EXPECT_EQ(pixelsOf(0, 0, 0, 12, 10).size(), 12u * 10 - 12);
}

struct DirectionCase {
  uint16_t command;
  int left, top, right, bottom;  // covered pixels for a 4x3 fill started at (20, 10)
};

class FillDirectionTest : public FillTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(FillDirectionTest, DirectionBitsChooseTheCorner) {
  const DirectionCase& c = GetParam();
  // 0x27 is colour source 1, the foreground register, with mix code 7, which writes the source
  // unchanged. Multifunction 0xA with 0 applies that foreground mix to the whole rectangle.
  drv.reg(0xA6E8, 9);
  drv.reg(0xBAE8, 0x27);
  drv.multifunction(0xA, 0);
  drv.rect(20, 10, 4, 3);
  drv.command(c.command);
  // The window spans columns 10-29 and rows 0-19, leaving a margin around all the expected
  // rectangles, so a fill in the wrong direction shows up.
  EXPECT_EQ(pixelsOf(9, 10, 0, 20, 20), rectPixels(c.left, c.top, c.right, c.bottom));
}

// Bit 0x20 steps X rightwards and bit 0x80 steps Y downwards. With both clear, as in 0x4013, the
// start (20, 10) is the bottom right corner: 20 - 3 = 17 and 10 - 2 = 8.
INSTANTIATE_TEST_SUITE_P(AllFour, FillDirectionTest,
                         ::testing::Values(DirectionCase{0x40B3, 20, 10, 23, 12},
                                           DirectionCase{0x4093, 17, 10, 20, 12},
                                           DirectionCase{0x4033, 20, 8, 23, 10},
                                           DirectionCase{0x4013, 17, 8, 20, 10},
                                           // Y as major axis changes nothing for rectangles.
                                           DirectionCase{0x40F3, 20, 10, 23, 12}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, so the command in hex serves as the name.
                           char name[16];
                           std::snprintf(name, sizeof name, "Command%04X", info.param.command);
                           return std::string(name);
                         });

TEST_F(FillTest, MoveOnlyCommandDrawsNothing) {
  drv.reg(0xA6E8, 9);
  drv.reg(0xBAE8, 0x27);
  drv.rect(0, 0, 8, 8);
  // Only bit 0x10 differs from the drawing command 0x40B3.
  drv.command(0x40A3);  // draw bit clear
  EXPECT_TRUE(pixelsOf(9, 0, 0, 16, 16).empty());
}

TEST_F(FillTest, NegativeCoordinatesWrapModulo2048) {
  // -3 is column 2045: off this 1024-wide grid, so only columns 0-2 show; -2 is row 2046.
  drv.solidFill(-3, -2, 6, 4, 7);
  // The fill spans columns -3 to 2 and rows -2 to 1, so columns 0-2 of rows 0-1 are what is left
  // near the origin.
  EXPECT_EQ(pixelsOf(7, 0, 0, 16, 16), rectPixels(0, 0, 2, 1));
}

TEST_F(FillTest, CoordinatesAreReadModulo2048) {
  drv.solidFill(2048 + 5, 2048 + 6, 2, 2, 7);
  EXPECT_EQ(pixelsOf(7, 0, 0, 16, 16), rectPixels(5, 6, 6, 7));
}

TEST(FillWrapTest, NegativeColumnsLandAtTheRightOfTheWideGrid) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x204));  // 4 bpp, 2048 columns
  BoardDriver drv{board};
  drv.solidFill(-3, 0, 6, 1, 0xB);
  for (int x : {2045, 2046, 2047, 0, 1, 2}) EXPECT_EQ(board.pixel(x, 0), 0xB) << x;
  // Columns 2044 and 3 are the neighbours just outside the wrapped run, so they show that it is
  // exactly six pixels long.
  EXPECT_EQ(board.pixel(2044, 0), 0);
  EXPECT_EQ(board.pixel(3, 0), 0);
}

TEST_F(FillTest, ScissorsAreInclusiveOnAllFourEdges) {
  drv.clip(10, 20, 15, 25);
  drv.solidFill(0, 0, 64, 64, 3);
  EXPECT_EQ(pixelsOf(3, 0, 0, 64, 64), rectPixels(10, 20, 15, 25));
}

TEST_F(FillTest, ScissorOfOnePixel) {
  // With left equal to right and top equal to bottom, an exclusive edge would leave nothing to
  // draw.
  drv.clip(7, 9, 7, 9);
  drv.solidFill(0, 0, 32, 32, 3);
  EXPECT_EQ(pixelsOf(3, 0, 0, 32, 32), rectPixels(7, 9, 7, 9));
}

TEST_F(FillTest, InvertedScissorsWriteNothing) {
  // Left 20 lies beyond right 10; the edges must not be swapped into a valid range.
  drv.clip(20, 0, 10, 40);
  drv.solidFill(0, 0, 32, 32, 3);
  EXPECT_TRUE(pixelsOf(3, 0, 0, 32, 32).empty());
}

// The expected value takes colour bits where the mask is 1 and destination bits elsewhere: 0xA5
// with colour 0xFF and mask 0x0F gives 0xA0 | 0x0F = 0xAF.
struct MaskCase {
  uint8_t destination, color, writeMask, expected;
};

class WriteMaskTest : public FillTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(WriteMaskTest, OnlyMaskedPlanesChange) {
  const MaskCase& c = GetParam();
  // The destination goes down before the mask is set, since the mask would hold back this fill
  // too.
  drv.solidFill(0, 0, 4, 1, c.destination);
  drv.reg(0xAAE8, c.writeMask);
  drv.solidFill(0, 0, 4, 1, c.color);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(board.pixel(x, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Planes, WriteMaskTest,
    ::testing::Values(MaskCase{0xA5, 0xFF, 0x0F, 0xAF}, MaskCase{0xA5, 0x00, 0xF0, 0x05},
                      MaskCase{0xA5, 0x5A, 0x00, 0xA5}, MaskCase{0xA5, 0x5A, 0xFF, 0x5A},
                      MaskCase{0x00, 0xFF, 0x04, 0x04}),
    [](const auto& info) {
      char name[24];
      std::snprintf(name, sizeof name, "Mask%02X_D%02X_S%02X", info.param.writeMask,
                    info.param.destination, info.param.color);
      return std::string(name);
    });

TEST(FillFourBitTest, NibblesOfPartlyCoveredBytesKeepTheirNeighbours) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x204));
  BoardDriver drv{board};
  auto mem = board.videoMemory();
  // Presetting each nibble to 1 makes any damage to an uncovered neighbour visible.
  std::fill(mem.begin(), mem.begin() + 8, uint8_t{0x11});
  drv.solidFill(3, 0, 4, 1, 0xC);  // pixels 3..6: low nibble of byte 1, byte 2, high of byte 3
  const uint8_t expected[8] = {0x11, 0x1C, 0xCC, 0xC1, 0x11, 0x11, 0x11, 0x11};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mem[i], expected[i]) << i;
  // Row 1 starts 1024 bytes on (2048 pixels at 4 bits).
  drv.solidFill(0, 1, 2, 1, 0x7);
  EXPECT_EQ(mem[1024], 0x77);
}

TEST(FillFourBitTest, ColoursAndMasksUseTheLowFourPlanes) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x204));
  BoardDriver drv{board};
  drv.solidFill(0, 0, 2, 1, 0xF3);  // colour taken at 4 bits: 3
  EXPECT_EQ(board.pixel(0, 0), 0x3);
  drv.reg(0xAAE8, 0x08);
  drv.solidFill(0, 0, 2, 1, 0xFF);
  // Mask 0x08 lets only plane 3 change, so the earlier 3 becomes 3 | 8 = 0xB.
  EXPECT_EQ(board.pixel(1, 0), 0xB);
}

TEST_F(FillTest, VideoMemoryBitUnderTheReadMaskSelectsTheMixOfAFill) {
  // Destination pixels alternate between plane 2 set and clear.
  for (int x = 0; x < 8; ++x) board.videoMemory()[x] = (x & 1) ? 0x04 : 0x10;
  drv.reg(0xA2E8, 3);
  drv.reg(0xA6E8, 9);
  drv.reg(0xB6E8, 0x07);
  drv.reg(0xBAE8, 0x27);
  drv.reg(0xAEE8, 0x04);
  drv.multifunction(0xA, 0x0C0);
  drv.rect(0, 0, 8, 1);
  drv.command(0x40B3);
  // Odd pixels hold 0x04, which has the bit named by read mask 0x04, and take foreground 9. Even
  // pixels hold 0x10, nonzero but without that bit, and take background 3.
  for (int x = 0; x < 8; ++x) EXPECT_EQ(board.pixel(x, 0), (x & 1) ? 9 : 3) << x;
}

TEST_F(FillTest, TransparentBackgroundMixLeavesDestination) {
  for (int x = 0; x < 4; ++x) board.videoMemory()[x] = static_cast<uint8_t>(0x40 + x);
  // Both mixes use code 3, which keeps the destination, so the result does not hinge on which mix
  // is selected.
  drv.reg(0xB6E8, 0x03);
  drv.reg(0xBAE8, 0x03);
  drv.multifunction(0xA, 0);
  drv.rect(0, 0, 4, 1);
  drv.command(0x40B3);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(board.pixel(x, 0), 0x40 + x);
}

TEST_F(FillTest, FillReachesPastTheVisibleScreenButNotPastTheGrid) {
  // Only 24 of the 40 columns and 4 of the 10 rows lie on the 1024 by 1024 grid.
  drv.solidFill(1000, 1020, 40, 10, 6);
  EXPECT_EQ(board.pixel(1023, 1023), 6);
  EXPECT_EQ(board.pixel(1000, 1020), 6);
  EXPECT_EQ(board.pixel(999, 1020), 0);
  // Nothing was written outside video memory: the last byte belongs to (1023, 1023).
  EXPECT_EQ(board.videoMemory().back(), 6);
}

}  // namespace
}  // namespace orvane::board
