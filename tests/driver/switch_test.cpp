// Full-screen DOS programs on every build and depth: what the board is left in on the way out,
// what comes back on the way in (the DAC, the pointer), and when USER is asked to repaint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/blt.h"
#include "gdi/draw_mode.h"
#include "gdi/memory_bitmap.h"
#include "gdi/objects.h"
#include "tests/driver/pointer_support.h"

namespace orvane::pointertest {
namespace {

using api::FarPtr;
using board::PortAccess;

// Each test gets a fresh session for one build and depth. It leaves the driver through switchOut()
// or a raw multiplex interrupt, returns, and compares the board with values read beforehand or
// with the reference model.
class SwitchTest : public ::testing::TestWithParam<PointerDeviceCase> {
 protected:
  SwitchTest() : s(GetParam().build, configFor(GetParam())) {}

  const PointerDeviceCase& device() const { return GetParam(); }
  bool hiColor() const { return GetParam().bpp == 16; }
  board::S3Board& board() { return s.machine().board(); }

  // Index port first, then data: the value lands in whichever register 3D4h selected last.
  void writeCrtc(uint8_t index, uint8_t value) {
    s.machine().ports().out8(0x3D4, index);
    s.machine().ports().out8(0x3D5, value);
  }
  // Copies all 256 entries, so a snapshot taken before a switch keeps its values while the board's
  // DAC changes.
  std::vector<board::DacEntry> dac() {
    std::vector<board::DacEntry> d;
    for (int i = 0; i < 256; ++i) d.push_back(board().dacEntry(i));
    return d;
  }
  // Raises INT 2Fh directly, so only the handler runs, without whatever switchOut() adds for the
  // DOS program. 4001h is the notice to go to the background, 4002h the one to come back. The
  // registers are returned as the handler left them.
  api::Regs multiplex(uint16_t function) {
    api::Regs r;
    r.ax = function;
    s.machine().interrupt(0x2F, r);
    return r;
  }

