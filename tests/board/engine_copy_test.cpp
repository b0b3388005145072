// Block copies: every direction, overlaps, clipping, and expansion through the read mask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;

// Checks block copies by comparing the screen with a picture worked out on the CPU. The source is
// painted as a varied pattern, a snapshot is taken, the engine copies, and the pixels are read
// again through the board. The copy helper picks a direction that is right for overlapping
// rectangles; tests that need a fixed direction, another mix or a one-plane source program the
// registers themselves.
struct Image {
  int x0, y0, w, h;
  std::vector<uint8_t> px;
  // Takes screen coordinates, not offsets into the image, and does no range check. It relies on
  // the row-by-row order in which snapshot stores pixels.
  uint8_t& at(int x, int y) { return px[static_cast<size_t>(y - y0) * w + (x - x0)]; }
};

Image snapshot(const S3Board& board, int x0, int y0, int w, int h) {
  Image img{x0, y0, w, h, {}};
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) img.px.push_back(board.pixel(x, y));
  return img;
}

// Copies (sx, sy) -> (dx, dy), w x h, choosing the direction bits and the start corner the
// way a driver does for overlapping rectangles.
void copy(BoardDriver& drv, int sx, int sy, int dx, int dy, int w, int h) {
  // Bits 0x20 and 0x80 make the walk go right and down. Clearing one reverses that axis, and the
  // start must then move to the far edge.
  uint16_t command = 0xC0F3;
  // Moving right, the right columns must go first or they would be overwritten before they are
  // read. For x = 10 to 13 with width 13 the walk starts at 22 and 25. An equal coordinate needs
  // no reversal.
  if (sx < dx) {
    command &= ~0x20;
    sx += w - 1;
    dx += w - 1;
  }
  if (sy < dy) {
    command &= ~0x80;
    sy += h - 1;
    dy += h - 1;
  }
  drv.reg(0xBAE8, 0x67);
  drv.reg(0xAEE8, 0xFF);
  drv.multifunction(0xA, 0);
  drv.reg(0x96E8, static_cast<uint16_t>(w - 1));
  drv.multifunction(0, static_cast<uint16_t>(h - 1));
  drv.reg(0x86E8, static_cast<uint16_t>(sx & 0x7FF));
  drv.reg(0x8EE8, static_cast<uint16_t>(dx & 0x7FF));
  drv.reg(0x82E8, static_cast<uint16_t>(sy & 0x7FF));
  drv.reg(0x8AE8, static_cast<uint16_t>(dy & 0x7FF));
  // Comes last, because it starts the copy with the registers as they stand.
  drv.command(command);
}

void paintPattern(S3Board& board, int x0, int y0, int w, int h, uint8_t mask) {
  BoardDriver drv{board};
  // Neighbours differ by 7 across and 13 down, also modulo 16, so a copy that is off by one pixel
  // shows at either depth.
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      drv.solidFill(x, y, 1, 1, static_cast<uint8_t>((x * 7 + y * 13 + 1) & mask));
}

struct OverlapCase {
  int dx, dy;
  uint16_t mode;
};

class OverlapCopyTest : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapCopyTest, DestinationHoldsTheSourceAsItWasBefore) {
  const OverlapCase& c = GetParam();
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(c.mode));
  BoardDriver drv{board};
  const uint8_t mask = c.mode == 0x204 ? 0x0F : 0xFF;
  paintPattern(board, 0, 0, 48, 40, mask);
  const int sx = 10, sy = 8, w = 13, h = 9;
  Image expected = snapshot(board, 0, 0, 48, 40);
  Image before = expected;
  // Reads from the untouched snapshot; taking pixels from expected itself would smear where the
  // rectangles overlap. The full 48 x 40 area is compared afterwards, so stray writes count as
  // failures too.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      expected.at(sx + c.dx + x, sy + c.dy + y) = before.at(sx + x, sy + y);
  copy(drv, sx, sy, sx + c.dx, sy + c.dy, w, h);
  EXPECT_EQ(snapshot(board, 0, 0, 48, 40).px, expected.px);
}

std::vector<OverlapCase> overlapCases() {
  std::vector<OverlapCase> out;
  // Ten offsets in two modes give twenty cases. The last offset, 20 by 12, clears the 13 x 9
  // rectangle and so has no overlap.
  for (uint16_t mode : {0x205, 0x204})
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{3, 2},
                                                          {-3, 2},
                                                          {3, -2},
                                                          {-3, -2},
                                                          {5, 0},
                                                          {-5, 0},
                                                          {0, 3},
                                                          {0, -3},
                                                          {1, 1},
                                                          {20, 12}})
      out.push_back({dx, dy, mode});
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryDirection, OverlapCopyTest, ::testing::ValuesIn(overlapCases()),
                         [](const auto& info) {
                           const OverlapCase& c = info.param;
                           // Test names may not contain a minus sign, so -3 is spelt Minus3, as in
                           // DxMinus3DyPlus2_4bpp.
                           auto signed_ = [](int v) {
                             return (v < 0 ? "Minus" : "Plus") + std::to_string(v < 0 ? -v : v);
                           };
                           return "Dx" + signed_(c.dx) + "Dy" + signed_(c.dy) +
                                  (c.mode == 0x204 ? "_4bpp" : "_8bpp");
                         });

