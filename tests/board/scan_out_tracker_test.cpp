// The dirty-row tracking a live view presents by: which rows a frame must convert after the
// engine, the DAC, the cursor, a mode set or the text screen changed what the monitor shows,
// and a view kept by converting only those rows staying equal to the whole frame.
#include "platform/board/scan_out_tracker.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {

void PrintTo(const RowRange& r, std::ostream* os) {
  *os << "[" << r.first << ", " << r.last << ")";
}

namespace {

using testkit::BoardDriver;

std::vector<RowRange> ranges(std::initializer_list<RowRange> r) {
  return r;
}

class TrackerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(board.setMode(0x205)); }

  void crtc(uint8_t index, uint8_t value) {
    drv.out8(0x3D4, index);
    drv.out8(0x3D5, value);
  }
  // The hardware cursor at (x, y) with its pattern at the top of row 1022.
  void cursorAt(int x, int y) {
    crtc(0x39, 0xA0);
    crtc(0x4C, 0x03);
    crtc(0x4D, 0xFE);
    crtc(0x46, static_cast<uint8_t>(x >> 8));
    crtc(0x47, static_cast<uint8_t>(x));
    crtc(0x48, static_cast<uint8_t>(y >> 8));
    crtc(0x49, static_cast<uint8_t>(y));
    crtc(0x45, 0x01);
    crtc(0x39, 0x00);
  }
  void copy(int sx, int sy, int dx, int dy, int w, int h) {
    drv.reg(0xBAE8, 0x67);
    drv.multifunction(0xA, 0x000);
    drv.reg(0x86E8, static_cast<uint16_t>(sx));
    drv.reg(0x82E8, static_cast<uint16_t>(sy));
    drv.reg(0x8EE8, static_cast<uint16_t>(dx));
    drv.reg(0x8AE8, static_cast<uint16_t>(dy));
    drv.reg(0x96E8, static_cast<uint16_t>(w - 1));
    drv.multifunction(0, static_cast<uint16_t>(h - 1));
    drv.command(0xC0B3);
  }
  void dacEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    drv.out8(0x3C8, index);
    drv.out8(0x3C9, r);
    drv.out8(0x3C9, g);
    drv.out8(0x3C9, b);
  }

  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
  ScanOutTracker tracker{board};
};

TEST_F(TrackerTest, FirstLookIsTheWholeFrameAndAQuietOneIsNothing) {
  EXPECT_EQ(tracker.update(), ranges({{0, 768}}));
  EXPECT_EQ(tracker.size(), (FrameSize{1024, 768}));
  EXPECT_FALSE(tracker.resized());
  EXPECT_TRUE(tracker.update().empty());
}

TEST_F(TrackerTest, EngineWritesReportTheirDestinationRowsOnly) {
  tracker.update();
  drv.solidFill(10, 100, 50, 10, 7);
  drv.solidFill(0, 700, 1024, 2, 9);
  EXPECT_EQ(tracker.update(), ranges({{100, 110}, {700, 702}}));
  // A copy reads its source rows and writes only the destination's.
  copy(10, 100, 500, 300, 50, 10);
  EXPECT_EQ(tracker.update(), ranges({{300, 310}}));
  // Rows off the screen (the scratch band) are not shown.
  drv.solidFill(0, 900, 100, 20, 3);
  EXPECT_TRUE(tracker.update().empty());
}

TEST_F(TrackerTest, HostDataRowsAreReported) {
  tracker.update();
  drv.reg(0xBAE8, 0x47);
  drv.multifunction(0xA, 0x000);
  drv.rect(4, 40, 8, 3);
  drv.command(0x53B1);
  drv.sendWords(std::vector<uint16_t>(12, 0x0505));
  EXPECT_EQ(tracker.update(), ranges({{40, 43}}));
}

TEST_F(TrackerTest, ADacOrPixelMaskChangeIsTheWholeFrame) {
  tracker.update();
  dacEntry(200, 1, 2, 3);
  EXPECT_EQ(tracker.update(), ranges({{0, 768}}));
  // The same values again change nothing the monitor shows.
  dacEntry(200, 1, 2, 3);
  EXPECT_TRUE(tracker.update().empty());
  drv.out8(0x3C6, 0x0F);
  EXPECT_EQ(tracker.update(), ranges({{0, 768}}));
}

TEST_F(TrackerTest, TheCursorReportsTheRowsItLeftAndReached) {
  tracker.update();
  cursorAt(100, 200);
  EXPECT_EQ(tracker.update(), ranges({{200, 264}}));
  cursorAt(300, 230);
  EXPECT_EQ(tracker.update(), ranges({{200, 294}}));
  cursorAt(300, 500);
  EXPECT_EQ(tracker.update(), ranges({{230, 294}, {500, 564}}));
  // Near the bottom the frame runs past the screen.
  cursorAt(0, 740);
  EXPECT_EQ(tracker.update(), ranges({{500, 564}, {740, 768}}));
  // A new pattern changes the cursor's rows where it stands.
  drv.solidFill(0, 1022, 512, 1, 0x55);
  EXPECT_EQ(tracker.update(), ranges({{740, 768}}));
  // Switched off, it gives its rows back.
  crtc(0x39, 0xA0);
  crtc(0x45, 0x00);
  EXPECT_EQ(tracker.update(), ranges({{740, 768}}));
}

