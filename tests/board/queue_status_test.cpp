// The command queue and status register, and the protocol checker's violations.
#include <gtest/gtest.h>

#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;

// The status's queue bits for `inUse` entries, from the register's definition: bit (8 - n)
// is clear exactly when at least n entries are free.
uint16_t queueBitsFor(int inUse) {
  uint16_t bits = 0;
  for (int n = 1; n <= 8; ++n)
    if (8 - inUse < n) bits = static_cast<uint16_t>(bits | (1u << (8 - n)));
  return bits;
}

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(board.setMode(0x205)); }
  void writeRegisters(int n) {
    for (int i = 0; i < n; ++i) drv.out16(0xA6E8, static_cast<uint16_t>(i));
  }

  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
};

TEST_F(QueueTest, IdleBoardReportsAnEmptyQueue) {
  EXPECT_EQ(drv.in16(0x9AE8), 0x0000);
}

TEST_F(QueueTest, TheFirstReadOfAWaitReportsAndEachFurtherReadRetiresOne) {
  for (int written = 1; written <= 8; ++written) {
    drv.waitQueue(8);
    writeRegisters(written);
    EXPECT_EQ(drv.in16(0x9AE8) & 0x00FF, queueBitsFor(written)) << "the first read retires none";
    for (int remaining = written - 1; remaining >= 0; --remaining) {
      const uint16_t status = drv.in16(0x9AE8);
      EXPECT_EQ(status & 0x00FF, queueBitsFor(remaining)) << written << "/" << remaining;
      EXPECT_EQ((status & 0x0200) != 0, remaining > 0) << "busy while entries are in use";
    }
  }
}

TEST_F(QueueTest, WaitingForNFreeEntriesEndsWithExactlyN) {
  for (int n = 1; n <= 8; ++n) {
    drv.waitQueue(8);
    writeRegisters(8);
    drv.waitQueue(n);
    EXPECT_EQ(board.queueEntriesInUse(), 8 - n);
    drv.waitQueue(8);
  }
}

TEST_F(QueueTest, PixelDataTakesNoEntry) {
  drv.reg(0xB6E8, 0x47);
  drv.reg(0xBAE8, 0x47);
  drv.rect(0, 0, 64, 1);
  drv.command(0x53B1);
  drv.waitQueue(8);
  for (int i = 0; i < 32; ++i) drv.out16(0xE2E8, 0x0101);
  EXPECT_EQ(board.queueEntriesInUse(), 0);
  EXPECT_TRUE(board.violations().empty());
}

TEST_F(QueueTest, AdvancedFunctionControlGoesPastTheQueue) {
  drv.waitQueue(8);
  writeRegisters(8);
  drv.out16(0x4AE8, 0x0002);
  EXPECT_EQ(board.advancedFunctionControl(), 0x0002);
  EXPECT_EQ(board.queueEntriesInUse(), 8);
}

TEST_F(QueueTest, DataReadyOnlyOnceTheReadCommandHasLeftTheQueue) {
  drv.solidFill(0, 0, 2, 1, 0x42);
  drv.waitQueue(8);
  drv.waitQueue(8);  // a wait that starts with an empty queue grants all eight at once
  writeRegisters(3);
  drv.out16(0x86E8, 0);
  drv.out16(0x82E8, 0);
  drv.out16(0x96E8, 1);
  drv.out16(0xBEE8, 0x0000);
  drv.out16(0x9AE8, 0x53B0);  // the 8th entry
  int reads = 0;
  uint16_t status;
  do {
    status = drv.in16(0x9AE8);
    ++reads;
  } while (!(status & 0x0100));
  EXPECT_EQ(reads, 9);  // the first read of the wait retires nothing
  EXPECT_EQ(drv.in16(0xE2E8), 0x4242);
  EXPECT_FALSE(drv.in16(0x9AE8) & 0x0100);  // nothing more to deliver
}

TEST_F(QueueTest, HighStatusByteAloneAt9AE9h) {
  drv.waitQueue(8);
  writeRegisters(3);
  EXPECT_EQ(drv.in8(0x9AE9) & 0x02, 0x02);  // busy: entries remain
  drv.waitQueue(8);
  EXPECT_EQ(drv.in8(0x9AE9), 0x00);
  drv.rect(0, 0, 1, 1);
  drv.command(0x41B0);
  uint8_t high;
  do high = drv.in8(0x9AE9);
  while (!(high & 0x01));
  EXPECT_EQ(high & 0x01, 0x01);  // data ready is bit 0 of the high byte
  EXPECT_EQ(drv.in16(0xE2E8), 0x0000);
}

// ---- violations ----

class ViolationTest : public QueueTest {};

