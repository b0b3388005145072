// The hardware pointer through its entries on every build and depth: the pattern each shape
// leaves, the registers and the frame for each position, and what interrupt-time calls touch.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/driver/full_queue.h"
#include "tests/driver/pointer_support.h"

namespace orvane::pointertest {
namespace {

using api::FarPtr;
using board::PortAccess;

// Each test runs on one device of the matrix and drives a started session through pointer calls
// and posted mouse and timer events. The outcome is judged against a reference model computed
// apart from the driver. expectShown joins the two: it compares the pattern, CRTC registers
// 45h-4Fh and the whole frame, so a test sets a shape and a position first and then names the same
// pair as expected. Tests on interrupt-time behaviour use the board's port access count or log
// instead, since there the accesses themselves are the result.
class PointerTest : public ::testing::TestWithParam<PointerDeviceCase> {
 protected:
  PointerTest() : s(GetParam().build, configFor(GetParam())) {}

  const PointerDeviceCase& device() const { return GetParam(); }
  reference::PointerDevice dev() const { return referenceDevice(GetParam()); }
  int hotXMax() const { return dev().hotXMax(); }
  // A running total, so it only means something as a difference: tests take it before and after
  // the calls in question.
  uint64_t accesses() { return s.machine().interrupts().portAccesses(); }

  // The pattern, the registers and the frame as the reference has them for `shape` with its
  // hot spot at (x, y).
  void expectShown(const gdi::PointerShape& shape, int x, int y) {
    // The masks are copied into a local because the view passed to expectedFrame holds only a
    // pointer to them.
    const reference::PointerMasks masks = masksOf(shape);
    EXPECT_EQ(gdi::pointerPattern(s), reference::pointerPattern(dev(), masks));
    EXPECT_EQ(boardRegisters(s).bytes,
              reference::pointerRegisters(dev(), shape.hotX, shape.hotY, x, y).bytes);
    // The expected frame is built from the board's current video memory and DAC plus the
    // reference's own registers and pattern, so this checks the pointer and not what was drawn on
    // the screen.
    EXPECT_TRUE(framesEqual(expectedFrame(s, device(), {&masks, x, y}), s.frame()));
    EXPECT_TRUE(s.machine().board().violations().empty());
  }

  gdi::Session s;
};

// With padding set, randomShape also sets the bits past the width in both masks. At width 20 the
// last byte of a row has 20 % 8 = 4 real bits, so 0xFF >> 4 = 0x0F is forced on.
struct ShapeCase {
  const char* name;
  int16_t width, height, hotX, hotY;
  bool padding;
};

TEST_P(PointerTest, EachShapeLeavesThePatternTheReferenceHolds) {
  const ShapeCase cases[] = {
      {"8x8", 8, 8, 3, 4, false},
      {"32x32 at (0, 0)", 32, 32, 0, 0, false},
      {"20x10 with padding bits set", 20, 10, 2, 9, true},
      {"100x80", 100, 80, 10, 60, false},
      {"64x64", 64, 64, static_cast<int16_t>(hotXMax()), 63, false},
  };
  // A new seed for each shape gives each its own picture, so a pattern left over from the case
  // before cannot pass for the new one.
  uint32_t picture = 1;
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const gdi::PointerShape shape =
        randomShape(c.width, c.height, c.hotX, c.hotY, picture++, c.padding);
    // The upload pays for its own queue entries.
    testkit::fillEngineQueue(s.machine().board());
    ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
    gdi::moveCursor(s, 300, 200);
    expectShown(shape, 300, 200);
  }
  // No move follows this setCursor: the arrow is expected at (300, 200) because the last pass of
  // the loop left the position there.
  const auto arrow = gdi::pointerResource(s, gdi::kArrowPointer);
  ASSERT_TRUE(arrow);
  SCOPED_TRACE("the arrow");
  ASSERT_EQ(gdi::setCursor(s, &*arrow), 1u);
  expectShown(*arrow, 300, 200);
}

// The two hot spots differ, (1, 1) and (12, 15), so the registers must be worked out again from
// the remembered position when the second shape is set.
TEST_P(PointerTest, SetCursorPlacesTheShapeAtTheLastPosition) {
  const gdi::PointerShape first = randomShape(16, 16, 1, 1, 5);
  const gdi::PointerShape second = randomShape(24, 30, 12, 15, 6);
  ASSERT_EQ(gdi::setCursor(s, &first), 1u);
  gdi::moveCursor(s, 123, 222);
  ASSERT_EQ(gdi::setCursor(s, &second), 1u);
  expectShown(second, 123, 222);
}

struct PositionCase {
  const char* name;
  int16_t hotX, hotY;
  // The position: anchor in halves of the screen (0 left/top, 1 middle, 2 right/bottom) plus
  // an offset.
  int anchorX, dx, anchorY, dy;
};

TEST_P(PointerTest, PositionsClampAndShiftAsTheReferenceSays) {
  const PositionCase cases[] = {
      {"hot spot (5, 5) at (0, 0)", 5, 5, 0, 0, 0, 0},
      {"left of the screen", 0, 0, 0, -20, 0, 100},
      {"far right", 3, 3, 2, 100, 0, 100},
      {"below the screen", 3, 3, 0, 100, 2, 50},
      {"above the screen", 2, 8, 0, 100, 0, -3},
      {"running off the bottom right", 0, 0, 2, -3, 2, -2},
      {"hot spot past the position", 31, 20, 0, 10, 0, 10},
      {"middle", 16, 16, 1, 0, 1, 0},
  };
  uint32_t picture = 40;
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The multiplication comes before the halving. On a screen 640 wide, anchor 2 with dx -3 gives
    // 2 * 640 / 2 - 3 = 637, three pixels short of the right edge.
    const int x = c.anchorX * device().width / 2 + c.dx;
    const int y = c.anchorY * device().height / 2 + c.dy;
    const gdi::PointerShape shape = randomShape(32, 32, c.hotX, c.hotY, picture++);
    ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
    gdi::moveCursor(s, static_cast<int16_t>(x), static_cast<int16_t>(y));
    expectShown(shape, x, y);
    // The same through the mouse interrupt.
    gdi::moveCursor(s, 1, 1);
    // The pointer was just moved away to (1, 1); without that the registers would already hold the
    // expected values and the interrupt path would pass without doing anything.
    s.postMouseMove(static_cast<int16_t>(x), static_cast<int16_t>(y));
    EXPECT_EQ(s.pump(), 1u);
    expectShown(shape, x, y);
  }
}