TEST_F(TrackerTest, AModeSetIsANewFrameSize) {
  tracker.update();
  ASSERT_TRUE(board.setMode(0x201));
  EXPECT_EQ(tracker.update(), ranges({{0, 480}}));
  EXPECT_TRUE(tracker.resized());
  EXPECT_EQ(tracker.size(), (FrameSize{640, 480}));
  EXPECT_TRUE(tracker.update().empty());
  EXPECT_FALSE(tracker.resized());
}

TEST_F(TrackerTest, TheTextScreenIsWholeWhenItsCharactersChange) {
  ASSERT_TRUE(board.setMode(3));
  EXPECT_EQ(tracker.update(), ranges({{0, 400}}));
  EXPECT_TRUE(tracker.update().empty());
  board.console().write("C:\\>");
  EXPECT_EQ(tracker.update(), ranges({{0, 400}}));
  // Engine writes behind the text screen do not show.
  drv.solidFill(0, 0, 100, 100, 4);
  EXPECT_TRUE(tracker.update().empty());
}

TEST_F(TrackerTest, WritableMemoryAndTheWindowCountAsWrites) {
  tracker.update();
  board.videoMemory()[5] = 1;
  EXPECT_EQ(tracker.update(), ranges({{0, 768}}));
  // The A000h window shows bank 1 (CRTC 35h): rows 64-127 at 1024 bytes a row.
  crtc(0x38, 0x48);
  crtc(0x35, 0x01);
  crtc(0x38, 0x00);
  board.windowMemory()[0] = 2;
  EXPECT_EQ(tracker.update(), ranges({{64, 128}}));
}

// A view that converts only the reported rows shows exactly the whole frame, whatever the
// engine, the DAC and the cursor did in between.
class TrackedViewTest : public ::testing::TestWithParam<uint16_t> {};

TEST_P(TrackedViewTest, ConvertingTheReportedRowsKeepsTheWholeFrame) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(GetParam()));
  BoardDriver drv{board};
  ScanOutTracker tracker{board};
  std::mt19937 rng(GetParam());
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::vector<uint32_t> view;
  for (int step = 0; step < 60; ++step) {
    const FrameSize size = frameSize(board.scanOut());
    switch (pick(5)) {
      case 0:
      case 1:
        drv.solidFill(pick(size.width), pick(size.height), 1 + pick(200), 1 + pick(60),
                      static_cast<uint8_t>(rng()));
        break;
      case 2: {
        drv.out8(0x3C8, static_cast<uint8_t>(rng()));
        for (int c = 0; c < 3; ++c) drv.out8(0x3C9, static_cast<uint8_t>(rng() & 63));
        break;
      }
      case 3: {
        drv.out8(0x3D4, 0x39);
        drv.out8(0x3D5, 0xA0);
        const uint8_t regs[][2] = {{0x45, 1},
                                   {0x46, static_cast<uint8_t>(pick(4))},
                                   {0x47, static_cast<uint8_t>(rng())},
                                   {0x48, static_cast<uint8_t>(pick(3))},
                                   {0x49, static_cast<uint8_t>(rng())},
                                   {0x4A, static_cast<uint8_t>(rng())},
                                   {0x4C, 0x03},
                                   {0x4D, 0xFE},
                                   {0x4E, static_cast<uint8_t>(pick(64))},
                                   {0x4F, static_cast<uint8_t>(pick(64))}};
        for (const auto& r : regs) {
          drv.out8(0x3D4, r[0]);
          drv.out8(0x3D5, r[1]);
        }
        break;
      }
      default:
        // Pattern bytes of the cursor (row 1022 at 4 and 8 bits, 511 in the 15-bit mode).
        drv.solidFill(pick(256), GetParam() == 0x301 ? 511 : 1022, 1 + pick(64), 1,
                      static_cast<uint8_t>(rng()));
        break;
    }
    const std::vector<RowRange>& changed = tracker.update();
    const FrameSize now = tracker.size();
    view.resize(static_cast<size_t>(now.width) * now.height);
    for (const RowRange& r : changed)
      tracker.render(r, view.data() + static_cast<size_t>(r.first) * now.width,
                     static_cast<size_t>(now.width));
    const Frame whole = board.frame();
    ASSERT_EQ(whole.width, now.width);
    ASSERT_EQ(whole.height, now.height);
    for (int y = 0; y < now.height; ++y)
      for (int x = 0; x < now.width; ++x) {
        const Rgb c = whole.at(x, y);
        const uint32_t w = static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b;
        ASSERT_EQ(view[static_cast<size_t>(y) * now.width + x], w)
            << "pixel " << x << ", " << y << " after step " << step;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, TrackedViewTest, ::testing::Values(0x201, 0x202, 0x205, 0x301),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

}  // namespace
}  // namespace orvane::board