TEST(CopyTest, WalkingIntoItsOwnSourceSmearsAsTheHardwareDoes) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x205));
  BoardDriver drv{board};
  for (int x = 0; x < 5; ++x) drv.solidFill(x, 0, 1, 1, static_cast<uint8_t>(x + 1));
  // Left to right, one pixel to the right: each pixel read was just written.
  drv.reg(0xBAE8, 0x67);
  drv.multifunction(0xA, 0);
  drv.reg(0x96E8, 4);
  drv.multifunction(0, 0);
  drv.reg(0x86E8, 0);
  drv.reg(0x8EE8, 1);
  drv.reg(0x82E8, 0);
  drv.reg(0x8AE8, 0);
  drv.command(0xC0B3);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(board.pixel(x, 0), 1) << x;
}

TEST(CopyTest, DestinationIsClippedSourceIsNot) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x205));
  BoardDriver drv{board};
  paintPattern(board, 0, 0, 8, 8, 0xFF);
  // Set after painting, which would otherwise be clipped as well. The source at 0 to 7 lies wholly
  // outside this rectangle and must still be read.
  drv.clip(102, 101, 104, 103);
  copy(drv, 0, 0, 100, 100, 8, 8);
  for (int y = 98; y < 110; ++y)
    for (int x = 98; x < 110; ++x) {
      const bool inside = x >= 102 && x <= 104 && y >= 101 && y <= 103;
      EXPECT_EQ(board.pixel(x, y), inside ? board.pixel(x - 100, y - 100) : 0) << x << "," << y;
    }
}

TEST(CopyTest, SourceOffTheGridReadsAsZero) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x205));
  BoardDriver drv{board};
  drv.solidFill(1020, 0, 4, 1, 9);
  // The target starts as 5, so the zeros read from columns 1024 to 1027 are seen to be written,
  // not skipped.
  drv.solidFill(100, 0, 8, 1, 5);
  copy(drv, 1020, 0, 100, 0, 8, 1);
  for (int x = 100; x < 104; ++x) EXPECT_EQ(board.pixel(x, 0), 9);
  for (int x = 104; x < 108; ++x) EXPECT_EQ(board.pixel(x, 0), 0);
}

TEST(CopyTest, SourcePlaneSelectsForegroundOrBackgroundMix) {
  // A glyph kept one bit deep in plane 4 beside other data in the other planes.
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x205));
  BoardDriver drv{board};
  const uint8_t glyphRow = 0b10110010;
  // Bit 0x04 is set in 0x4F and clear in 0xB3, while both hold other bits, so a read that ignored
  // the mask would go wrong.
  for (int x = 0; x < 8; ++x)
    drv.solidFill(x, 800, 1, 1, static_cast<uint8_t>(((glyphRow >> (7 - x)) & 1) ? 0x4F : 0xB3));
  drv.solidFill(200, 10, 8, 1, 0x55);  // what lies under the text

  // Mix 0x07 paints 0x11 behind the glyph and 0x03 leaves the 0x55 below it. The strip is refilled
  // after each round because the opaque one destroys it.
  for (uint16_t backgroundMix : {0x07, 0x03}) {
    drv.reg(0xA2E8, 0x11);
    drv.reg(0xA6E8, 0xEE);
    drv.reg(0xB6E8, backgroundMix);
    drv.reg(0xBAE8, 0x27);
    drv.multifunction(0xA, 0x0C0);
    drv.reg(0xAEE8, 0x04);
    drv.multifunction(0, 0);
    drv.reg(0x8EE8, 200);
    drv.reg(0x8AE8, 10);
    drv.reg(0x96E8, 7);
    drv.reg(0x86E8, 0);
    drv.reg(0x82E8, 800);
    drv.command(0xC0B3);
    for (int x = 0; x < 8; ++x) {
      const bool on = (glyphRow >> (7 - x)) & 1;
      const uint8_t behind = backgroundMix == 0x07 ? 0x11 : 0x55;
      EXPECT_EQ(board.pixel(200 + x, 10), on ? 0xEE : behind) << x;
    }
    drv.solidFill(200, 10, 8, 1, 0x55);
  }
}

TEST(CopyTest, CopyWithAMixCombinesSourceAndDestination) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x205));
  BoardDriver drv{board};
  drv.solidFill(0, 0, 4, 1, 0x0F);
  drv.solidFill(10, 0, 4, 1, 0x3C);
  drv.reg(0xBAE8, 0x65);  // video memory, S xor D
  drv.multifunction(0xA, 0);
  drv.reg(0x96E8, 3);
  drv.multifunction(0, 0);
  drv.reg(0x86E8, 0);
  drv.reg(0x8EE8, 10);
  drv.reg(0x82E8, 0);
  drv.reg(0x8AE8, 0);
  drv.command(0xC0B3);
  // 0x0F ^ 0x3C is 0x33.
  for (int x = 10; x < 14; ++x) EXPECT_EQ(board.pixel(x, 0), 0x33);
}

TEST(CopyTest, WriteMaskLimitsTheCopiedPlanes) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x205));
  BoardDriver drv{board};
  drv.solidFill(0, 0, 4, 1, 0xFF);
  drv.solidFill(10, 0, 4, 1, 0x00);
  // Set after both fills, so that it governs the copy. Planes 0 and 7 take the source's ones and
  // the others keep their zeros, giving 0x81.
  drv.reg(0xAAE8, 0x81);
  copy(drv, 0, 0, 10, 0, 4, 1);
  for (int x = 10; x < 14; ++x) EXPECT_EQ(board.pixel(x, 0), 0x81);
}

}  // namespace
}  // namespace orvane::board
