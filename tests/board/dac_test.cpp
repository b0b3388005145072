// The colour DAC: index state machines, 6-bit components, pixel mask, fault injection.
#include <gtest/gtest.h>

#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;

// Drives the colour DAC through its I/O ports and checks the outcome both by reading the ports
// back and by asking the board directly. An entry moves as three component accesses at 0x3C9 after
// one index write, to 0x3C8 for storing and to 0x3C7 for fetching. The board must be declared
// before the driver, which is constructed from it.
class DacTest : public ::testing::Test {
 protected:
  // One index write serves the whole list, since the index steps by itself after the third
  // component.
  void writeEntries(uint8_t first, const std::vector<DacEntry>& entries) {
    drv.out8(0x3C8, first);
    for (const DacEntry& e : entries)
      for (uint8_t c : {e.red, e.green, e.blue}) {
        drv.out8(0x3C9, c);
        drv.in8(0xE0);
      }
  }
  std::vector<DacEntry> readEntries(uint8_t first, size_t n) {
    drv.out8(0x3C7, first);
    std::vector<DacEntry> out;
    for (size_t i = 0; i < n; ++i) {
      DacEntry e;
      e.red = drv.in8(0x3C9);
      e.green = drv.in8(0x3C9);
      e.blue = drv.in8(0x3C9);
      out.push_back(e);
    }
    return out;
  }

  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
};

TEST_F(DacTest, RoundTripAcrossSeveralEntries) {
  const std::vector<DacEntry> entries = {{1, 2, 3}, {63, 0, 31}, {10, 20, 30}, {0, 0, 0}};
  writeEntries(254, entries);  // the index wraps from 255 to 0
  EXPECT_EQ(readEntries(254, 4), entries);
  EXPECT_EQ(board.dacEntry(255), (DacEntry{63, 0, 31}));
  EXPECT_EQ(board.dacEntry(1), (DacEntry{0, 0, 0}));
}

TEST_F(DacTest, ComponentsKeepSixBits) {
  // The top two bits are cut off, not scaled: 0xFF becomes 0x3F and 0x40 becomes 0.
  writeEntries(9, {{0xFF, 0x40, 0x3F}});
  EXPECT_EQ(readEntries(9, 1)[0], (DacEntry{0x3F, 0x00, 0x3F}));
}

TEST_F(DacTest, IndexPortsReportTheirState) {
  drv.out8(0x3C8, 17);
  EXPECT_EQ(drv.in8(0x3C8), 17);
  EXPECT_EQ(drv.in8(0x3C7) & 3, 0);
  writeEntries(17, {{1, 1, 1}});
  EXPECT_EQ(drv.in8(0x3C8), 18);  // stepped after the third component
  drv.out8(0x3C7, 3);
  EXPECT_EQ(drv.in8(0x3C7) & 3, 3);
}

TEST_F(DacTest, PartialEntryIsNotStored) {
  // A known value goes in first, so that an early store of 40 or 41 would show.
  writeEntries(4, {{5, 5, 5}});
  drv.out8(0x3C8, 4);
  drv.out8(0x3C9, 40);
  drv.out8(0x3C9, 41);
  EXPECT_EQ(board.dacEntry(4), (DacEntry{5, 5, 5}));
  drv.out8(0x3C9, 42);
  EXPECT_EQ(board.dacEntry(4), (DacEntry{40, 41, 42}));
}

TEST_F(DacTest, PixelMaskReadsBack) {
  drv.out8(0x3C6, 0x0F);
  EXPECT_EQ(drv.in8(0x3C6), 0x0F);
  EXPECT_EQ(board.dacPixelMask(), 0x0F);
}

TEST_F(DacTest, InjectedFaultsCorruptExactlyTheNextComponents) {
  // Faults are counted in components, so two of them spoil red and green of entry 20 and leave its
  // blue intact.
  board.injectDacFaults(2);
  writeEntries(20, {{10, 20, 30}, {40, 50, 60}});
  const auto got = readEntries(20, 2);
  EXPECT_NE(got[0].red, 10);
  EXPECT_NE(got[0].green, 20);
  EXPECT_EQ(got[0].blue, 30);
  EXPECT_EQ(got[1], (DacEntry{40, 50, 60}));
}

TEST_F(DacTest, VerifiedLoadSucceedsOnTheRetryAfterAFault) {
  // Write, read back, compare, and write again on a difference: the driver's loop.
  const std::vector<DacEntry> half = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {32, 32, 32}};
  // Five faults are used up within the twelve components of the first load, so the second one
  // matches.
  board.injectDacFaults(5);
  int attempts = 0;
  do {
    writeEntries(0, half);
    ++attempts;
  } while (readEntries(0, half.size()) != half && attempts < 4);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(readEntries(0, half.size()), half);
}

TEST_F(DacTest, WordWriteToTheWriteIndexCarriesTheFirstComponent) {
  // The low byte goes to 0x3C8 and the high byte to 0x3C9, so two more bytes complete the entry.
  drv.out16(0x3C8, 0x2A05);  // index 5, then red
  drv.out8(0x3C9, 1);
  drv.out8(0x3C9, 2);
  EXPECT_EQ(board.dacEntry(5), (DacEntry{0x2A, 1, 2}));
}

}  // namespace
}  // namespace orvane::board
