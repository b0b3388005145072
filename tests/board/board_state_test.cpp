// Saved boards: a state saved in the middle of each kind of command and restored into a
// second board goes on exactly as the first; a refused buffer leaves the board as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orvane/board.h"
#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;

struct MidCommand {
  const char* name;
  std::function<void(BoardDriver&)> begin;   // leaves a command in progress
  std::function<void(BoardDriver&)> finish;  // the rest of it, and something after
};

const std::vector<MidCommand>& midCommands() {
  static const std::vector<MidCommand> cases = {
      {"host pixels, half sent",
       [](BoardDriver& d) {
         d.reg(0xBAE8, 0x47);
         d.multifunction(0xA, 0);
         d.rect(100, 50, 33, 7);
         d.command(0x53B1);
         d.sendWords(std::vector<uint16_t>(40, 0x1234));
       },
       [](BoardDriver& d) {
         d.sendWords(std::vector<uint16_t>(200, 0x5678));
         d.solidFill(3, 3, 10, 10, 9);
       }},
      {"monochrome expansion across the plane, a row sent",
       [](BoardDriver& d) {
         d.reg(0xA6E8, 0x0C);
         d.reg(0xA2E8, 0x03);
         d.reg(0xBAE8, 0x27);
         d.reg(0xB6E8, 0x07);
         d.multifunction(0xA, 0x080);
         d.rect(7, 9, 40, 5);
         d.command(0x53B3);
         d.sendWords({0xF0F0, 0x0FF0, 0xAAAA});
       },
       [](BoardDriver& d) { d.sendWords(std::vector<uint16_t>(12, 0x3C3C)); }},
      {"a read to the host, part taken",
       [](BoardDriver& d) {
         d.solidFill(0, 0, 64, 4, 0x21);
         d.waitIdle();
         d.rect(0, 0, 64, 4);
         d.command(0x53B0);
         d.readWords(10);
       },
       [](BoardDriver& d) {
         const std::vector<uint16_t> rest = d.readWords(118);
         d.solidFill(200, 0, 8, 8, static_cast<uint8_t>(rest[5]));
       }},
      {"queue entries still in use",
       [](BoardDriver& d) {
         d.waitQueue(8);
         for (int i = 0; i < 5; ++i) d.out16(0xA6E8, static_cast<uint16_t>(i));
       },
       [](BoardDriver& d) {
         d.waitQueue(8);
         d.solidFill(30, 30, 5, 5, 4);
       }},
  };
  return cases;
}

TEST(BoardStateTest, ASavedCommandGoesOnInTheSecondBoardAsInTheFirst) {
  for (const QueueModel model : {QueueModel::ReadCount, QueueModel::Timed}) {
    for (const MidCommand& c : midCommands()) {
      BoardSettings s = testkit::strictSettings();
      if (model == QueueModel::Timed) s = timedSettings(s);  // its waits end by themselves
      S3Board a(s), b(s);
      ASSERT_TRUE(a.setMode(0x205));
      BoardDriver da(a), db(b);
      c.begin(da);
      const std::vector<uint8_t> saved = a.saveState();
      ASSERT_EQ(b.restoreState(saved), S3Board::RestoreResult::Restored) << c.name;
      EXPECT_EQ(b.saveState(), saved) << c.name << ": restored and saved again";
      c.finish(da);
      c.finish(db);
      EXPECT_EQ(a.frame().bytes, b.frame().bytes) << c.name;
      EXPECT_EQ(a.accessCount(), b.accessCount()) << c.name;
      EXPECT_EQ(a.saveState(), b.saveState()) << c.name;
    }
  }
}

TEST(BoardStateTest, ARefusedBufferLeavesTheBoardAsItWas) {
  S3Board a(testkit::strictSettings());
  ASSERT_TRUE(a.setMode(0x205));
  BoardDriver d(a);
  d.solidFill(10, 10, 50, 50, 7);
  const std::vector<uint8_t> before = a.saveState();
  std::vector<uint8_t> other = before;
  // Cut short anywhere, or the command state made impossible.
  for (const size_t cut : {size_t{0}, size_t{3}, size_t{8}, size_t{20}, before.size() / 2,
                           before.size() - 1}) {
    const std::vector<uint8_t> shorter(before.begin(), before.begin() + static_cast<long>(cut));
    EXPECT_NE(a.restoreState(shorter), S3Board::RestoreResult::Restored) << cut;
    EXPECT_EQ(a.saveState(), before) << cut;
  }
  std::vector<uint8_t> longer = before;
  longer.push_back(0);
  EXPECT_EQ(a.restoreState(longer), S3Board::RestoreResult::Damaged);
  // Past the header (magic, version, memory size, two firmware flags): a mode no board has.
  other[14] = 0x77;
  other[15] = 0x07;
  EXPECT_EQ(a.restoreState(other), S3Board::RestoreResult::Damaged);
  EXPECT_EQ(a.saveState(), before);
}

TEST(BoardStateTest, RandomlyDamagedStatesAreRefusedOrTakenWithoutHarm) {
  S3Board a(testkit::strictSettings());
  ASSERT_TRUE(a.setMode(0x205));
  BoardDriver d(a);
  d.reg(0xBAE8, 0x47);
  d.multifunction(0xA, 0);
  d.rect(100, 50, 33, 7);
  d.command(0x53B1);
  d.sendWords(std::vector<uint16_t>(40, 0x1234));
  const std::vector<uint8_t> saved = a.saveState();
  // The fields after video memory (the engine, queue, CRTC, DAC, screen): the header, the
  // mode, the grid and the memory's length come first.
  const size_t first = 32 + (1u << 20);
  uint32_t state = 12345;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<uint8_t> damaged = saved;
    state = state * 1103515245u + 12345u;
    const size_t at = first + (state >> 8) % (saved.size() - first);
    damaged[at] = static_cast<uint8_t>(damaged[at] ^ (1u << (state & 7)) ^ (state >> 24));
    BoardSettings lenient = testkit::strictSettings();
    lenient.strict = false;
    S3Board b(lenient);
    if (b.restoreState(damaged) != S3Board::RestoreResult::Restored) continue;
    // Whatever was taken must run without touching memory outside the board.
    BoardDriver db(b);
    b.writeString16(0xE2E8, std::vector<uint16_t>(300, 0x4321).data(), 300);
    for (int i = 0; i < 20; ++i) b.read16(0x9AE8);
    std::vector<uint16_t> units(64);
    b.readString16(0xE2E8, units.data(), units.size());
    b.frame();
  }
}

}  // namespace
}  // namespace orvane::board

namespace orvane::board {
namespace {

// A host keeps the window's pointer and DOS keeps the console: a restore keeps both where
// they were.
TEST(BoardStateTest, ARestoreKeepsTheWindowAndTheConsoleWhereTheyWere) {
  S3Board a(testkit::strictSettings()), b(testkit::strictSettings());
  ASSERT_TRUE(a.setMode(0x205));
  a.windowMemory()[7] = 0x42;
  const uint8_t* window = b.windowMemory();
  const TextConsole* console = &b.console();
  ASSERT_EQ(b.restoreState(a.saveState()), S3Board::RestoreResult::Restored);
  EXPECT_EQ(b.windowMemory(), window);
  EXPECT_EQ(&b.console(), console);
  EXPECT_EQ(window[7], 0x42);
}

}  // namespace
}  // namespace orvane::board