TEST_P(PointerTest, HotSpotAtTheCornerTakesTheFirstRowAsOne) {
  // The product's own numbers: origin (0, 0), offsets 5 and 1 - 5 = -4 -> 4 (half-pixels
  // across in the 32768-colour build).
  const gdi::PointerShape shape = randomShape(16, 16, 5, 5, 9);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  gdi::moveCursor(s, 0, 0);
  // Literal values are checked here instead of the reference's, so a mistake shared by the driver
  // and the reference would still show.
  const reference::PointerRegisters r = boardRegisters(s);
  for (int i = 0x46; i <= 0x49; ++i) EXPECT_EQ(r.at(i), 0) << std::hex << i;
  EXPECT_EQ(r.at(0x4E), dev().hiColor() ? 10 : 5);
  EXPECT_EQ(r.at(0x4F), 4);
}

TEST_P(PointerTest, NullShapeTurnsThePointerOffAndMovesThenDoNothing) {
  const gdi::PointerShape shape = randomShape(32, 32, 4, 4, 11);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  gdi::moveCursor(s, 200, 100);
  ASSERT_EQ(gdi::setCursor(s, nullptr), 1u);
  board::S3Board& board = s.machine().board();
  EXPECT_EQ(board.crtcRegister(0x45) & 1, 0);
  const auto registers = boardRegisters(s).bytes;
  // Taken once the pointer is off, so the move, the mouse event and the check that follow must add
  // nothing to the count.
  const uint64_t before = accesses();
  gdi::moveCursor(s, 300, 300);
  s.postMouseMove(310, 310);
  s.pump();
  gdi::checkCursor(s);
  EXPECT_EQ(accesses(), before);
  EXPECT_EQ(boardRegisters(s).bytes, registers);
  // An empty view has no shape, which makes the reference compose the frame from the screen alone.
  EXPECT_TRUE(framesEqual(expectedFrame(s, device(), {}), s.frame()));
  EXPECT_TRUE(board.violations().empty());
}

// No screen switch comes before the check here, so there is no countdown to work off; the test
// after a switch covers the other case.
TEST_P(PointerTest, CheckCursorWithAShapeSetMakesNoPortAccess) {
  const gdi::PointerShape shape = randomShape(8, 8, 0, 0, 12);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  const uint64_t before = accesses();
  gdi::checkCursor(s);
  s.postTimerTick();
  EXPECT_EQ(s.pump(), 1u);
  EXPECT_EQ(accesses(), before);
}

// How many times the log turns the hardware cursor on: 45h = 03h written through the index.
int cursorOnWrites(const std::vector<PortAccess>& log) {
  int n = 0;
  // The log may start in the middle of an index and data pair. Until its first write to 3D4h the
  // index counts as 0, so a data write for an earlier selection is not taken for 45h.
  uint8_t index = 0;
  for (const PortAccess& a : log) {
    if (!a.isWrite()) continue;
    if (a.port == 0x3D4) index = static_cast<uint8_t>(a.value);
    if (a.port == 0x3D5 && index == 0x45 && a.value == 0x03) ++n;
  }
  return n;
}