  gdi::Session s;
};

// Walks by a's size, so b must be at least as long; both come from dac() here, with 256 entries
// each.
bool sameDac(const std::vector<board::DacEntry>& a, const std::vector<board::DacEntry>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
  return true;
}

TEST_P(SwitchTest, SwitchAwayLeavesTheBoardReadyForADosModeSet) {
  if (hiColor()) {
    // On drv32k the handler itself returns the board to text mode, and its last BIOS call must be
    // AX=0003h, set mode 3. None of the register checks below apply to it.
    multiplex(0x4001);
    EXPECT_EQ(board().mode(), 3);
    EXPECT_EQ(s.machine().bios().calls().back().ax, 0x0003);
    return;
  }
  // Every bit the switch must clear set beforehand.
  writeCrtc(0x38, 0x48);
  writeCrtc(0x39, 0xA0);
  // With FFh written first, the values expected below show which bits the switch may touch: 40h
  // loses only bit 0 (FEh), 3Ah only bit 4 (EFh), 32h bits 3 and 6 (B7h), and the others must
  // survive.
  for (uint8_t r : {0x31, 0x32, 0x34, 0x3A, 0x40, 0x42, 0x45}) writeCrtc(r, 0xFF);
  // 38h and 39h return to zero before the notice, so the handler starts with the extended
  // registers locked, and must leave both at zero again.
  writeCrtc(0x38, 0x00);
  writeCrtc(0x39, 0x00);
  // Counted just before the notice, so that equality afterwards proves the handler made no BIOS
  // call of its own.
  const size_t biosCalls = s.machine().bios().calls().size();
  multiplex(0x4001);
  EXPECT_EQ(board().advancedFunctionControl(), 0x0006);
  EXPECT_EQ(board().crtcRegister(0x40), 0xFE);
  EXPECT_EQ(board().crtcRegister(0x42), 0x00);
  EXPECT_EQ(board().crtcRegister(0x45), 0x00);
  EXPECT_EQ(board().crtcRegister(0x3A), 0xEF);
  EXPECT_EQ(board().crtcRegister(0x31), 0xC5);
  EXPECT_EQ(board().crtcRegister(0x32), 0xB7);
  EXPECT_EQ(board().crtcRegister(0x34), 0xEC);
  EXPECT_EQ(board().crtcRegister(0x38), 0x00);
  EXPECT_EQ(board().crtcRegister(0x39), 0x00);
  // The mode set is the DOS program's.
  EXPECT_EQ(s.machine().bios().calls().size(), biosCalls);
  EXPECT_TRUE(board().violations().empty());
}

TEST_P(SwitchTest, TheHandlerGivesEveryRegisterBackWithTheCarryClear) {
  // The order matters: 4002h is a return only because 4001h has already put the driver in the away
  // state.
  for (const uint16_t function : {uint16_t{0x4001}, uint16_t{0x4002}}) {
    api::Regs r;
    r.ax = function;
    r.bx = 0x1111;
    r.cx = 0x2222;
    r.dx = 0x3333;
    r.si = 0x4444;
    r.di = 0x5555;
    r.bp = 0x6666;
    r.ds = 0x7777;
    r.es = 0x8888;
    // Set on entry, so that a clear carry afterwards is the handler's doing and not the value it
    // was given.
    r.carry = true;
    api::Regs expected = r;
    expected.carry = false;
    // The whole register set is compared, AX included, so the handler may not report anything
    // through a register.
    s.machine().interrupt(0x2F, r);
    EXPECT_EQ(r, expected) << std::hex << function;
    EXPECT_TRUE(s.machine().interruptsEnabled());
  }
  // The notifications stop at the driver.
  EXPECT_TRUE(s.machine().multiplexCalls().empty());
}

TEST_P(SwitchTest, TheMouseIsNotHeldOffWhileTheScreenComesBack) {
  const gdi::PointerShape shape = randomShape(16, 16, 0, 0, 21);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  s.switchOut();
  // Due at the handler's first port access, after the 769 of the DAC's return: taken there,
  // while the pointer is still off, not after the handler has finished.
  bool delivered = false, pointerOnAtDelivery = true;
  // The DAC's return takes one index write and 256 * 3 colour bytes, 769 accesses, so number 770
  // is the first one after it. Bit 0 of register 45h is the pointer's enable bit, sampled at the
  // moment of delivery.
  s.machine().interrupts().scheduleAtPortAccess(770, [&] {
    delivered = true;
    pointerOnAtDelivery = board().crtcRegister(0x45) & 1;
  });
  s.switchIn();
  EXPECT_TRUE(delivered);
  EXPECT_FALSE(pointerOnAtDelivery);
  EXPECT_EQ(board().crtcRegister(0x45) & 1, 1);
}

TEST_P(SwitchTest, WhileAwayDrawingAndThePointerAreRefused) {
  const gdi::PointerShape shape = randomShape(16, 16, 0, 0, 22);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  s.switchOut();
  // Taken once the switch out is complete. Everything up to the matching check must leave the
  // count unchanged, so a refusal that still touched a port would fail even if it returned 0.
  const uint64_t before = s.machine().interrupts().portAccesses();
  EXPECT_EQ(gdi::setCursor(s, &shape), 0u);
  gdi::moveCursor(s, 10, 10);
  // A move and a timer tick are pumped while away as well, since those paths could reach the
  // pointer without any call from an application.
  s.postMouseMove(20, 20);
  s.postTimerTick();
  s.pump();
  gdi::checkCursor(s);
  // The S3 builds match colours against a DAC they own only while the screen is theirs;
  // drv32k's colours are arithmetic and are realized whether or not the device is enabled.
  driver::LOGPEN pen{0, {1, 0}, 0x0000FF};
  EXPECT_EQ(gdi::realizePen(s, pen).result, hiColor() ? 1u : 0u);
  if (device().bpp == 8) {
    const FarPtr table = s.allocate(512);
    EXPECT_EQ(s.call(gdi::ordinal::kUpdateColors,
                     {int16_t{0}, int16_t{0}, int16_t{10}, int16_t{10}, table}),
              0u);
  }
  // BITBLT refuses the screen, and memory bitmaps too.
  gdi::MemoryBitmap bitmap =
      gdi::createMemoryBitmap(s, 16, 16, hiColor() ? 16 : device().bpp, 0x11);
  for (const FarPtr dst : {s.pdevice(), bitmap.header})
    EXPECT_EQ(blueFill(s, dst, 0, 0, 16, 16), 0u);
  EXPECT_EQ(gdi::saveScreenBitmap(s, {0, 0, 10, 10}, gdi::kSaveScreen), 0u);
  // The bitmap was created filled with 11h, so 16 scans of 11h show that the refused fill wrote
  // nothing before it gave up.
  EXPECT_EQ(gdi::readBitmapBits(s, bitmap), std::vector<uint8_t>(bitmap.scanBytes() * 16, 0x11));
  EXPECT_EQ(s.machine().interrupts().portAccesses(), before);
  s.switchIn();
  // The same calls succeed again after the return, so the refusals belong to the away state and do
  // not outlast it.
  EXPECT_EQ(gdi::setCursor(s, &shape), 1u);
  EXPECT_EQ(gdi::realizePen(s, pen).result, 1u);
}

TEST_P(SwitchTest, AfterADosProgramThePaletteAndThePointerComeBack) {
  const gdi::PointerShape shape = randomShape(40, 30, 7, 9, 23);
  const reference::PointerMasks masks = masksOf(shape);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  gdi::moveCursor(s, 321, 123);
  if (!hiColor()) {
    // A palette of the application's, beyond the reserved colours.
    std::vector<uint8_t> palette;
    // Four bytes an entry, the last one zero. The casts wrap: entry 99 is 198, 156 and 3663 mod
    // 256 = 79.
    for (int i = 0; i < 100; ++i)
      palette.insert(palette.end(), {static_cast<uint8_t>(i * 2), static_cast<uint8_t>(255 - i),
                                     static_cast<uint8_t>(i * 37), 0});
    const FarPtr lp = s.allocate(static_cast<uint32_t>(palette.size()));
    std::copy(palette.begin(), palette.end(), s.machine().memory().span(lp, 400));
    // Starts at index 3 for 100 entries, so indexes 3 to 102 are replaced.
    s.call(gdi::ordinal::kSetPalette, {uint16_t{3}, uint16_t{100}, lp});
  }
  // Read after the palette call, so the comparison at the end covers the application's colours
  // together with the reserved ones.
  const auto given = dac();
  s.switchOut({.scribbleMemory = true, .scribbleCursor = true});
  // The S3 builds set no mode in their handler, yet mode 3 is expected here on every device:
  // switchOut() also plays the DOS program's part.
  EXPECT_EQ(board().mode(), 3);
  const size_t biosBeforeReturn = s.machine().bios().calls().size();
  const int repaintsBefore = s.machine().user().repaintCalls;
  // Logging covers the return alone, which lets the loop below skip the switcher's part by its
  // fixed length.
  board().startAccessLog();
  s.switchIn();
  board().stopAccessLog();
  // After the switcher's 769 accesses: the S3 builds read the DAC and write it back, drv32k
  // has no DAC work.
  int dacAccesses = 0;
  const auto log = board().takeAccessLog();
  // Ports 3C7h to 3C9h are the DAC's read index, write index and data. A full read and a full
  // write back cost 769 accesses each, hence at least 1538 on the S3 builds.
  for (size_t i = 769; i < log.size(); ++i)
    dacAccesses += log[i].port >= 0x3C7 && log[i].port <= 0x3C9;
  if (hiColor())
    EXPECT_EQ(dacAccesses, 0);
  else
    EXPECT_GE(dacAccesses, 2 * 769);

  // USER was asked before the handler's own mode set, and once.
  ASSERT_EQ(s.machine().user().repaintCalls, repaintsBefore + 1);
  // The BIOS call count recorded with the request equals the one taken before switchIn(), so the
  // request preceded every BIOS call of the return. 4F02h is the VESA mode set.
  EXPECT_EQ(s.machine().user().repaintAfterBiosCalls.back(), biosBeforeReturn);
  EXPECT_EQ(s.machine().bios().calls().at(biosBeforeReturn + 1).ax, 0x4F02);
  if (!hiColor()) {
    EXPECT_TRUE(sameDac(dac(), given));
  }
  const reference::PointerDevice dev = referenceDevice(device());
  // Pattern, position registers and final picture are checked separately, so a failure tells
  // whether the shape, its placement or the visible result went wrong.
  EXPECT_EQ(gdi::pointerPattern(s), reference::pointerPattern(dev, masks));
  EXPECT_EQ(boardRegisters(s).bytes,
            reference::pointerRegisters(dev, shape.hotX, shape.hotY, 321, 123).bytes);
  EXPECT_EQ(board().crtcRegister(0x39), 0x00);
  EXPECT_TRUE(framesEqual(expectedFrame(s, device(), {&masks, 321, 123}), s.frame()));
  EXPECT_TRUE(board().violations().empty());
}

TEST_P(SwitchTest, ThreeCyclesWithMovesBetween) {
  const gdi::PointerShape shape = randomShape(32, 32, 16, 16, 24);
  const reference::PointerMasks masks = masksOf(shape);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  // The pointer sits at (100, 80), (150, 110) and (200, 140). The first cycle scribbles nothing,
  // the second both memory and cursor, the third the cursor only.
  for (int cycle = 0; cycle < 3; ++cycle) {
    SCOPED_TRACE(cycle);
    const int x = 100 + 50 * cycle, y = 80 + 30 * cycle;
    s.postMouseMove(static_cast<int16_t>(x), static_cast<int16_t>(y));
    s.pump();
    s.switchOut({.scribbleMemory = cycle == 1, .scribbleCursor = cycle != 0});
    s.switchIn();
    // Repeated cursor checks after the return must neither ask for another repaint nor disturb the
    // picture.
    for (int i = 0; i < 5; ++i) gdi::checkCursor(s);
    EXPECT_EQ(s.machine().user().repaintCalls, cycle + 1);
    EXPECT_TRUE(framesEqual(expectedFrame(s, device(), {&masks, x, y}), s.frame()));
  }
}

TEST_P(SwitchTest, WithoutAShapeThePointerStaysOff) {
  // Both rounds share one session, so "never set" has to come first: that state is gone after the
  // first setCursor().
  for (const bool hadOne : {false, true}) {
    SCOPED_TRACE(hadOne ? "after a null shape" : "never set");
    if (hadOne) {
      const gdi::PointerShape shape = randomShape(32, 32, 0, 0, 25);
      ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
      ASSERT_EQ(gdi::setCursor(s, nullptr), 1u);
    }
    s.switchOut({.scribbleCursor = true});
    s.switchIn();
    // Started after the return, so the log holds only what the five cursor checks do, which must
    // be nothing.
    board().startAccessLog();
    for (int i = 0; i < 5; ++i) gdi::checkCursor(s);
    EXPECT_TRUE(board().takeAccessLog().empty());
    board().stopAccessLog();
    EXPECT_EQ(board().crtcRegister(0x45) & 1, 0);
    EXPECT_TRUE(framesEqual(expectedFrame(s, device(), {}), s.frame()));
  }
}

TEST_P(SwitchTest, AMoveDuringTheReturnIsPlacedAtItsEnd) {
  const gdi::PointerShape shape = randomShape(32, 32, 4, 4, 26);
  const reference::PointerMasks masks = masksOf(shape);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  gdi::moveCursor(s, 10, 10);
  s.switchOut();
  // Inside the handler: after the 769 accesses of the DAC's return.
  s.scheduleMouseMove(769 + 40, 500 % device().width, 300);
  s.switchIn();
  EXPECT_TRUE(
      framesEqual(expectedFrame(s, device(), {&masks, 500 % device().width, 300}), s.frame()));
}

TEST_P(SwitchTest, TheReturnWorksOnlyFromAwayAndSwitchInNeedsASwitchOut) {
  // The session starts in the foreground, so a return with no switch before it is rejected, as is
  // a second switch out in a row.
  EXPECT_THROW(s.switchIn(), std::logic_error);
  s.switchOut();
  EXPECT_THROW(s.switchOut(), std::logic_error);
  s.switchIn();
  EXPECT_FALSE(s.switchedOut());
}

INSTANTIATE_TEST_SUITE_P(Devices, SwitchTest, ::testing::ValuesIn(devices::everyDevice()),
                         deviceName);

// ---- the repaint request ----

struct RepaintCase {
  const char* name;
  // Passed to the machine's configuration. When false, the driver must get through every step with
  // no repaint call at all.
  bool userExportsRepaint;
  // 'C' a switch cycle; 'D' USERREPAINTDISABLE(1); 'E' (0); 'H' (0100h, whose low byte is 0).
  const char* steps;
  std::vector<int> calls;  // repaint calls after each step
};

class RepaintTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RepaintTest, RequestsWaitWhileDisabledAndAreMadeOnce) {
  // In "DCCEE" two cycles pass while requests are held, giving 0, 0, 0; the first E makes a single
  // call for both, and the second E finds nothing pending, so the count stays at 1.
  const RepaintCase cases[] = {
      {"enabled", true, "CC", {1, 2}},
      {"held, then released once", true, "DCCEE", {0, 0, 0, 1, 1}},
      {"nothing pending", true, "EDE", {0, 0, 0}},
      {"0100h counts as 0", true, "DCH", {0, 0, 1}},
      {"no ordinal 275", false, "CDCE", {0, 0, 0, 0}},
  };
  for (const RepaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    system::MachineConfig config;
    config.userExportsRepaint = c.userExportsRepaint;
    // A new session for each case, so the repaint count starts from zero and no held request
    // carries over.
    gdi::Session s(GetParam(), config);
    const gdi::PointerShape shape = randomShape(16, 16, 0, 0, 27);
    ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
    // Runs to the string's terminator, so calls needs one entry for each letter of steps.
    for (size_t i = 0; c.steps[i]; ++i) {
      switch (c.steps[i]) {
        case 'C':
          s.switchOut();
          s.switchIn();
          break;
        case 'D': s.call(gdi::ordinal::kUserRepaintDisable, {uint16_t{1}}); break;
        case 'E': s.call(gdi::ordinal::kUserRepaintDisable, {uint16_t{0}}); break;
        // The word is not zero but its low byte is, and the pending request must be released just
        // as by 'E'.
        case 'H': s.call(gdi::ordinal::kUserRepaintDisable, {uint16_t{0x0100}}); break;
      }
      EXPECT_EQ(s.machine().user().repaintCalls, c.calls[i]) << "after step " << i + 1;
    }
    // The pointer comes back whatever USER does.
    EXPECT_EQ(s.machine().board().crtcRegister(0x45) & 1, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, RepaintTest, ::testing::Values("drv1024", "drv32k"));

}  // namespace
}  // namespace orvane::pointertest
