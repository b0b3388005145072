/*
 * Runs each driver build on an emulated machine and checks what its enable and disable calls leave
 * behind in the board, the BIOS call list, the interrupt vectors and guest memory. Every test
 * builds its own session, so no state passes between tests. Tests that inspect the enable itself
 * load the driver only, ask for its GDI info, start the access log where port traffic matters, and
 * then enable. The other tests start from a session whose device is already enabled. Expected
 * palettes come from expectedDac, and port sequences are searched for in the recorded log.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gdi/session.h"
#include "tests/driver/device_matrix.h"

namespace orvane {
namespace {

using api::FarPtr;
using board::PortAccess;

// Components are full 8-bit values here; expectedDac cuts them to the DAC's 6 bits.
struct Rgb8 {
  uint8_t r, g, b;
};
// The twenty system colours, and which of them a 16-colour device keeps.
constexpr std::array<Rgb8, 20> kSystemColors = {{
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0xC0, 0xDC, 0xC0}, {0xA4, 0xC8, 0xF0}, {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};
// The position is the DAC index and the value an index into kSystemColors. Entries 8 to 11 are
// skipped, so DAC entry 8 takes colour 12, the 80h grey.
constexpr std::array<int, 16> kSixteenColorEntries = {0,  1,  2,  3,  4,  5,  6,  7,
                                                      12, 13, 14, 15, 16, 17, 18, 19};

// What the DAC must hold: the system colours at their indices (80h raised to C0h except in
// the grey, then 6 bits), everything else black.
std::array<board::DacEntry, 256> expectedDac(int bpp) {
  // Value-initialised, so every entry that put() does not reach stays black.
  std::array<board::DacEntry, 256> dac{};
  auto put = [&](int index, const Rgb8& c) {
    // Decided on the whole colour, not on one component: if the grey were raised too, it would
    // become the same as C0C0C0h.
    const bool grey = c.r == 0x80 && c.g == 0x80 && c.b == 0x80;
    auto six = [&](uint8_t v) {
      // Dark red's 80h becomes C0h and then 30h, the grey's 80h becomes 20h, and FFh becomes 3Fh.
      return static_cast<uint8_t>(((v == 0x80 && !grey) ? 0xC0 : v) >> 2);
    };
    dac[index] = {six(c.r), six(c.g), six(c.b)};
  };
  // With 256 colours the table is split between both ends of the DAC: colours 0-9 stay at 0-9,
  // colour 10 goes to 246 and colour 19 to 255.
  if (bpp == 8) {
    for (int i = 0; i < 10; ++i) put(i, kSystemColors[i]);
    for (int i = 10; i < 20; ++i) put(246 + i - 10, kSystemColors[i]);
  } else {
    for (int i = 0; i < 16; ++i) put(i, kSystemColors[kSixteenColorEntries[i]]);
  }
  return dac;
}

using DeviceCase = devices::Device;

// Overrides the row count in the device's own configuration, so a case starts from a known text
// screen.
system::MachineConfig configFor(const DeviceCase& c, int textRows = 25) {
  system::MachineConfig config = c.config();
  config.textRows = textRows;
  return config;
}

// Keeps the order and drops the reads, so a status poll between two register writes does not break
// a run that containsRun looks for.
std::vector<PortAccess> writes(const std::vector<PortAccess>& log) {
  std::vector<PortAccess> w;
  for (const PortAccess& a : log)
    if (a.isWrite()) w.push_back(a);
  return w;
}

// True when `wanted` (port, value) writes appear in `log` in this order, each directly after
// the previous one among the log's writes.
bool containsRun(const std::vector<PortAccess>& log,
                 const std::vector<std::pair<uint16_t, uint16_t>>& wanted) {
  const auto w = writes(log);
  // The bound is a sum because the sizes are unsigned: w.size() - wanted.size() would wrap when
  // the log is shorter than the run.
  for (size_t start = 0; start + wanted.size() <= w.size(); ++start) {
    size_t k = 0;
    while (k < wanted.size() && w[start + k].port == wanted[k].first &&
           w[start + k].value == wanted[k].second)
      ++k;
    if (k == wanted.size()) return true;
  }
  return false;
}

class DeviceTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceTest, SetsTheModeAndFillsThePDevice) {
  const DeviceCase& c = GetParam();
  gdi::Session s(c.build, configFor(c), gdi::Startup::LoadOnly);
  s.requestGdiInfo();
  const FarPtr pdevice = s.allocate(32);
  // A fill pattern over more bytes than the driver should write, so the checks below can tell
  // where its writing stopped.
  for (int i = 0; i < 32; ++i) s.machine().memory().store<uint8_t>(pdevice + i, 0xEE);
  EXPECT_EQ(s.call(gdi::ordinal::kEnable, {pdevice, uint16_t{0}, FarPtr{}, FarPtr{}, FarPtr{}}),
            1u);
  EXPECT_EQ(s.machine().board().mode(), c.mode);
  // 4F02h is the VESA call that sets a mode, with the mode in BX. It must be the last BIOS call
  // made.
  EXPECT_EQ(s.machine().bios().calls().back().ax, 0x4F02);
  EXPECT_EQ(s.machine().bios().calls().back().bx, c.mode);

  auto& mem = s.machine().memory();
  const auto head = mem.load<driver::BITMAP>(pdevice);
  EXPECT_EQ(head.bmType, 0x2000);
  EXPECT_EQ(head.bmWidth, s.gdiInfo().dpHorzRes);
  EXPECT_EQ(head.bmHeight, s.gdiInfo().dpVertRes);
  if (c.hiColor()) {
    // The two planes are the low and high bytes of each pixel, which lie 1024 bytes apart within a
    // row.
    EXPECT_EQ(head.bmWidthBytes, 1024);
    EXPECT_EQ(head.bmPlanes, 2);
    EXPECT_EQ(head.bmBitsPixel, 8);
    EXPECT_EQ(FarPtr::fromRaw(head.bmBits), FarPtr(s.machine().kernel().a000Selector(), 0));
    // The fields up to and including bmBits take 14 bytes, and nothing after them may be touched.
    for (int i = 14; i < 32; ++i) EXPECT_EQ(mem.load<uint8_t>(pdevice + i), 0xEE) << i;
  } else {
    EXPECT_EQ(head.bmWidthBytes, 0);
    EXPECT_EQ(head.bmPlanes, 1);
    EXPECT_EQ(head.bmBitsPixel, c.bpp);
    // Here the driver stops after bmBitsPixel, 10 bytes in, and leaves even bmBits alone.
    for (int i = 10; i < 32; ++i) EXPECT_EQ(mem.load<uint8_t>(pdevice + i), 0xEE) << i;
  }
  EXPECT_TRUE(s.machine().board().violations().empty());
}

TEST_P(DeviceTest, ClearsTheScreenWithTheEngine) {
  const DeviceCase& c = GetParam();
  gdi::Session s(c.build, configFor(c), gdi::Startup::LoadOnly);
  s.requestGdiInfo();
  // Started after the GDI info request, so the log holds the enable's traffic alone.
  s.machine().board().startAccessLog();
  s.enableDevice();
  const auto log = s.machine().board().takeAccessLog();
  // One mask bit for each bit of an engine pixel. The hi-colour build also uses FFh, since the
  // engine handles its pixels a byte at a time.
  const uint16_t mask = c.bpp == 4 ? 0x0F : 0xFF;
  const uint16_t w = c.hiColor() ? 640 : static_cast<uint16_t>(s.gdiInfo().dpHorzRes);
  const uint16_t h = c.hiColor() ? 480 : static_cast<uint16_t>(s.gdiInfo().dpVertRes);
  // Write mask, start at (0, 0), background colour 0, then the extent. The extent registers take
  // the size minus one, so 640 x 480 is written as 639 and 479.
  EXPECT_TRUE(containsRun(log, {{0xAAE8, mask},
                                {0x86E8, 0},
                                {0x82E8, 0},
                                {0xA2E8, 0},
                                {0x96E8, static_cast<uint16_t>(w - 1)},
                                {0xBEE8, static_cast<uint16_t>(h - 1)}}));
  // Searched for separately, so other writes may come between the two runs. BEE8h selects a
  // register by its top four bits, so A000h goes elsewhere than the height above. The command at
  // 9AE8h comes last because writing it starts the drawing.
  EXPECT_TRUE(
      containsRun(log, {{0xB6E8, 0x07}, {0xBAE8, 0x07}, {0xBEE8, 0xA000}, {0x9AE8, 0x40B3}}));
  auto& board = s.machine().board();
  // Samples a grid rather than every pixel, and stops at the first one that is not black.
  for (int y = 0; y < h; y += 37)
    for (int x = 0; x < w; x += 41) ASSERT_EQ(board.pixel(x, y), 0) << x << "," << y;
}

TEST_P(DeviceTest, LeavesTheDefaultClipAndFullWriteMask) {
  const DeviceCase& c = GetParam();
  gdi::Session s(c.build, configFor(c));
  const auto& r = s.machine().board().engineRegisters();
  EXPECT_EQ(r.clipLeft(), 0);
  EXPECT_EQ(r.clipTop(), 0);
  // High bytes are drawn at x + 1024, up to column 1663, so a right edge of 1023 would clip them
  // all away.
  EXPECT_EQ(r.clipRight(), c.hiColor() ? 2047 : 1023);
  EXPECT_EQ(r.clipBottom(), c.hiColor() ? 510 : 1021);
  EXPECT_EQ(r.writeMask, c.bpp == 4 ? 0x0F : 0xFF);
  // The S3 registers are left locked.
  EXPECT_EQ(s.machine().board().crtcRegister(0x38), 0);
}

// The DAC is loaded once the screen clear has finished: the last status read before the
// first DAC write shows the engine idle, and no engine register is written in between.
// The 32768-colour build has no palette.
class DeviceDacTest : public DeviceTest {};

TEST_P(DeviceDacTest, LoadsTheDacOnlyOnceTheEngineIsIdle) {
  const DeviceCase& c = GetParam();
  gdi::Session s(c.build, configFor(c), gdi::Startup::LoadOnly);
  s.requestGdiInfo();
  s.machine().board().startAccessLog();
  s.enableDevice();
  const auto log = s.machine().board().takeAccessLog();
  // Index of the first write to any of the DAC ports 3C6h-3C9h.
  size_t dac = 0;
  while (dac < log.size() &&
         !(log[dac].isWrite() && log[dac].port >= 0x3C6 && log[dac].port <= 0x3C9))
    ++dac;
  ASSERT_LT(dac, log.size());
  // Walks back from there to the nearest read of 9AE8h, which returns the engine status when read.
  size_t status = dac;
  while (status > 0 && !(!log[status].isWrite() && log[status].port == 0x9AE8)) --status;
  // The walk also ends at 0 when there is no such read, so index 0 counts as not found.
  ASSERT_GT(status, 0u);
  // Bit 9 of the status is set while the engine is busy.
  EXPECT_FALSE(log[status].value & 0x0200);
  for (size_t i = status; i < dac; ++i)
    EXPECT_FALSE(log[i].isWrite() && log[i].port >= 0x82E8 && log[i].port != 0x3C6) << i;
}

TEST_P(DeviceDacTest, LoadsTheSystemColoursIntoTheDac) {
  const DeviceCase& c = GetParam();
  gdi::Session s(c.build, configFor(c));
  const auto expected = expectedDac(c.bpp);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(s.machine().board().dacEntry(i), expected[i]) << i;
  // At 4 bits the mask confines lookups to the 16 entries that were loaded.
  EXPECT_EQ(s.machine().board().dacPixelMask(), c.bpp == 8 ? 0xFF : 0x0F);
}

TEST_P(DeviceTest, DisableRestoresTextModeAndUnhooks) {
  const DeviceCase& c = GetParam();
  gdi::Session s(c.build, configFor(c));
  auto& m = s.machine();
  // 2Fh is the multiplex interrupt. While enabled, its vector must point into the driver's own
  // code segment.
  const FarPtr hooked = m.interrupts().vector(0x2F);
  EXPECT_EQ(hooked.selector(), m.modules().byHandle(s.module())->codeSelector);
  s.disable();
  EXPECT_EQ(m.board().mode(), 3);
  EXPECT_EQ(m.board().advancedFunctionControl(), 0x0002);
  // Only the selector is compared: any handler outside the driver's code will do.
  EXPECT_NE(m.interrupts().vector(0x2F).selector(), m.modules().byHandle(s.module())->codeSelector);
  EXPECT_TRUE(m.interruptsEnabled());
}

// After DISABLE the driver no longer owns the board: the entries that draw or match colours
// against the DAC refuse and touch no port; drv32k's colour model needs no device.
TEST_P(DeviceTest, DisableHandsTheBoardBack) {
  const DeviceCase& c = GetParam();
  gdi::Session s(c.build, configFor(c));
  auto& m = s.machine();
  const FarPtr pen = s.allocate(sizeof(driver::LOGPEN));
  // A solid pen, one unit wide, in pure red (the low byte of a COLORREF is red).
  m.memory().store(pen, driver::LOGPEN{0, {1, 1}, 0x000000FF});
  const FarPtr physical = s.allocate(8);
  auto realize = [&] {
    return s.call(gdi::ordinal::kRealizeObject,
                  {s.pdevice(), int16_t{1}, pen, physical, api::CallArg::dword(0)});
  };
  const FarPtr table = s.allocate(512);
  // Reverses the indices. Since i and 255 - i are never equal, every pixel value has a different
  // translation.
  for (int i = 0; i < 256; ++i) m.memory().store<uint16_t>(table + 2 * i, uint16_t(255 - i));
  // Returns how many port accesses the call made. Logging stops again afterwards, so other calls
  // are not counted.
  auto updateColors = [&] {
    m.board().startAccessLog();
    s.call(gdi::ordinal::kUpdateColors, {int16_t{0}, int16_t{0}, int16_t{8}, int16_t{2}, table});
    const size_t accesses = m.board().takeAccessLog().size();
    m.board().stopAccessLog();
    return accesses;
  };
  // Both calls must work first; otherwise the refusals below would prove nothing.
  ASSERT_EQ(realize(), 1u);
  if (c.bpp == 8) {
    ASSERT_NE(updateColors(), 0u);
  }

  s.disable();
  // The hi-colour build still realizes the pen, because it computes the colour without consulting
  // the DAC.
  EXPECT_EQ(realize(), c.hiColor() ? 1u : 0u);
  if (!c.hiColor()) {
    EXPECT_EQ(updateColors(), 0u);
  }
  EXPECT_EQ(m.board().mode(), 3);

  // Enabled again, they work again.
  EXPECT_EQ(s.enableDevice(), 1u);
  EXPECT_EQ(realize(), 1u);
  if (c.bpp == 8) {
    EXPECT_NE(updateColors(), 0u);
  }
  EXPECT_TRUE(m.board().violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, DeviceTest, ::testing::ValuesIn(devices::everyDevice()),
                         devices::deviceName);
// Tests belong to the suite they name, so deriving from DeviceTest does not run its tests again;
// this suite needs its own instantiation, which leaves out the hi-colour devices.
INSTANTIATE_TEST_SUITE_P(Builds, DeviceDacTest,
                         ::testing::ValuesIn(devices::where(
                             [](const DeviceCase& d) { return !d.hiColor(); })),
                         devices::deviceName);

class DisableRowsTest : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(DisableRowsTest, RestoresTheTextRowsItFound) {
  const auto [build, rows] = GetParam();
  system::MachineConfig config;
  config.textRows = rows;
  gdi::Session s(build, config);
  // Calls made during startup are skipped by index, leaving only those that disable makes.
  const size_t before = s.machine().bios().calls().size();
  s.disable();
  std::vector<std::array<uint16_t, 3>> calls;
  const auto& all = s.machine().bios().calls();
  for (size_t i = before; i < all.size(); ++i) calls.push_back({all[i].ax, all[i].bx, all[i].cx});
  std::vector<std::array<uint16_t, 3>> expected;
  if (rows == 25) {
    // 1200h with BL 31h turns default palette loading back on before mode 3 is set, so the mode
    // set reloads the text colours.
    expected = {{0x1200, 0x0031, 0}, {0x0003, 0, 0}};
  } else {
    // The scan line count (1202h for 400, 1201h for 350) applies at the next mode set, so it goes
    // first. The 8-line font (1112h) goes after, since a mode set loads the default font: 400 / 8
    // gives 50 rows, 350 / 8 gives 43. The cursor shape comes last.
    expected = {{static_cast<uint16_t>(rows == 50 ? 0x1202 : 0x1201), 0x0030, 0},
                {0x1200, 0x0031, 0},
                {0x0003, 0, 0},
                {0x1112, 0x0000, 0},
                {0x0100, 0, 0x0407}};
  }
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(s.machine().bios().textRows(), rows);
}

INSTANTIATE_TEST_SUITE_P(Rows, DisableRowsTest,
                         ::testing::Combine(::testing::Values("drv1024", "drv32k"),
                                            ::testing::Values(25, 43, 50)));

class DacRetryTest : public ::testing::TestWithParam<const char*> {};

// Writes of the DAC write index with value 0, after the blackening of all 256 entries.
int firstHalfAttempts(const std::vector<PortAccess>& log) {
  int zeroIndexWrites = 0;
  for (const PortAccess& a : log)
    if (a.isWrite() && a.port == 0x3C8 && a.value == 0) ++zeroIndexWrites;
  // The blackening accounts for one of the writes. The upper colours start at index 246, so they
  // never count here: three zero writes mean two attempts.
  return zeroIndexWrites - 1;
}

TEST_P(DacRetryTest, AFaultyHalfIsWrittenAgain) {
  gdi::Session s(GetParam(), {}, gdi::Startup::LoadOnly);
  s.requestGdiInfo();
  auto& board = s.machine().board();
  // The blackening takes 768 component writes; the next one is the first system colour's.
  // Faults there corrupt the blackening too, which the driver does not check.
  board.injectDacFaults(768 + 1);
  board.startAccessLog();
  s.enableDevice();
  EXPECT_EQ(firstHalfAttempts(board.takeAccessLog()), 2);
  // The blackening is not read back, so only the system colours are healed.
  const auto expected = expectedDac(8);
  for (int i : {0, 1, 5, 9, 246, 250, 255}) EXPECT_EQ(board.dacEntry(i), expected[i]) << i;
}

TEST_P(DacRetryTest, GivesUpAfterFourWrites) {
  gdi::Session s(GetParam(), {}, gdi::Startup::LoadOnly);
  s.requestGdiInfo();
  auto& board = s.machine().board();
  // Ten colours of three components make 30 writes an attempt, so 120 faults after the blackening
  // spoil all four attempts and are used up before the upper ten colours are written.
  board.injectDacFaults(768 + 4 * 30);
  board.startAccessLog();
  s.enableDevice();
  EXPECT_EQ(firstHalfAttempts(board.takeAccessLog()), 4);
  const auto expected = expectedDac(8);
  // The second half still loads.
  for (int i = 246; i < 256; ++i) EXPECT_EQ(board.dacEntry(i), expected[i]) << i;
  // Shows that the driver gave up with the entry still wrong, rather than healing it late.
  EXPECT_NE(board.dacEntry(1), expected[1]);
}

// Builds listed here must be 8-bit ones, since the tests compare with expectedDac(8).
INSTANTIATE_TEST_SUITE_P(Builds, DacRetryTest, ::testing::Values("drv1024", "drv640"));

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

class SwitchHookTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SwitchHookTest, OtherMultiplexFunctionsPassThroughUnchanged) {
  gdi::Session s(GetParam());
  auto& m = s.machine();
  // Enabling the device again must not hook a second time.
  EXPECT_EQ(s.enableDevice(), 1u);
  // A different value in each register, so one that is lost or swapped on the way through shows
  // up.
  api::Regs r;
  r.ax = 0x1689;
  r.bx = 0x1111;
  r.cx = 0x2222;
  r.dx = 0x3333;
  r.si = 0x4444;
  r.di = 0x5555;
  r.ds = 0x6666;
  r.es = 0x7777;
  m.interrupt(0x2F, r);
  // A second hook that saved the driver's own handler as the previous one would never pass the
  // call on.
  ASSERT_EQ(m.multiplexCalls().size(), 1u);
  EXPECT_EQ(m.multiplexCalls()[0], r);
  EXPECT_TRUE(m.interruptsEnabled());
}

TEST_P(SwitchHookTest, LearnsUsersRepaintEntryOnce) {
  gdi::Session s(GetParam());
  // Held by reference, so the loops after the second enable also see the calls it added.
  const auto& calls = s.machine().kernelServices().procAddressCalls();
  const uint16_t user = s.machine().modules().byName("USER")->handle;
  int asked = 0;
  for (const auto& c : calls) asked += c.module == user && c.ordinal == 275;
  s.enableDevice();
  // Subtracts over the list as it is now: 0 means enabling again looked nothing up, while one more
  // lookup would give -1.
  for (const auto& c : calls) asked -= c.module == user && c.ordinal == 275;
  EXPECT_EQ(asked, 0);
  int total = 0;
  for (const auto& c : calls) total += c.module == user && c.ordinal == 275;
  // The difference alone would also be 0 if the entry had never been looked up, so the total is
  // checked as well.
  EXPECT_EQ(total, 1);
}

INSTANTIATE_TEST_SUITE_P(Builds, SwitchHookTest,
                         ::testing::Values("drv1024", "drv1024l", "drv800", "drv640", "drv32k"));

}  // namespace
}  // namespace orvane