TEST_P(PointerTest, AfterAScreenSwitchFourChecksTurnTheCursorOnThenNoMore) {
  const gdi::PointerShape shape = randomShape(32, 32, 0, 0, 13);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  gdi::moveCursor(s, 50, 60);
  s.switchOut();
  // A tick while the DOS program has the screen leaves the countdown alone.
  board::S3Board& board = s.machine().board();
  board.startAccessLog();
  s.postTimerTick();
  s.pump();
  EXPECT_TRUE(board.takeAccessLog().empty());
  board.stopAccessLog();
  s.switchIn();
  // Even passes go through the timer tick and odd ones through a direct call, which shows that
  // both work off the same countdown: two of each turn the cursor on, and passes 5 and 6 write
  // nothing.
  for (int i = 0; i < 6; ++i) {
    board.startAccessLog();
    if (i % 2)
      gdi::checkCursor(s);
    else
      s.postTimerTick(), s.pump();
    EXPECT_EQ(cursorOnWrites(board.takeAccessLog()), i < 4 ? 1 : 0) << "check " << i + 1;
  }
  // The position set before the switch must have survived it, as nothing has moved the pointer
  // since.
  expectShown(shape, 50, 60);
}

// The ports and CRTC registers a stretch of the log touches.
struct Touched {
  std::set<uint16_t> ports;
  std::set<uint8_t> registersWritten;
};
Touched touched(const std::vector<PortAccess>& log) {
  Touched t;
  uint8_t index = 0;
  for (const PortAccess& a : log) {
    // Ports are noted for reads as well as writes, so the insert stands before the test that skips
    // reads.
    t.ports.insert(a.port);
    if (!a.isWrite()) continue;
    if (a.port == 0x3D4) index = static_cast<uint8_t>(a.value);
    // A data write with no index write before it is booked under register 0, which the caller's
    // allowed range rejects.
    if (a.port == 0x3D5) t.registersWritten.insert(index);
  }
  return t;
}

TEST_P(PointerTest, InterruptTimeCallsTouchOnlyTheCursorRegistersAndLeaveIndexAndLock) {
  const gdi::PointerShape shape = randomShape(32, 32, 3, 3, 14);
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  // The round trip starts the countdown of four checks, so the ticks in both passes below still
  // have the cursor to turn on.
  s.switchOut();
  s.switchIn();
  board::S3Board& board = s.machine().board();
  api::Ports& ports = s.machine().ports();
  const std::set<uint16_t> allowedPorts = {0x3D4, 0x3D5, 0x3DA};
  for (const uint8_t lock : {uint8_t{0x00}, uint8_t{0xA0}}) {
    SCOPED_TRACE(lock ? "lock 39h open" : "lock 39h closed");
    // As a task would leave them between an index write and its data.
    ports.out8(0x3D4, 0x39);
    ports.out8(0x3D5, lock);
    // Index 35h is the state the interrupt code must put back. The log starts only after these
    // writes, so they are not held against the driver.
    ports.out8(0x3D4, 0x35);
    board.startAccessLog();
    s.postMouseMove(400, 300);
    s.pump();
    s.postTimerTick();
    s.pump();
    const Touched t = touched(board.takeAccessLog());
    for (uint16_t p : t.ports) EXPECT_TRUE(allowedPorts.count(p)) << std::hex << p;
    for (uint8_t r : t.registersWritten)
      EXPECT_TRUE(r == 0x39 || (r >= 0x45 && r <= 0x4F)) << std::hex << int(r);
    // Guards against an empty pass: a mouse event that never reached the registers would satisfy
    // the limits above.
    EXPECT_TRUE(t.registersWritten.count(0x47));
    EXPECT_EQ(board.crtcIndex(), 0x35);
    EXPECT_EQ(board.crtcRegister(0x39), lock);
  }
  // The second pass leaves A0h in register 39h, so it is set back to 0 before the final
  // comparison.
  ports.out8(0x3D4, 0x39);
  ports.out8(0x3D5, 0x00);
  expectShown(shape, 400, 300);
}

struct RefusalCase {
  const char* name;
  int16_t width, height, hotX, hotY;
  // Lets a case hand over fewer rows than its height claims: height 40 with maskRows 20 gives
  // masks half as long as needed.
  int maskRows = -1;  // rows of masks actually given; -1: as many as the height says
};

