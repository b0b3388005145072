// A machine's snapshot puts back everything a run can change - memory and the heap, the stack,
// the interrupt controller, the board in the middle of a command, the services' records - and
// refuses what it cannot put back.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "platform/system/machine.h"
#include "tests/board/board_driver.h"

namespace orvane::system {
namespace {

using api::FarPtr;

class SnapshotTest : public ::testing::Test {
 protected:
  SnapshotTest() {
    api::Regs r;
    r.ax = 0x4F02;
    r.bx = 0x205;  // 1024x768, 256 colours
    m.interrupt(Machine::kVideoVector, r);
  }
  std::vector<uint8_t> vram() {
    auto v = m.board().videoMemory();
    return {v.begin(), v.end()};
  }
  // A 5-pixel host write at (10, 7) that has had only its first word.
  void beginHostWrite() {
    drv.reg(0xB6E8, 0x47);
    drv.reg(0xBAE8, 0x47);
    drv.multifunction(0xA, 0);
    drv.rect(10, 7, 5, 1);
    drv.command(0x53B1);
    drv.out16(0xE2E8, 0x2211);
  }

  Machine m;
  board::testkit::BoardDriver drv{m.board()};
};

TEST_F(SnapshotTest, MemoryHeapAndStackGoBack) {
  const uint16_t kept = m.heap().alloc(0x40, 100);  // zero-initialised
  const FarPtr p = m.heap().lock(kept);
  m.memory().store<uint32_t>(p, 0x11223344);
  const uint16_t sp = m.taskStack().sp();
  const Machine::Snapshot s = m.snapshot();

  m.memory().store<uint32_t>(p, 0xDEADBEEF);
  m.heap().free(kept);
  const uint16_t later = m.heap().alloc(0x40, 70000);  // a huge object, two selectors
  m.taskStack().push16(7);
  m.restore(s);

  ASSERT_TRUE(m.heap().object(kept).has_value());
  EXPECT_EQ(m.memory().load<uint32_t>(p), 0x11223344u);
  if (later != kept) {
    EXPECT_FALSE(m.heap().object(later).has_value());
  }
  EXPECT_EQ(m.taskStack().sp(), sp);

  // The snapshot keeps its own copy: a second restore finds the bytes as they were taken.
  m.memory().store<uint32_t>(p, 0xCAFEF00D);
  m.restore(s);
  EXPECT_EQ(m.memory().load<uint32_t>(p), 0x11223344u);
}

TEST_F(SnapshotTest, AliasesStayOnTheBytesOfTheirSegment) {
  const uint16_t sel = m.segments().allocate(16);
  const uint16_t alias = m.segments().alias(sel, memory::SegmentKind::Code);
  const Machine::Snapshot s = m.snapshot();
  m.restore(s);
  m.memory().store<uint8_t>(FarPtr(sel, 3), 0x5A);
  EXPECT_EQ(m.memory().load<uint8_t>(FarPtr(alias, 3)), 0x5A);
}

TEST_F(SnapshotTest, TheBoardGoesBackInTheMiddleOfAHostWrite) {
  beginHostWrite();
  const std::vector<uint8_t> atSnapshot = vram();
  const Machine::Snapshot s = m.snapshot();

  drv.out16(0xE2E8, 0x4433);
  drv.out16(0xE2E8, 0xEE55);
  const std::vector<uint8_t> finished = vram();
  EXPECT_NE(finished, atSnapshot);

  m.restore(s);
  EXPECT_EQ(vram(), atSnapshot);
  EXPECT_TRUE(m.board().engineBusy());
  // The engine still waits for the rest of the same command.
  drv.out16(0xE2E8, 0x4433);
  drv.out16(0xE2E8, 0xEE55);
  EXPECT_EQ(vram(), finished);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(m.board().pixel(10 + i, 7), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55}[i]));
  drv.waitIdle();
  EXPECT_TRUE(m.board().violations().empty());
}

TEST_F(SnapshotTest, RegistersDacAndTheWindowGoBack) {
  auto& ports = m.ports();
  ports.out16(0x3D4, 0x4838);  // open the S3 registers
  ports.out16(0x3D4, 0x0135);  // bank 1
  ports.out8(0x3C8, 5);
  for (uint8_t c : {10, 20, 30}) ports.out8(0x3C9, c);
  const Machine::Snapshot s = m.snapshot();

  ports.out16(0x3D4, 0x0335);
  ports.out8(0x3C8, 5);
  for (uint8_t c : {40, 50, 60}) ports.out8(0x3C9, c);
  m.restore(s);

  EXPECT_EQ(m.board().windowBank(), 1);
  EXPECT_EQ(m.board().dacEntry(5).red, 10);
  EXPECT_EQ(m.board().dacEntry(5).blue, 30);
  // The A000h window shows the restored board's bank.
  const uint16_t w = m.kernelServices().a000Selector();
  m.memory().store<uint8_t>(FarPtr(w, 0x20), 0x99);
  EXPECT_EQ(m.board().videoMemory()[0x10000 + 0x20], 0x99);
}

TEST_F(SnapshotTest, InterruptCountsAndRecordsGoBack) {
  const uint64_t accesses = m.interrupts().portAccesses();
  const size_t biosCalls = m.bios().calls().size();
  const Machine::Snapshot s = m.snapshot();
  m.ports().in8(0x3DA);
  api::Regs r;
  r.ax = 0x0003;
  m.interrupt(Machine::kVideoVector, r);
  m.interrupts().scheduleAtPortAccess(1, [] { FAIL() << "a forgotten interrupt was delivered"; });
  m.disableInterrupts();
  m.restore(s);

  EXPECT_EQ(m.interrupts().portAccesses(), accesses);
  EXPECT_EQ(m.bios().calls().size(), biosCalls);
  EXPECT_EQ(m.board().mode(), 0x205);
  EXPECT_TRUE(m.interruptsEnabled());
  EXPECT_EQ(m.interrupts().scheduledCount(), 0u);
  m.ports().in8(0x3DA);
}

TEST_F(SnapshotTest, RefusesWhatItCannotPutBack) {
  m.interrupts().scheduleAtPortAccess(3, [] {});
  EXPECT_THROW(m.snapshot(), std::logic_error);
  m.interrupts().dropScheduled();

  const Machine::Snapshot s = m.snapshot();
  Machine other;
  EXPECT_THROW(other.restore(s), std::logic_error);
}

}  // namespace
}  // namespace orvane::system
