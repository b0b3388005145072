// The B2E8h pattern port: select bits for the rest of a monochrome host-data row.
#include <gtest/gtest.h>

#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;

class PatternTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(board.setMode(0x205));
    drv.reg(0xA2E8, 3);
    drv.reg(0xA6E8, 9);
    drv.reg(0xB6E8, 0x07);
    drv.reg(0xBAE8, 0x27);
    drv.multifunction(0xA, 0x080);
  }
  uint8_t expectedAt(uint8_t patternByte, int i) {
    return ((patternByte >> (7 - (i & 7))) & 1) ? 9 : 3;
  }

  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
};

TEST_F(PatternTest, PatternWordFillsTheRowAndCompletesIt) {
  for (uint8_t pattern : {uint8_t{0xA5}, uint8_t{0x81}, uint8_t{0x0F}}) {
    drv.rect(40, 12, 37, 1);
    drv.command(0x53B3);
    drv.reg(0xB2E8, static_cast<uint16_t>(pattern | (pattern << 8)));
    drv.waitIdle();  // the row is complete: no host data is awaited
    for (int i = 0; i < 37; ++i) EXPECT_EQ(board.pixel(40 + i, 12), expectedAt(pattern, i)) << i;
    EXPECT_EQ(board.pixel(39, 12), 0);
    EXPECT_EQ(board.pixel(77, 12), 0);
  }
}

TEST_F(PatternTest, PatternFollowsTheRowStartNotTheColumn) {
  // Rotating the byte by the origin is the caller's job; the engine starts at the row's start.
  drv.rect(3, 0, 16, 1);
  drv.command(0x53B3);
  drv.reg(0xB2E8, 0x8080);
  drv.waitIdle();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(board.pixel(3 + i, 0), (i % 8 == 0) ? 9 : 3) << i;
}

TEST_F(PatternTest, PatternCompletesOnlyTheCurrentRow) {
  drv.rect(0, 0, 8, 2);
  drv.command(0x53B3);
  drv.reg(0xB2E8, 0xF0F0);
  drv.waitQueue(8);
  EXPECT_TRUE(drv.in16(0x9AE8) & 0x0200);  // the queue is empty, the second row still waits
  drv.reg(0xB2E8, 0x0F0F);
  drv.waitIdle();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(board.pixel(i, 0), i < 4 ? 9 : 3);
    EXPECT_EQ(board.pixel(i, 1), i < 4 ? 3 : 9);
  }
}

TEST_F(PatternTest, PatternAfterSomeHostBitsCompletesTheRest) {
  drv.rect(0, 0, 24, 1);
  drv.command(0x41B3);  // 8 pixels a transfer
  drv.out8(0xE2E8, 0xFF);
  drv.reg(0xB2E8, 0x0000);
  drv.waitIdle();
  for (int i = 0; i < 24; ++i) EXPECT_EQ(board.pixel(i, 0), i < 8 ? 9 : 3) << i;
}

TEST_F(PatternTest, PatternWithoutAWaitingCommandChangesNothing) {
  drv.reg(0xB2E8, 0xFFFF);
  drv.waitIdle();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(board.pixel(i, 0), 0);
}

TEST_F(PatternTest, TransparentBackgroundLeavesTheGapsOfAHatch) {
  drv.solidFill(0, 0, 16, 1, 0x44);
  drv.reg(0xA6E8, 9);
  drv.reg(0xB6E8, 0x03);
  drv.reg(0xBAE8, 0x27);
  drv.multifunction(0xA, 0x080);
  drv.rect(0, 0, 16, 1);
  drv.command(0x53B3);
  drv.reg(0xB2E8, 0x1111);
  drv.waitIdle();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(board.pixel(i, 0), (i % 4 == 3) ? 9 : 0x44) << i;
}

}  // namespace
}  // namespace orvane::board