TEST_P(PointerTest, ShapesThePatternCannotTakeAreRefusedAndChangeNothing) {
  // One past the largest hot spot across. The 64x64 shape in the pattern test uses hotXMax() and
  // 63 and is accepted, so the two tests together pin both limits.
  const int16_t tooFar = static_cast<int16_t>(hotXMax() + 1);
  const RefusalCase cases[] = {
      {"no width", 0, 16, 0, 0},
      {"no height", 16, 0, 0, 0},
      {"negative width", -8, 16, 0, 0},
      {"negative height", 16, -1, 0, 0},
      {"hot spot left of the shape", 16, 16, -1, 0},
      {"hot spot above the shape", 16, 16, 0, -1},
      {"hot spot past the frame across", 40, 16, tooFar, 0},
      {"hot spot past the frame down", 16, 80, 0, 64},
      {"masks shorter than the height says", 16, 40, 0, 0, 20},
      {"masks over 64 KB", 2048, 300, 0, 0, 1},
  };
  const gdi::PointerShape kept = randomShape(24, 24, 2, 2, 15);
  ASSERT_EQ(gdi::setCursor(s, &kept), 1u);
  gdi::moveCursor(s, 77, 88);
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    gdi::PointerShape bad = randomShape(8, 8, 0, 0, 16);
    bad.width = c.width;
    bad.height = c.height;
    bad.hotX = c.hotX;
    bad.hotY = c.hotY;
    // Negative sizes are raised to 0 before the conversion to size_t; a height of -1 would
    // otherwise turn into an enormous allocation.
    const int rows = c.maskRows >= 0 ? c.maskRows : std::max<int>(c.height, 0);
    const size_t bytes =
        static_cast<size_t>(std::max(bad.rowBytes(), 0)) * static_cast<size_t>(rows);
    bad.andMask.assign(bytes, 0x00);
    bad.xorMask.assign(bytes, 0xFF);
    EXPECT_EQ(gdi::setCursor(s, &bad), 0u);
    // Checked after each refusal, so a shape that is turned down halfway, with part of its pattern
    // or registers already written, is caught at its own case.
    expectShown(kept, 77, 88);
  }
}

TEST_P(PointerTest, BeforeTheDeviceIsEnabledTheEntriesDoNothing) {
  gdi::Session early(device().build, configFor(device()), gdi::Startup::LoadOnly);
  // Asked for before the count is taken, so that any port access it makes stays out of the
  // comparison.
  early.requestGdiInfo();
  const gdi::PointerShape shape = randomShape(8, 8, 0, 0, 17);
  const uint64_t before = early.machine().interrupts().portAccesses();
  EXPECT_EQ(gdi::setCursor(early, &shape), 0u);
  gdi::moveCursor(early, 10, 10);
  gdi::checkCursor(early);
  EXPECT_EQ(early.machine().interrupts().portAccesses(), before);
}

TEST_P(PointerTest, TheMonitorShowsBlackWhiteInversionAndTheScreenThrough) {
  // Each of the four mask combinations over a screen of several colours.
  gdi::PointerShape shape;
  shape.width = 16;
  shape.height = 4;
  shape.hotX = 0;
  shape.hotY = 0;
  // Two bytes make one row. From the top, the AND and XOR rows give: 1 and 0, the screen through;
  // 0 and 0, black; 1 and 1, inversion; 0 and 1, white.
  shape.andMask = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};
  shape.xorMask = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(gdi::setCursor(s, &shape), 1u);
  // Colours under the pointer, straight into video memory.
  auto vram = s.machine().board().videoMemory();
  const reference::PointerDevice d = dev();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 40; ++x) {
      const size_t row = static_cast<size_t>(y) * static_cast<size_t>(d.stride());
      // Neighbouring bytes differ by 7 across and 3 down, so a pointer shifted by a pixel or a row
      // meets other colours. At x = 5, y = 2 the value is 35 + 6 + 1 = 42, and the high byte,
      // where there is one, is 210.
      const auto v = static_cast<uint8_t>(x * 7 + y * 3 + 1);
      // Two pixels a byte at 4 bits; the high byte too in the 32768-colour form.
      vram[row + static_cast<size_t>(x)] = v;
      if (d.hiColor()) vram[row + 1024 + static_cast<size_t>(x)] = static_cast<uint8_t>(v * 5);
    }
  // The shape covers columns 5 to 20 and rows 2 to 5, all inside the coloured area, with some of
  // it left visible around the pointer.
  gdi::moveCursor(s, 5, 2);
  expectShown(shape, 5, 2);
}

INSTANTIATE_TEST_SUITE_P(Devices, PointerTest, ::testing::ValuesIn(devices::everyDevice()),
                         deviceName);

}  // namespace
}  // namespace orvane::pointertest
