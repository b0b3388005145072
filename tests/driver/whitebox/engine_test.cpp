/*
 * Checks what Engine does to the hardware by running it against an emulated machine: clip
 * programming, queue and idle waits, the S3 register locks, and the ROP2 mix table. The clip tests
 * start the board's access log, make one call and compare the writes in order. The other engine
 * tests read back board registers or queue state. An empty violations list at the end of a test
 * means that the board objected to none of its accesses.
 */
#include "driver/core/engine.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system/machine.h"

namespace orvane::driver {
namespace {

using board::PortAccess;

class EngineTest : public ::testing::Test {
 protected:
  // Keeps the writes in order and drops the reads, so that status polling around a write doesn't
  // affect the comparison.
  std::vector<std::pair<uint16_t, uint16_t>> writesOf(const std::vector<PortAccess>& log) {
    std::vector<std::pair<uint16_t, uint16_t>> w;
    for (const auto& a : log)
      if (a.isWrite()) w.emplace_back(a.port, a.value);
    return w;
  }
  // Must be declared before engine, whose initialiser takes this machine's ports.
  system::Machine machine;
  // The S3 builds' largest grid, whatever the build.
  Engine engine{machine.ports(), {2048, 1024}};
};

TEST_F(EngineTest, ClipGoesLeftTopRightBottomInclusive) {
  machine.board().startAccessLog();
  EXPECT_TRUE(engine.SetEngineClip({0, 0, 1024, 1022}));
  const auto w = writesOf(machine.board().takeAccessLog());
  // All four values go to one port: the top four bits pick the edge (2 left, 1 top, 4 right, 3
  // bottom) and the low twelve hold the coordinate. RECT's right and bottom are exclusive, so 1024
  // is sent as 1023 (0x43FF) and 1022 as 1021 (0x33FD).
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {0xBEE8, 0x2000}, {0xBEE8, 0x1000}, {0xBEE8, 0x43FF}, {0xBEE8, 0x33FD}};
  EXPECT_EQ(w, expected);
  const auto& r = machine.board().engineRegisters();
  EXPECT_EQ(r.clipRight(), 1023);
  EXPECT_EQ(r.clipBottom(), 1021);
}

TEST_F(EngineTest, EmptyOrInvertedClipWritesNothing) {
  struct Case {
    RECT rect;
    bool programmed;
  };
  // The 1 x 1 rectangle is the smallest that is programmed. The last one has a size of its own,
  // but holding left and top to 0 leaves it empty.
  const Case cases[] = {{{10, 10, 10, 20}, false}, {{10, 10, 20, 10}, false},
                        {{20, 10, 10, 30}, false}, {{-5, -5, -6, 0}, false},
                        {{10, 10, 11, 11}, true},  {{-3, -2, 0, 0}, false}};
  for (const Case& c : cases) {
    machine.board().startAccessLog();
    EXPECT_EQ(engine.SetEngineClip(c.rect), c.programmed);
    const auto w = writesOf(machine.board().takeAccessLog());
    // A refused clip must write nothing at all, so the previous clip stays in force; an accepted
    // one takes exactly four writes.
    EXPECT_EQ(w.size(), c.programmed ? 4u : 0u);
  }
}

// Left and top are held to 0 and right and bottom to the grid before the emptiness test, so
// no edge wraps around in the 12-bit registers.
TEST_F(EngineTest, ClipIsHeldToTheGrid) {
  struct Case {
    EngineGrid grid;
    RECT rect;
    bool programmed;
    int left, top, right, bottom;  // inclusive, as programmed
  };
  // In {-3, 0, 2100, 1022} on a 2048-wide grid, left becomes 0 and right 2048, sent as 2047. In
  // {1024, 0, 1100, 10} on a 1024-wide grid, right is held to 1024, which equals left, so nothing
  // is programmed.
  const Case cases[] = {
      {{1024, 1024}, {-1, -1, 10, 10}, true, 0, 0, 9, 9},
      {{1024, 1024}, {-5, 7, 1, 8}, true, 0, 7, 0, 7},
      {{1024, 1024}, {1000, 1000, 5000, 5000}, true, 1000, 1000, 1023, 1023},
      {{1024, 1024}, {-32768, -32768, 32767, 32767}, true, 0, 0, 1023, 1023},
      {{2048, 1024}, {-3, 0, 2100, 1022}, true, 0, 0, 2047, 1021},
      {{2048, 512}, {600, -9, 2048, 600}, true, 600, 0, 2047, 511},
      {{1024, 1024}, {-100, 5, -50, 9}, false, 0, 0, 0, 0},
      {{1024, 1024}, {-3, -2, 0, 4}, false, 0, 0, 0, 0},
      {{1024, 1024}, {1024, 0, 1100, 10}, false, 0, 0, 0, 0},
      {{2048, 512}, {0, 512, 10, 600}, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "grid " << c.grid.width << "x" << c.grid.height << " rect " << c.rect.left
                 << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom);
    // The grid is fixed when an Engine is constructed, so each case needs its own; all of them
    // drive the same board.
    Engine e{machine.ports(), c.grid};
    machine.board().startAccessLog();
    EXPECT_EQ(e.SetEngineClip(c.rect), c.programmed);
    const auto w = writesOf(machine.board().takeAccessLog());
    if (!c.programmed) {
      EXPECT_TRUE(w.empty());
      continue;
    }
    const std::vector<std::pair<uint16_t, uint16_t>> expected = {
        {0xBEE8, uint16_t(0x2000 | c.left)},
        {0xBEE8, uint16_t(0x1000 | c.top)},
        {0xBEE8, uint16_t(0x4000 | c.right)},
        {0xBEE8, uint16_t(0x3000 | c.bottom)}};
    EXPECT_EQ(w, expected);
  }
  EXPECT_TRUE(machine.board().violations().empty());
}

TEST_F(EngineTest, WaitsEndWithTheEntriesFreeThatWereAskedFor) {
  // Fill the queue with eight writes, then wait for n free: the status reads retire entries
  // until exactly n are free, so n more writes go in without a violation.
  for (int n = 1; n <= 8; ++n) {
    // Each round has to start with an empty queue, or the eight writes below would not fit.
    engine.WaitIdle();
    for (int i = 0; i < 8; ++i) engine.out(port::kForegroundColor, static_cast<uint16_t>(i));
    // For n = 3, at most five of the eight entries may still be in use on return, leaving room for
    // the three writes that follow.
    engine.WaitQueue(n);
    EXPECT_GE(8 - machine.board().queueEntriesInUse(), n);
    for (int i = 0; i < n; ++i) engine.out(port::kBackgroundColor, static_cast<uint16_t>(i));
  }
  engine.WaitIdle();
  EXPECT_FALSE(machine.board().engineBusy());
  EXPECT_TRUE(machine.board().violations().empty());
}

TEST_F(EngineTest, LocksOpenAndCloseTheS3Registers) {
  engine.UnlockS3();
  EXPECT_EQ(machine.board().crtcRegister(0x38), 0x48);
  engine.LockS3();
  EXPECT_EQ(machine.board().crtcRegister(0x38), 0);
  engine.UnlockSystem();
  EXPECT_EQ(machine.board().crtcRegister(0x39), 0xA0);
  // This write falls between UnlockSystem and LockSystem, so the read-back shows that it gets
  // through while 39h holds A0h.
  engine.writeCrtc(0x45, 2);
  EXPECT_EQ(machine.board().crtcRegister(0x45), 2);
  engine.LockSystem();
  EXPECT_EQ(machine.board().crtcRegister(0x39), 0);
}

TEST(Rop2MixTableTest, EachRop2HasItsMix) {
  // ROP2 1..16 with P as the source: the mix codes that compute them.
  const uint8_t expected[16] = {0x1, 0xF, 0xE, 0x4, 0xD, 0x0, 0x5, 0x8,
                                0xC, 0x6, 0x3, 0x9, 0x7, 0xA, 0xB, 0x2};
  // ROP2 codes start at 1 and the table at 0, so R2_COPYPEN (13) is entry 12, mix 0x7. A failure
  // prints the ROP2 code, not the table index.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rop2MixTable[i], expected[i]) << i + 1;
}

}  // namespace
}  // namespace orvane::driver
