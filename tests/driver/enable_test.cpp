/*
 * Runs the driver's Enable entry on simulated machines, comparing the capability record it fills,
 * the ordinals it binds, its banner and its register traffic with tables written out by hand. A
 * BuildRow gives a build's expected numbers and a MachineCase the CPU, mode and colour wish;
 * expectedGdiInfo combines them into the record a request must return. The tests load the driver
 * without enabling it, so the first capability request, with its one-time work, happens under the
 * test's eye. Baselines such as call counts and access logs are therefore taken after loading and
 * before that request. The last suite repeats the requests on a board with 512 KB, where some
 * builds must refuse.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gdi/session.h"

namespace orvane {
namespace {

using api::FarPtr;
using driver::GDIINFO;

// The capability record of each build as the product defines it, before and after the
// depth patches; written out here apart from the driver's own template.
struct BuildRow {
  const char* build;
  int16_t w, h, logPixels, eLoVpt, eHiVpt, twpVpt;
  bool hiColor;
  bool always256;
};
// The view values are tabled, not computed from the resolution: drv640 and drv32k are both 640 x
// 480, yet one expects 317 and the other 318 in the last of them. drv1024l differs from drv1024
// only in its 120 pixels per logical inch.
const BuildRow kBuildRows[] = {
    {"drv1024", 1024, 768, 96, 4064, 2032, 508, false, false},
    {"drv1024l", 1024, 768, 120, 4064, 2032, 508, false, false},
    {"drv800", 800, 600, 96, 3175, 1588, 397, false, false},
    {"drv640", 640, 480, 96, 2540, 1270, 317, false, true},
    {"drv32k", 640, 480, 96, 2540, 1270, 318, true, true},
};

// Flattens the record so that a mismatch prints as a word index; doubling it gives the byte
// offset, so a difference at index 19 is the field at offset 38. Vector equality compares lengths
// too, so a record that is not 110 bytes long also fails.
std::vector<int16_t> words(const GDIINFO& g) {
  std::vector<int16_t> w(sizeof(GDIINFO) / 2);
  std::memcpy(w.data(), &g, sizeof(GDIINFO));
  return w;
}

// Word index i holds the field at byte offset 2i.
std::vector<int16_t> expectedGdiInfo(const BuildRow& b, int bpp, bool protected386) {
  // 55 words make the 110 bytes Enable reports. Offsets not assigned below are expected to be
  // zero, so a stray value in a field this function never mentions is caught as well.
  std::vector<int16_t> w(55, 0);
  // Returns a reference, so the table below can assign by byte offset. Offsets must be even, since
  // an odd one would round down onto the preceding field.
  auto at = [&](int offset) -> int16_t& { return w[offset / 2]; };
  at(0) = 0x300;
  at(2) = 1;
  at(4) = 280;
  at(6) = 210;
  at(8) = b.w;
  at(10) = b.h;
  at(26) = 32;
  at(30) = 2;
  at(34) = 0x2004;
  at(36) = 1;
  at(40) = 10;
  at(42) = 10;
  at(44) = 14;
  at(46) = 28;
  at(52) = b.w;
  at(54) = static_cast<int16_t>(-b.h);
  at(60) = b.w;
  at(62) = static_cast<int16_t>(-b.h);
  at(68) = b.eLoVpt;
  at(70) = static_cast<int16_t>(-b.eLoVpt);
  at(76) = b.eHiVpt;
  at(78) = static_cast<int16_t>(-b.eHiVpt);
  at(84) = b.twpVpt;
  at(86) = static_cast<int16_t>(-b.twpVpt);
  at(88) = b.logPixels;
  at(90) = b.logPixels;
  at(92) = 4;
  // The 32768-colour record returns from this branch: bpp is never consulted, and the words at
  // offsets 104 to 108, set further down for the other builds, stay zero.
  if (b.hiColor) {
    at(12) = 8;
    at(14) = 2;
    at(16) = 32767;
    at(18) = 80;
    at(24) = 4096;
    at(32) = 0x8A;
    at(38) = static_cast<int16_t>(0xAD9 + (protected386 ? 0x400 : 0));
    at(48) = 2080, at(50) = 1560;
    at(56) = 20800, at(58) = 15600;
    at(64) = 3250, at(66) = 3250;
    at(72) = 16250, at(74) = 16250;
    at(80) = 5850, at(82) = 5850;
    return w;
  }
  const bool c256 = bpp == 8;
  at(12) = static_cast<int16_t>(bpp);
  at(14) = 1;
  at(16) = -1;
  at(18) = c256 ? 20 : 16;
  at(24) = c256 ? 20 : 16;
  at(32) = 0x8B;
  // The base value gains one bit for 256 colours and another for a protected-mode 80386. At 256
  // colours on such a machine that is 2D9h + 100h + 400h = 7D9h; at 16 colours on an 80286 it
  // stays 2D9h.
  at(38) = static_cast<int16_t>(0x2D9 + (c256 ? 0x100 : 0) + (protected386 ? 0x400 : 0));
  at(48) = 2800, at(50) = 2100;
  at(56) = 28000, at(58) = 28000;
  at(64) = 4375, at(66) = 4375;
  at(72) = 21875, at(74) = 21875;
  at(80) = 7875, at(82) = 7875;
  at(104) = static_cast<int16_t>(c256 ? 256 : 16);
  at(106) = c256 ? 20 : 16;
  at(108) = 18;
  return w;
}

// One simulated machine with the answer expected from the driver's CPU test. The two flags are
// kept apart because the builds disagree on an 80486 in protected mode: drv32k counts it, the S3
// builds do not. An 80286, or an 80386 in real mode, counts for neither.
struct MachineCase {
  const char* name;
  system::Cpu cpu;
  system::CpuMode mode;
  bool want256;
  bool protected386S3;       // what the S3 builds take as protected mode on an 80386
  bool protected386HiColor;  // the same for drv32k, which counts an 80486 too
};
const MachineCase kMachines[] = {
    {"p386_256", system::Cpu::i386, system::CpuMode::Protected, true, true, true},
    {"p386_16", system::Cpu::i386, system::CpuMode::Protected, false, true, true},
    {"p286_256", system::Cpu::i286, system::CpuMode::Protected, true, false, false},
    {"r386_256", system::Cpu::i386, system::CpuMode::Real, true, false, false},
    {"p486_256", system::Cpu::i486, system::CpuMode::Protected, true, false, true},
    {"p486_16", system::Cpu::i486, system::CpuMode::Protected, false, false, true},
};

system::MachineConfig configFor(const MachineCase& m) {
  system::MachineConfig c;
  c.cpu = m.cpu;
  c.mode = m.mode;
  c.board.want256Colors = m.want256;
  return c;
}

class GdiInfoTest : public ::testing::TestWithParam<std::tuple<BuildRow, MachineCase>> {};

// The expected depth follows the colour wish except where the build has no choice: drv640 on
// p386_16 must still report 8 bits. For drv32k the 8 passed here has no effect on the expected
// record.
TEST_P(GdiInfoTest, RecordMatchesTheBuildsTableByteForByte) {
  const auto& [b, m] = GetParam();
  gdi::Session s(b.build, configFor(m), gdi::Startup::LoadOnly);
  EXPECT_EQ(s.requestGdiInfo(), 110u);
  const int bpp = b.hiColor ? 8 : (m.want256 || b.always256) ? 8 : 4;
  EXPECT_EQ(words(s.gdiInfo()),
            expectedGdiInfo(b, bpp, b.hiColor ? m.protected386HiColor : m.protected386S3));
}

TEST_P(GdiInfoTest, BindsTheRoutinesOfItsDepthOnceByOrdinal) {
  const auto& [b, m] = GetParam();
  gdi::Session s(b.build, configFor(m), gdi::Startup::LoadOnly);
  // This is a reference to the live log, so its size grows as the driver binds routines. The
  // starting count is taken after the entry lookup and the allocation, which leaves only the
  // request's own lookups to compare.
  const auto& calls = s.machine().kernelServices().procAddressCalls();
  const FarPtr enable = s.entry(gdi::ordinal::kEnable);
  const FarPtr record = s.allocate(sizeof(GDIINFO));
  auto request = [&] {
    return s.machine().callFar(enable, {record, uint16_t{1}, FarPtr{}, FarPtr{}, FarPtr{}});
  };
  const size_t before = calls.size();
  request();
  const bool protected386 = b.hiColor ? m.protected386HiColor : m.protected386S3;
  // The 256-colour and 32768-colour cases bind five consecutive ordinals from 200, the 16-colour
  // ones five from 220. Before them comes a single routine chosen by CPU: 241 for a protected-mode
  // 80386, otherwise 240. For drv1024 on p486_16 the list is thus 240, 220, 221, 222, 223, 224,
  // and the order counts.
  const uint16_t first = (b.hiColor || m.want256 || b.always256) ? 200 : 220;
  std::vector<uint16_t> ordinals;
  for (size_t i = before; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].module, s.module());
    ordinals.push_back(calls[i].ordinal);
  }
  const std::vector<uint16_t> expected = {static_cast<uint16_t>(protected386 ? 241 : 240),
                                          first,
                                          static_cast<uint16_t>(first + 1),
                                          static_cast<uint16_t>(first + 2),
                                          static_cast<uint16_t>(first + 3),
                                          static_cast<uint16_t>(first + 4)};
  EXPECT_EQ(ordinals, expected);

  // A second request shows no banner, binds nothing and gives the same record.
  const GDIINFO firstRecord = s.machine().memory().load<GDIINFO>(record);
  const size_t dosCalls = s.machine().dos().calls().size();
  const size_t biosCalls = s.machine().bios().calls().size();
  const size_t bound = calls.size();
  // Clearing the record first proves that the second request fills it again; otherwise the first
  // result, still lying there, would pass the comparison.
  s.machine().memory().store(record, GDIINFO{});
  EXPECT_EQ(request(), 110u);
  EXPECT_EQ(words(s.machine().memory().load<GDIINFO>(record)), words(firstRecord));
  EXPECT_EQ(s.machine().dos().calls().size(), dosCalls);
  EXPECT_EQ(s.machine().bios().calls().size(), biosCalls);
  EXPECT_EQ(calls.size(), bound);
}

INSTANTIATE_TEST_SUITE_P(BuildsAndMachines, GdiInfoTest,
                         ::testing::Combine(::testing::ValuesIn(kBuildRows),
                                            ::testing::ValuesIn(kMachines)),
                         [](const auto& info) {
                           // Joins build and machine into a test name such as drv1024_p386_256.
                           return std::string(std::get<0>(info.param).build) + "_" +
                                  std::get<1>(info.param).name;
                         });

class EnableTest : public ::testing::TestWithParam<BuildRow> {};

// The depth decision opens the S3 registers to read the memory size; the capability request
// alone must lock them again, at either CRTC address. The banner's mode set, which follows,
// may lock them too, so the lock is followed through the driver's own writes.
TEST_P(EnableTest, CapabilityRequestLeavesTheS3RegistersLocked) {
  for (bool colorAddressing : {true, false}) {
    SCOPED_TRACE(colorAddressing ? "3D4h" : "3B4h");
    system::MachineConfig c;
    c.board.colorAddressing = colorAddressing;
    // Both addressing modes need a fresh session, because the banner and its mode set belong to
    // the first request only.
    gdi::Session s(GetParam().build, c, gdi::Startup::LoadOnly);
    s.machine().board().startAccessLog();
    EXPECT_EQ(s.requestGdiInfo(), 110u);
    const uint16_t indexPort = colorAddressing ? 0x3D4 : 0x3B4;
    // The CRTC is reached through an index port and the data port after it, so a data write means
    // nothing without the index last selected. Starting at -1 keeps data written before an index
    // selection from counting as a write to 38h.
    int index = -1;
    std::vector<uint16_t> lockWrites;
    for (const auto& a : s.machine().board().takeAccessLog()) {
      if (!a.isWrite()) continue;
      if (a.port == indexPort) index = a.value;
      if (a.port == indexPort + 1 && index == 0x38) lockWrites.push_back(a.value);
    }
    // Exactly one unlock (48h) followed by one lock (00h). Checking the final register value alone
    // would not do, as the banner's mode set could hide a driver that left the registers open.
    EXPECT_EQ(lockWrites, (std::vector<uint16_t>{0x48, 0x00}));
    EXPECT_EQ(s.machine().board().crtcRegister(0x38), 0);
    EXPECT_EQ(s.machine().board().crtcRegister(0x39), 0);
  }
}

TEST_P(EnableTest, FirstRequestShowsTheBanner) {
  const BuildRow& b = GetParam();
  gdi::Session s(b.build, {}, gdi::Startup::LoadOnly);
  s.requestGdiInfo();
  const auto& bios = s.machine().bios().calls();
  ASSERT_FALSE(bios.empty());
  EXPECT_EQ(bios[0].ax, 0x0003);
  const std::string text = s.machine().board().console().written();
  const std::string product = b.hiColor
                                  ? "Orvane (Tm) 640 x 480 x 32768 Display Driver, Version 1.9"
                                  : "Orvane (tm) " +
                                        std::to_string(b.w == 1024  ? 1024
                                                       : b.w == 800 ? 800
                                                                    : 640) +
                                        " x " + std::to_string(b.h) + " x 256 Display Driver";
  // The product line must open the text and ends in \n\r, the reverse of the \r\n pairs counted
  // below. Skipping exactly those two characters keeps them out of the line count.
  ASSERT_EQ(text.rfind(product + "\n\r", 0), 0u) << text;
  // Then the notice, two lines, and in the S3 builds the version line.
  const std::string rest = text.substr(product.size() + 2);
  size_t lines = 0;
  for (size_t at = 0; (at = rest.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  EXPECT_EQ(lines, b.hiColor ? 2u : 3u) << rest;
  EXPECT_EQ(rest.size() >= 2 && rest.substr(rest.size() - 2) == "\r\n", true);
  if (!b.hiColor) {
    EXPECT_NE(rest.find("Version 1.14\r\n"), std::string::npos);
  }
  // An assertion, not an expectation, because the next two lines index the log and need three
  // entries. DOS function 09h prints a string.
  ASSERT_EQ(s.machine().dos().calls().size(), 3u);  // the version at load, then two prints
  EXPECT_EQ(s.machine().dos().calls()[1].ah(), 0x09);
  EXPECT_EQ(s.machine().dos().calls()[2].ah(), 0x09);
}

INSTANTIATE_TEST_SUITE_P(Builds, EnableTest, ::testing::ValuesIn(kBuildRows),
                         [](const auto& info) { return std::string(info.param.build); });

// On a 512 KB board the wide builds fall back to 16 colours; drv640 (256 colours only) and
// drv32k have no mode that fits and refuse both requests, leaving the machine as it was.
struct SmallBoardRow {
  const char* build;
  bool runs;
};
const SmallBoardRow kSmallBoardRows[] = {
    {"drv1024", true}, {"drv1024l", true}, {"drv800", true}, {"drv640", false}, {"drv32k", false},
};

class SmallBoardTest : public ::testing::TestWithParam<SmallBoardRow> {
 protected:
  // The limit is 524288 bytes, but a plain pixel count does not predict the outcome: 800 x 600 at
  // one byte a pixel is 480000 bytes, yet drv800 is expected to drop to 4 bits.
  static system::MachineConfig config() {
    system::MachineConfig c;
    c.board.videoMemoryBytes = 512u << 10;
    return c;
  }
};

TEST_P(SmallBoardTest, OnlyBuildsWithASixteenColourModeRun) {
  const SmallBoardRow& row = GetParam();
  gdi::Session s(row.build, config(), gdi::Startup::LoadOnly);
  auto& m = s.machine();
  const FarPtr record = s.allocate(sizeof(GDIINFO));
  // A5h serves as a marker in both blocks, so that even a write of zeros by a refusing build shows
  // up.
  for (uint32_t i = 0; i < sizeof(GDIINFO); ++i) m.memory().store<uint8_t>(record + i, 0xA5);
  const FarPtr pdevice = s.allocate(32);
  for (int i = 0; i < 32; ++i) m.memory().store<uint8_t>(pdevice + i, 0xA5);
  const FarPtr enable = s.entry(gdi::ordinal::kEnable);
  // These baselines come after loading, which itself makes a DOS call, and before the first Enable
  // call, so any difference later is Enable's doing.
  const uint16_t modeBefore = m.board().mode();
  const size_t dosBefore = m.dos().calls().size();
  const FarPtr int2f = m.interrupts().vector(0x2F);
  m.board().startAccessLog();

  // Two capability requests and then the enabling call (style 0), in that order. The repeat shows
  // that a refusal holds on a second request, and that a running build again returns 110. Enabling
  // returns 1 on success, and a refusing build answers 0 to all three.
  for (uint16_t style : {uint16_t{1}, uint16_t{1}, uint16_t{0}}) {
    const FarPtr target = style ? record : pdevice;
    const uint32_t result = m.callFar(enable, {target, style, FarPtr{}, FarPtr{}, FarPtr{}});
    EXPECT_EQ(result, row.runs ? (style ? 110u : 1u) : 0u) << "style " << style;
  }
  const auto log = m.board().takeAccessLog();
  // A running build only has to show that both its record and the engine's grid are at 4 bits; the
  // untouched-machine checks below apply to refusals.
  if (row.runs) {
    EXPECT_EQ(m.memory().load<GDIINFO>(record).dpBitsPixel, 4);
    EXPECT_EQ(m.board().gridBitsPerPixel(), 4);
    return;
  }
  // Nothing written to either record, no banner, no mode set, no hook; of the board only the
  // memory size read, between an unlock and a relock of the S3 registers.
  for (uint32_t i = 0; i < sizeof(GDIINFO); ++i)
    ASSERT_EQ(m.memory().load<uint8_t>(record + i), 0xA5) << i;
  for (int i = 0; i < 32; ++i) ASSERT_EQ(m.memory().load<uint8_t>(pdevice + i), 0xA5) << i;
  EXPECT_TRUE(m.bios().calls().empty());
  EXPECT_EQ(m.dos().calls().size(), dosBefore);
  EXPECT_EQ(m.board().mode(), modeBefore);
  EXPECT_EQ(m.interrupts().vector(0x2F), int2f);
  EXPECT_EQ(m.board().crtcRegister(0x38), 0);
  // Reads are allowed at any port, while writes must stay on the CRTC index and data ports. The
  // log spans all three calls, so a refused enabling call is held to this too.
  for (const auto& a : log)
    EXPECT_TRUE(!a.isWrite() || a.port == 0x3D4 || a.port == 0x3D5) << std::hex << a.port;
  EXPECT_TRUE(m.board().violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, SmallBoardTest, ::testing::ValuesIn(kSmallBoardRows),
                         [](const auto& info) { return std::string(info.param.build); });

}  // namespace
}  // namespace orvane
