// The pointer, the mouse, the timer and full-screen DOS programs in `orvane render` scripts:
// what each command does to the board, the `at K` form, the repaint after a switch, the
// built-in desktop's ending, and the errors.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/pointer.h"
#include "gdi/screenshot.h"
#include "tests/reference/pointer_reference.h"
#include "tests/tools/render_test_support.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools::render_test {
namespace {

// Runs render scripts that shape the pointer, move it, tick the timer and switch to a DOS screen
// and back, then checks what they left on the board. A script goes through runInSession, which
// leaves the session open, so a test can read its CRTC registers and compare them, and a dumped
// pattern, with what the model in tests/reference computes from the same masks. Tests about
// pictures use renderScript and compare PNG files byte for byte. The parameterized tests run once
// per device in the list near the end; the parse errors need one device only.
struct Device {
  Machine machine;
  // Describes the same device as `machine`, but to the reference model; the two are paired by hand
  // in the list below and must agree.
  reference::PointerDevice pointer;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Device's namespace;
// without it a failure would show the parameter as raw bytes.
void PrintTo(const Device& d, std::ostream* os) {
  *os << d.machine.build << " at " << d.pointer.bitsPerPixel << " bits per pixel";
}

// Filled by position: hot spot, size, AND mask, XOR mask. A change in the order of PointerMasks'
// fields has to be followed here and where the test below writes its masks out.
reference::PointerMasks masksOf(const gdi::PointerShape& s) {
  return {s.hotX, s.hotY, s.width, s.height, s.andMask, s.xorMask};
}

// Takes the arrow from the build's own resources through a separate session, so the expected shape
// does not depend on the session under test.
reference::PointerMasks arrowOf(const Machine& m) {
  gdi::Session s(m.build);
  return masksOf(*gdi::pointerResource(s, gdi::kArrowPointer));
}

// Both ends count: eleven registers in ascending order, the order in which expectedRegisters must
// deliver its bytes for the vectors to match.
std::vector<uint8_t> registersOf(gdi::Session& s) {
  std::vector<uint8_t> r;
  for (int i = 0x45; i <= 0x4F; ++i) r.push_back(s.machine().board().crtcRegister(uint8_t(i)));
  return r;
}

// (x, y) is where the script moved the mouse; the hot spot goes to the model separately. The bytes
// are copied into a vector so they compare directly with registersOf.
std::vector<uint8_t> expectedRegisters(const reference::PointerDevice& d,
                                       const reference::PointerMasks& m, int x, int y) {
  const auto r = reference::pointerRegisters(d, m.hotX, m.hotY, x, y).bytes;
  return {r.begin(), r.end()};
}

class ScriptPointerTest : public ::testing::TestWithParam<Device> {
 protected:
  const Machine& machine() const { return GetParam().machine; }
  const reference::PointerDevice& dev() const { return GetParam().pointer; }
};

TEST_P(ScriptPointerTest, TheArrowWhereTheMouseTookItAndItsPatternDumped) {
  const std::string dump = scratch("pointer.bin");
  // `expect 1` checks the latest driver result, so it has to follow `cursor` directly. The dump is
  // the last line, after the move.
  const auto r =
      runInSession("cursor arrow\nexpect 1\nmove 300 200\ndump pointer " + dump + "\n", machine());
  const reference::PointerMasks arrow = arrowOf(machine());
  const auto pattern = reference::pointerPattern(dev(), arrow);
  EXPECT_EQ(readBytes(dump), std::vector<uint8_t>(pattern.begin(), pattern.end()));
  EXPECT_EQ(registersOf(*r->session), expectedRegisters(dev(), arrow, 300, 200));
}

TEST_P(ScriptPointerTest, AShapeFromTwoMonochromeBitmapsAndNone) {
  // A 10 x 3 shape: black, white, the screen and inverted pixels.
  const std::string script =
      "bitmap a 10 3 mono\n"
      "set a 0 0 1 1 0 0 1 1 0 0 1 1\n"
      "set a 0 1 0 0 0 0 0 0 0 0 0 0\n"
      "set a 0 2 1 1 1 1 1 1 1 1 1 1\n"
      "bitmap x 10 3 mono\n"
      "set x 0 0 0 1 0 1 0 1 0 1 0 1\n"
      "set x 0 1 1 1 1 1 0 0 0 0 0 1\n"
      "set x 0 2 0 0 0 0 0 0 0 0 0 0\n"
      "cursor a x 2 1\n"
      "expect 1\n"
      "move 40 30\n";
  // Each row takes two bytes, leftmost pixel in the top bit, with the last six bits clear. Row 0
  // of `a` is 1100110011, hence CCh C0h; row 0 of `x` is 0101010101, hence 55h 40h. Paired up, an
  // AND,XOR of 0,0 is black, 0,1 white, 1,0 the screen and 1,1 inverted.
  const reference::PointerMasks m{
      2, 1, 10, 3, {0xCC, 0xC0, 0x00, 0x00, 0xFF, 0xC0}, {0x55, 0x40, 0xF0, 0x40, 0x00, 0x00}};
  const std::string dump = scratch("pointer.bin");
  auto r = runInSession(script + "dump pointer " + dump + "\n", machine());
  const auto pattern = reference::pointerPattern(dev(), m);
  EXPECT_EQ(readBytes(dump), std::vector<uint8_t>(pattern.begin(), pattern.end()));
  EXPECT_EQ(registersOf(*r->session), expectedRegisters(dev(), m, 40, 30));

  // The same shape is set again in a new session before `cursor none`, so bit 0 of register 45h
  // has to be cleared, not merely never set.
  r = runInSession(script + "cursor none\nexpect 1\n", machine());
  EXPECT_EQ(r->session->machine().board().crtcRegister(0x45) & 1, 0);
}

TEST_P(ScriptPointerTest, AnInterruptAtTheKthAccessLandsInsideTheNextCommand) {
  const reference::PointerMasks arrow = arrowOf(machine());
  struct Case {
    const char* name;
    const char* script;
    // Where the registers must place the arrow once the whole script has run.
    int x, y;
  };
  const Case cases[] = {
      // Before any shape, a move changes nothing: the arrow comes at the last position.
      {"a move before", "move 300 200\ncursor arrow\n", 0, 1},
      // At SETCURSOR's first access the pointer is busy: the move is placed as it ends.
      {"at its first access", "move 300 200 at 1\ncursor arrow\n", 300, 200},
      // Beyond its accesses: delivered when it ends.
      {"beyond its end", "move 300 200 at 100000\ncursor arrow\n", 300, 200},
      // Two `at` lines wait together for the command after them.
      {"two at once", "move 30 20 at 1\ncheck at 2\ncursor arrow\n", 30, 20},
      // A line that makes no driver call gets the interrupt at its end, as does the script.
      {"before a png", "cursor arrow\nmove 50 60 at 5\npng PNG\n", 50, 60},
      {"at the script's end", "cursor arrow\nmove 70 80 at 5\n", 70, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string script = c.script;
    const size_t png = script.find("PNG");
    // The upper-case PNG in a script stands for a file name known only at run time; the search is
    // case-sensitive, so the `png` command itself is left alone.
    if (png != std::string::npos) script.replace(png, 3, scratch("at.png"));
    const auto r = runInSession(script, machine());
    EXPECT_EQ(registersOf(*r->session), expectedRegisters(dev(), arrow, c.x, c.y));
    // An `at` interrupt that was never delivered would still be counted here, even if the position
    // happened to be right.
    EXPECT_EQ(r->session->machine().interrupts().scheduledCount(), 0u);
  }
}

TEST_P(ScriptPointerTest, TicksAfterASwitchTurnTheCursorOnAndRepaintsReplayTheDrawing) {
  const std::string before = scratch("before.png"), away = scratch("away.png");
  // Covers what a repaint has to replay: a fill, a copy from the screen into a bitmap and back,
  // and a save and restore. Where restore returns 0, the script paints over the blackened square
  // itself.
  const std::string drawing =
      "brush teal solid 0 128 128\n"
      "blt screen 10 10 none 0 0 200 100 PATCOPY teal\n"
      "bitmap b 16 16 color\n"
      "blt b 0 0 screen 20 20 16 16 SRCCOPY\n"
      "blt screen 300 300 b 0 0 16 16 NOTSRCCOPY\n"
      "save 100 100 150 150\n"
      "if result 0\n"
      "end\n"
      "blt screen 100 100 none 0 0 50 50 BLACKNESS\n"
      "restore 100 100 150 150\n"
      "if result 0\n"
      "  blt screen 100 100 none 0 0 50 50 PATCOPY teal\n"
      "end\n"
      "cursor arrow\n"
      "move 60 40\n";
  RenderRun once = renderScript(drawing + "png " + before + "\nswitch out\npng " + away +
                                    "\nblt screen 0 0 none 0 0 50 50 WHITENESS\nswitch in\n"
                                    "check\ncheck\ncheck\ncheck\ncheck\n",
                                machine());
  ASSERT_EQ(once.status, 0) << once.err;
  // While away the monitor shows the DOS program's text screen, and drawing is refused.
  EXPECT_EQ(gdi::readPng(away).width, 640);
  EXPECT_NE(once.err.find(":19: BITBLT refused the call (returned 0); rendering goes on"),
            std::string::npos)
      << once.err;
  EXPECT_NE(once.out.find(", 1 refused"), std::string::npos) << once.out;
  // Back: USER's repaint drew it all again, the pointer is where it was.
  EXPECT_EQ(readBytes(once.png), readBytes(before));

  // Held back, the repaint waits for `repaint on`.
  RenderRun held = renderScript(drawing + "png " + before + "\nrepaint off\nswitch out\n" +
                                    "switch in\npng " + away + "\nrepaint on\n",
                                machine());
  ASSERT_EQ(held.status, 0) << held.err;
  // This picture is taken after `switch in` but before `repaint on`. Were it equal to the first,
  // the repaint would not have been held back and the next check would prove nothing.
  EXPECT_NE(readBytes(away), readBytes(before));
  EXPECT_EQ(readBytes(held.png), readBytes(before));
}

TEST_P(ScriptPointerTest, TheDesktopEndsWithTheArrowOnATitleBarAfterASwitch) {
  const std::string scene(builtInScene());
  const reference::PointerMasks arrow = arrowOf(machine());
  const auto pattern = reference::pointerPattern(dev(), arrow);
  // The whole scene drawn with the pointer already up leaves its pattern and registers alone.
  for (const std::string& script : {scene, "cursor arrow\nmove 500 400\n" + scene}) {
    const std::string dump = scratch("pointer.bin");
    const auto r = runInSession(script + "dump pointer " + dump + "\n", machine());
    EXPECT_EQ(r->report.str(), "");
    EXPECT_EQ(readBytes(dump), std::vector<uint8_t>(pattern.begin(), pattern.end()));
    // The position comes from the scene's own last move, so the second script's earlier move to
    // 500, 400 must leave no trace.
    EXPECT_EQ(registersOf(*r->session), expectedRegisters(dev(), arrow, 120, 28));
    EXPECT_FALSE(r->session->switchedOut());
  }
  // The same PNG before the switch as after it.
  const size_t out = scene.rfind("switch out");
  // Without a match, substr below would throw instead of failing with a clear message.
  ASSERT_NE(out, std::string::npos);
  const std::string before = scratch("before.png");
  // Splits the scene at its last switch and takes a picture just before it, so whatever follows
  // has to bring the screen back to exactly that state.
  RenderRun r =
      renderScript(scene.substr(0, out) + "png " + before + "\n" + scene.substr(out), machine());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readBytes(r.png), readBytes(before));
}

INSTANTIATE_TEST_SUITE_P(Devices, ScriptPointerTest,
                         ::testing::Values(Device{{"drv1024", 256}, {1024, 768, 8, true}},
                                           Device{{"drv800", 16}, {800, 600, 4, true}},
                                           Device{{"drv32k", 256}, {640, 480, 16, true}}),
                         [](const ::testing::TestParamInfo<Device>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, and they must be unique; build plus depth meets both.
                           return std::string(info.param.machine.build) + "_bpp" +
                                  std::to_string(info.param.pointer.bitsPerPixel);
                         });

TEST(ScriptPointerErrorsTest, EachNamesItsLineAndWhatWasExpected) {
  struct Case {
    const char* script;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"cursor 123", 1,
       "cursor: expected none, arrow, a pointer of this build (32512, 32513, 32514, 32515, "
       "32516, 32640, 32641, 32642, 32643, 32644, 32645) or AND XOR HX HY, not '123'"},
      {"cursor", 1, "cursor: expected none, arrow, a pointer of this build"},
      {"bitmap a 8 8 mono\nbitmap b 8 9 mono\ncursor a b 0 0", 3,
       "cursor: expected XOR, a bitmap of the AND bitmap's size (8 x 8), not 'b'"},
      {"bitmap a 8 8 color\nbitmap b 8 8 mono\ncursor a b 0 0", 3,
       "cursor: expected AND, a monochrome bitmap, not 'a'"},
      {"bitmap a 8 8 mono\ncursor a c 0 0", 2,
       "cursor: expected XOR, a bitmap made above with 'bitmap', not 'c'"},
      {"move 1", 1, "move: expected Y before the end of the line (move X Y [at K])"},
      {"move 1 2 at", 1, "move: expected K, a port access before the end of the line"},
      {"move 1 2 at 0", 1, "move: expected K, a port access, a number from 1 to 2147483647"},
      {"move 1 2 by 3", 1, "move: expected 'at' K, or the end of the line, not 'by'"},
      {"check at -1", 1, "check: expected K, a port access, a number from 1 to 2147483647"},
      {"switch in", 1, "switch: expected out: the screen has not been switched out above"},
      {"switch out\nswitch out", 2, "switch: expected in: the screen is switched out already"},
      {"switch sideways", 1, "switch: expected out or in, not 'sideways'"},
      {"repaint maybe", 1, "repaint: expected off or on, not 'maybe'"},
      {"dump pointer", 1, "dump: expected FILE before the end of the line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const RenderRun r = renderScript(c.script);
    EXPECT_EQ(r.status, 2);
    const std::string where = scratch("script.orv") + ":" + std::to_string(c.line) + ": ";
    // Searching backwards from position 0 is a test for a prefix, so a case may give just the
    // start of a long message.
    EXPECT_EQ(r.err.rfind(where + c.message, 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace orvane::tools::render_test
