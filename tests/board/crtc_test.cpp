// CRT controller: the S3 register locks, firmware bits, addressing, retrace, other VGA ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;

struct LockCase {
  uint8_t index;
  uint8_t lock;  // the register whose key opens it
  uint8_t key;
};

// Runs each lock test once per register from lockCases(), with a new strict board every time, so
// no register value or open lock carries over.
class CrtcLockTest : public ::testing::TestWithParam<LockCase> {
 protected:
  // One word write carries the index in the low byte and the value in the high byte: write(0x38,
  // 0x48) sends 4838h.
  void write(uint8_t index, uint8_t value) {
    drv.out16(0x3D4, static_cast<uint16_t>(index | (value << 8)));
  }
  // Declared before drv, which holds a reference to it.
  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
};

TEST_P(CrtcLockTest, OpenLockLetsTheWriteThrough) {
  const LockCase& c = GetParam();
  write(c.lock, c.key);
  write(c.index, 0x5A);
  // The lock is closed again before the read, so the checks below cover reading a locked register.
  write(c.lock, 0);
  drv.out8(0x3D4, c.index);
  EXPECT_EQ(drv.in8(0x3D5), 0x5A);  // reads are never locked
  EXPECT_EQ(board.crtcRegister(c.index), 0x5A);
}

TEST_P(CrtcLockTest, ClosedLockLosesTheWriteAndRaises) {
  const LockCase& c = GetParam();
  // The keys become 47h and 9Fh. The lock register itself accepts this write; the one after it is
  // refused.
  write(c.lock, static_cast<uint8_t>(c.key - 1));  // a wrong key keeps it closed
  // The strict board throws and also logs the violation, so both the exception and the log can be
  // checked.
  EXPECT_THROW(write(c.index, 0x5A), ProtocolViolation);
  EXPECT_EQ(board.crtcRegister(c.index), 0x00);
  EXPECT_EQ(board.violations().back().kind, ViolationKind::LockedRegisterWrite);
}

// Gives 7 registers behind lock 38h and 14 behind lock 39h. Registers 38h and 39h are left out
// because they are the locks, and 41h because it can start with a bit set, while the closed-lock
// test expects 0.
std::vector<LockCase> lockCases() {
  std::vector<LockCase> out;
  for (int i = 0x31; i <= 0x3A; ++i)
    if (i != 0x36 && i != 0x38 && i != 0x39) out.push_back({static_cast<uint8_t>(i), 0x38, 0x48});
  for (int i = 0x40; i <= 0x4F; ++i)
    if (i != 0x40 && i != 0x41) out.push_back({static_cast<uint8_t>(i), 0x39, 0xA0});
  return out;
}

INSTANTIATE_TEST_SUITE_P(S3Registers, CrtcLockTest, ::testing::ValuesIn(lockCases()),
                         [](const auto& info) {
                           // Test names must be unique and made of letters, digits and
                           // underscores. "Register3A" and its terminator take 11 of the 16 bytes.
                           char name[16];
                           std::snprintf(name, sizeof name, "Register%02X", info.param.index);
                           return std::string(name);
                         });

// Tries both directions: with just 38h open, a write to 45h fails; with just 39h open, a write to
// 31h fails.
TEST(CrtcTest, OtherLockDoesNotOpen) {
  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
  drv.out16(0x3D4, 0x4838);
  EXPECT_THROW(drv.out16(0x3D4, 0x0345), ProtocolViolation);
  drv.out16(0x3D4, 0xA039);
  drv.out16(0x3D4, 0x0038);
  EXPECT_THROW(drv.out16(0x3D4, 0x0131), ProtocolViolation);
}

TEST(CrtcTest, WordWriteToTheIndexPortSetsIndexThenData) {
  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
  drv.out16(0x3D4, 0x4838);
  EXPECT_EQ(board.crtcRegister(0x38), 0x48);
  EXPECT_EQ(drv.in8(0x3D4), 0x38);
  drv.out16(0x3D4, 0x0735);
  EXPECT_EQ(board.windowBank(), 7);
  drv.out16(0x3D4, 0x1335);
  EXPECT_EQ(board.windowBank(), 3);  // bits 0-3 of register 35h
  // A word read returns the data in the high byte. The full 13h comes back, so the bank uses the
  // low four bits but the register keeps all eight.
  EXPECT_EQ(drv.in16(0x3D4) >> 8, 0x13);
}

// bit36 and bit41 hold the masked register values, such as 20h, not 0 or 1.
struct FirmwareCase {
  uint32_t memory;
  bool want256;
  uint8_t bit36, bit41;
};

class CrtcFirmwareTest : public ::testing::TestWithParam<FirmwareCase> {};

TEST_P(CrtcFirmwareTest, MemorySizeAndColourBitsReadAsBuilt) {
  const FirmwareCase& c = GetParam();
  BoardSettings s = testkit::strictSettings(c.memory);
  s.want256Colors = c.want256;
  S3Board board{s};
  BoardDriver drv{board};
  drv.out8(0x3D4, 0x36);
  EXPECT_EQ(drv.in8(0x3D5) & 0x20, c.bit36);  // locked, still readable
  drv.out8(0x3D4, 0x41);
  EXPECT_EQ(drv.in8(0x3D5) & 0x10, c.bit41);
  EXPECT_EQ(board.videoMemory().size(), c.memory);
}