TEST_F(ViolationTest, WriteIntoAFullQueueRaisesAtThatAccess) {
  drv.waitQueue(8);
  writeRegisters(8);
  const uint64_t next = board.accessCount() + 1;
  try {
    drv.out16(0xA2E8, 0x1234);
    FAIL() << "no violation";
  } catch (const ProtocolViolation& e) {
    EXPECT_EQ(e.violation().kind, ViolationKind::QueueOverflow);
    EXPECT_EQ(e.violation().port, 0xA2E8);
    EXPECT_EQ(e.violation().value, 0x1234);
    EXPECT_EQ(e.violation().sequence, next);
  }
  ASSERT_EQ(board.violations().size(), 1u);
}

// Each queued write spends one of the entries the last status read granted, whatever the
// engine has drained since: a write that no wait paid for is caught even with entries free.
TEST_F(ViolationTest, AWriteTheLastWaitDidNotPayForRaises) {
  const struct {
    int waitFor, inUseBefore, writes;
    bool violates;
  } cases[] = {
      {8, 0, 8, false}, {8, 0, 9, true},  // an idle start grants eight, not nine
      {2, 6, 2, false}, {2, 6, 3, true},  // a wait ending with exactly two free grants two
      {1, 0, 8, false},                   // the grant is what the read reported, not what was asked
  };
  for (const auto& c : cases) {
    S3Board b{testkit::strictSettings()};
    ASSERT_TRUE(b.setMode(0x205));
    BoardDriver d{b};
    d.waitQueue(8);
    for (int i = 0; i < c.inUseBefore; ++i) d.out16(0xA6E8, 1);
    d.waitQueue(c.waitFor);
    // The engine drains meanwhile: reads of other ports do not renew the grant.
    d.in8(0x3DA);
    bool raised = false;
    try {
      for (int i = 0; i < c.writes; ++i) d.out16(0xA2E8, static_cast<uint16_t>(i));
    } catch (const ProtocolViolation& e) {
      raised = true;
      EXPECT_EQ(e.violation().kind, ViolationKind::QueueOverflow);
    }
    EXPECT_EQ(raised, c.violates) << c.waitFor << " " << c.inUseBefore << " " << c.writes;
  }
}

TEST_F(ViolationTest, AWriteBeforeAnyStatusReadRaises) {
  EXPECT_THROW(drv.out16(0xA2E8, 1), ProtocolViolation);
}

TEST_F(ViolationTest, ReadOfPixelDataBeforeDataReadyWasSeen) {
  drv.rect(0, 0, 2, 1);
  drv.command(0x53B0);  // no status read since: data ready has not been seen
  EXPECT_THROW(drv.in16(0xE2E8), ProtocolViolation);
  EXPECT_EQ(board.violations().back().kind, ViolationKind::ReadBeforeDataReady);
  EXPECT_EQ(board.violations().back().port, 0xE2E8);
}

TEST_F(ViolationTest, ReadOfPixelDataWithNoReadCommand) {
  EXPECT_THROW(drv.in16(0xE2E8), ProtocolViolation);
  EXPECT_EQ(board.violations().back().kind, ViolationKind::ReadWithoutCommand);
  // Nor after the command's data has all been taken.
  drv.rect(0, 0, 2, 1);
  drv.command(0x53B0);
  drv.readWords(1);
  EXPECT_THROW(drv.in16(0xE2E8), ProtocolViolation);
  // Nor while a write command waits.
  drv.rect(0, 0, 2, 1);
  drv.command(0x53B1);
  drv.waitQueue(8);
  EXPECT_THROW(drv.in16(0xE2E8), ProtocolViolation);
  EXPECT_EQ(board.violations().size(), 3u);
}

TEST_F(ViolationTest, WriteToALockedCrtcRegisterIsLostAndRaised) {
  drv.out8(0x3D4, 0x45);
  const uint64_t next = board.accessCount() + 1;
  EXPECT_THROW(drv.out8(0x3D5, 0x03), ProtocolViolation);
  EXPECT_EQ(board.crtcRegister(0x45), 0x00);
  const Violation& v = board.violations().back();
  EXPECT_EQ(v.kind, ViolationKind::LockedRegisterWrite);
  EXPECT_EQ(v.port, 0x3D5);
  EXPECT_EQ(v.value, 0x03);
  EXPECT_EQ(v.sequence, next);
}

TEST_F(ViolationTest, WaitingForAHostCommandThatIsNeverFedEndsInAViolation) {
  drv.rect(0, 0, 8, 1);
  drv.command(0x53B1);
  EXPECT_THROW(drv.waitIdle(), ProtocolViolation);
  EXPECT_EQ(board.violations().back().kind, ViolationKind::StatusSpin);
}