// The four combinations show that the bits are independent: 20h in register 36h follows the memory
// size, 10h in 41h the colour setting.
INSTANTIATE_TEST_SUITE_P(Builds, CrtcFirmwareTest,
                         ::testing::Values(FirmwareCase{1u << 20, true, 0x00, 0x10},
                                           FirmwareCase{1u << 20, false, 0x00, 0x00},
                                           FirmwareCase{512u << 10, true, 0x20, 0x10},
                                           FirmwareCase{512u << 10, false, 0x20, 0x00}),
                         [](const auto& info) {
                           return std::string(info.param.memory == (1u << 20) ? "OneMegabyte"
                                                                              : "HalfMegabyte") +
                                  (info.param.want256 ? "_256Colours" : "_16Colours");
                         });

TEST(CrtcTest, MonochromeAddressingMovesTheCrtcTo3B4h) {
  BoardSettings s = testkit::strictSettings();
  s.colorAddressing = false;
  S3Board board{s};
  BoardDriver drv{board};
  // Bit 0 of the value read at 3CCh tells which address the CRTC answers at: 0 for 3B4h, 1 for
  // 3D4h.
  EXPECT_EQ(drv.in8(0x3CC) & 1, 0);
  drv.out8(0x3B4, 0x41);
  EXPECT_EQ(drv.in8(0x3B5), 0x10);
  drv.out8(0x3D4, 0x41);  // nobody answers there
  // A read that nobody answers gives FFh.
  EXPECT_EQ(drv.in8(0x3D5), 0xFF);
  EXPECT_EQ(drv.in8(0x3B4), 0x41);
}

TEST(CrtcTest, ColourAddressingAnswersAt3D4h) {
  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
  EXPECT_EQ(drv.in8(0x3CC) & 1, 1);
  drv.out8(0x3D4, 0x30);
  EXPECT_EQ(drv.in8(0x3D5), 0x81);  // chip id of the 86C911
}

// Both locks are opened first; otherwise the zeros checked after the mode set could simply be left
// from the start.
TEST(CrtcTest, ModeSetClosesBothLocks) {
  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
  drv.out16(0x3D4, 0x4838);
  drv.out16(0x3D4, 0xA039);
  // ASSERT stops the test here, since the later checks mean nothing if the mode was refused.
  ASSERT_TRUE(board.setMode(0x205));
  EXPECT_EQ(board.crtcRegister(0x38), 0);
  EXPECT_EQ(board.crtcRegister(0x39), 0);
  EXPECT_EQ(board.crtcRegister(0x40) & 1, 1);  // engine registers on
}

// Two boards read equally often must give the same sequence, so retrace depends on the reads and
// not on real time.
TEST(RetraceTest, RetraceComesAndGoesWithTheNumberOfReads) {
  S3Board a{testkit::strictSettings()}, b{testkit::strictSettings()};
  std::vector<uint8_t> seqA, seqB;
  for (int i = 0; i < 64; ++i) {
    seqA.push_back(a.read8(0x3DA) & 0x08);
    seqB.push_back(b.read8(0x3DA) & 0x08);
  }
  EXPECT_EQ(seqA, seqB);
  int starts = 0;
  // Counts changes from clear to set: 0, 8, 8, 0, 8 has two starts. A retrace already running at
  // the first read is not counted.
  for (size_t i = 1; i < seqA.size(); ++i)
    if (seqA[i] && !seqA[i - 1]) ++starts;
  EXPECT_GE(starts, 2);
  EXPECT_TRUE(std::find(seqA.begin(), seqA.end(), 0) != seqA.end());
}

TEST(RetraceTest, WaitingForTheStartOfARetraceEnds) {
  S3Board board{testkit::strictSettings()};
  // The board is not reset between attempts, so each wait begins where the previous one stopped.
  for (int attempt = 0; attempt < 20; ++attempt) {
    int guard = 0;
    // Leaves a retrace already in progress, so that the second loop meets the start of a new one.
    // Both loops share the guard, which limits the whole wait and makes a stuck bit fail the test
    // instead of hanging it.
    while ((board.read8(0x3DA) & 0x08) && ++guard < 1000) {
    }
    while (!(board.read8(0x3DA) & 0x08) && ++guard < 1000) {
    }
    EXPECT_LT(guard, 1000);
  }
}

TEST(CrtcTest, DelayPortReadsHarmlessly) {
  S3Board board{testkit::strictSettings()};
  EXPECT_TRUE(board.claims(0xE0));
  // Comparing with the earlier count shows that the read is counted as one access, whatever the
  // board counted before.
  const uint64_t before = board.accessCount();
  board.read8(0xE0);
  EXPECT_EQ(board.accessCount(), before + 1);
  EXPECT_TRUE(board.violations().empty());
}

TEST(CrtcTest, BoardClaimsItsPortsOnly) {
  S3Board board{testkit::strictSettings()};
  // 9AE9h is the high byte of the 16-bit port 9AE8h, so byte access to that half must be claimed
  // too.
  for (uint16_t p : {0x82E8, 0x9AE8, 0x9AE9, 0xE2E8, 0xBEE8, 0x4AE8, 0x3C6, 0x3C9, 0x3D4, 0x3DA})
    EXPECT_TRUE(board.claims(p)) << std::hex << p;
  // 42E8h and 80E8h end in E8h like the engine ports, so a test of the low byte alone would
  // wrongly claim them.
  for (uint16_t p : {0x60, 0x3F8, 0x42E8, 0x80E8, 0x1234})
    EXPECT_FALSE(board.claims(p)) << std::hex << p;
}

}  // namespace
}  // namespace orvane::board