TEST_F(ViolationTest, LenientBoardRecordsAndCarriesOn) {
  board.setStrict(false);
  drv.waitQueue(8);
  writeRegisters(8);
  drv.out16(0xA6E8, 0x77);                  // overflow: recorded, the write still lands
  drv.out16(0x3D4, 0x0345);                 // locked: recorded, lost
  const uint16_t stray = drv.in16(0xE2E8);  // nothing to read
  ASSERT_EQ(board.violations().size(), 3u);
  EXPECT_EQ(board.violations()[0].kind, ViolationKind::QueueOverflow);
  EXPECT_EQ(board.violations()[0].value, 0x77);
  EXPECT_EQ(board.engineRegisters().foregroundColor, 0x77);
  EXPECT_EQ(board.violations()[1].kind, ViolationKind::LockedRegisterWrite);
  EXPECT_EQ(board.violations()[1].port, 0x3D4);
  EXPECT_EQ(board.violations()[1].value, 0x0345);
  EXPECT_EQ(board.crtcRegister(0x45), 0x00);
  EXPECT_EQ(board.violations()[2].kind, ViolationKind::ReadWithoutCommand);
  EXPECT_EQ(stray, 0xFFFF);
  EXPECT_LT(board.violations()[0].sequence, board.violations()[1].sequence);
  EXPECT_LT(board.violations()[1].sequence, board.violations()[2].sequence);
}

TEST_F(ViolationTest, CarefulSequencesRaiseNothing) {
  // Fills, copies, lines, transfers both ways, the CRTC behind its unlocks, the DAC.
  drv.solidFill(0, 0, 64, 64, 5);
  drv.reg(0xBAE8, 0x67);
  drv.multifunction(0xA, 0);
  drv.rect(0, 0, 32, 32);
  drv.reg(0x8EE8, 100);
  drv.reg(0x8AE8, 100);
  drv.command(0xC0B3);
  drv.reg(0xBAE8, 0x27);
  drv.reg(0x86E8, 0);
  drv.reg(0x82E8, 0);
  drv.reg(0x96E8, 40);
  drv.command(0x20FF);
  drv.reg(0xB6E8, 0x47);
  drv.reg(0xBAE8, 0x47);
  drv.rect(200, 0, 10, 3);
  drv.command(0x53B1);
  drv.sendWords(std::vector<uint16_t>(15, 0x0303));
  drv.waitIdle();
  drv.rect(200, 0, 10, 3);
  drv.command(0x53B0);
  EXPECT_EQ(drv.readWords(15), std::vector<uint16_t>(15, 0x0303));
  drv.out16(0x3D4, 0xA039);
  drv.out16(0x3D4, 0x0345);
  drv.out16(0x3D4, 0x0039);
  drv.out8(0x3C8, 7);
  for (int i = 0; i < 3; ++i) {
    drv.out8(0x3C9, 0x20);
    drv.in8(0xE0);
  }
  EXPECT_TRUE(board.violations().empty());
}

// ---- the access log ----

TEST_F(QueueTest, AccessLogRecordsEveryAccessInOrder) {
  board.startAccessLog();
  const uint64_t first = board.accessCount() + 1;
  drv.waitQueue(4);
  drv.out16(0xBEE8, 0x2000 | 5);
  drv.out16(0xBEE8, 0x1000 | 6);
  drv.out16(0xBEE8, 0x4000 | 700);
  drv.out16(0xBEE8, 0x3000 | 600);
  board.stopAccessLog();
  const std::vector<PortAccess> expected = {
      {first, 0x9AE8, 0x0000, 16, PortAccess::Direction::Read},
      {first + 1, 0xBEE8, 0x2005, 16, PortAccess::Direction::Write},
      {first + 2, 0xBEE8, 0x1006, 16, PortAccess::Direction::Write},
      {first + 3, 0xBEE8, 0x42BC, 16, PortAccess::Direction::Write},
      {first + 4, 0xBEE8, 0x3258, 16, PortAccess::Direction::Write},
  };
  EXPECT_EQ(board.accessLog(), expected);
  drv.out16(0xA6E8, 1);  // not logged once stopped
  EXPECT_EQ(board.takeAccessLog().size(), expected.size());
  EXPECT_TRUE(board.accessLog().empty());
}

TEST_F(QueueTest, StringTransfersLogOneEntryPerUnit) {
  drv.reg(0xB6E8, 0x47);
  drv.reg(0xBAE8, 0x47);
  drv.rect(0, 0, 6, 1);
  drv.command(0x53B1);
  board.startAccessLog();
  const uint16_t words[3] = {0x0201, 0x0403, 0x0605};
  board.writeString16(0xE2E8, words, 3);
  ASSERT_EQ(board.accessLog().size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(board.accessLog()[i].value, words[i]);
  EXPECT_EQ(board.pixel(5, 0), 6);
}

TEST_F(QueueTest, StringTransfersCountAsOneAccessPerUnit) {
  drv.reg(0xB6E8, 0x47);
  drv.reg(0xBAE8, 0x47);
  drv.rect(0, 0, 200, 1);
  drv.command(0x53B1);
  const uint64_t before = board.accessCount();
  std::vector<uint16_t> words(100, 0x0101);
  drv.sendWords(words);
  EXPECT_EQ(board.accessCount(), before + 100);
}

}  // namespace
}  // namespace orvane::board
