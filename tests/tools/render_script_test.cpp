// orvane render: the script language, its errors, and the commands that work without
// drawing on the screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "gdi/screenshot.h"
#include "gdi/session.h"
#include "platform/api/protection_fault.h"
#include "platform/board/protocol_checker.h"
#include "tests/reference/blt_reference.h"
#include "tests/reference/color_reference.h"
#include "tests/tools/render_test_support.h"
#include "tools/orvane/render/parse_context.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools::render_test {
namespace {

// One script that must fail to parse, with the single message expected for it. The message is kept
// without its file and line, which the loop below adds.
struct ParseErrorCase {
  const char* script;
  int line;
  const char* message;  // what follows "FILE:LINE: "
  // Needed just where the outcome depends on the device. Left out, the script runs on the default
  // machine, whose colour pixels go up to 255.
  Machine machine = {};
};

TEST(ScriptParseTest, ErrorsNameTheLineAndWhatWasExpectedAndNothingIsDrawn) {
  // Colour pixels here stop at 15 and there is no palette, so lines that the default machine
  // accepts become errors on this one.
  const Machine sixteen{"drv800", 16};
  const ParseErrorCase cases[] = {
      {"bitmap b 8 8 mono\nblit screen 0 0\n", 2, "expected a command, not 'blit'"},
      {"\n# a comment\n   bitmap b 8   # the end\n", 3,
       "bitmap: expected H, pixels before the end of the line (bitmap NAME W H mono|color)"},
      {"bitmap b 8 0x1G mono", 1,
       "bitmap: expected H, pixels, a number from 1 to 2048, not '0x1G'"},
      // A blank or CR at the end of a line makes no word of its own.
      {"bitmap \r\n", 1,
       "bitmap: expected NAME before the end of the line (bitmap NAME W H mono|color)"},
      {"bitmap b 2049 1 mono", 1,
       "bitmap: expected W, pixels, a number from 1 to 2048, not '2049'"},
      {"bitmap b 1 1 grey", 1, "bitmap: expected mono or color, not 'grey'"},
      {"bitmap screen 1 1 mono", 1,
       "bitmap: expected NAME, a name (a letter, then letters, "
       "digits, _ - or .; not 'screen' or 'none'), not 'screen'"},
      {"set b 0 0 1", 1, "set: expected NAME, a bitmap made above with 'bitmap', not 'b'"},
      {"bitmap b 4 1 mono\nset b 0 0 1 0 2", 2,
       "set: expected a monochrome pixel value of this device, a number from 0 to 1, not '2'"},
      {"bitmap b 4 1 mono\nset b 2 0 1 1 1", 2,
       "set: expected the end of the line: the row of the bitmap ends before this value, not '1'"},
      {"bitmap b 4 2 mono\nset b 0 2 1", 2,
       "set: expected Y, a row of the bitmap, a number from 0 to 1, not '2'"},
      {"bitmap b 4 1 color\nset b 0 0 255 256", 2,
       "set: expected a pixel value of this device, a number from 0 to 255, not '256'"},
      {"bitmap b 4 1 color\nset b 0 0 15 16", 2,
       "set: expected a pixel value of this device, a number from 0 to 15, not '16'", sixteen},
      {"blt screen 0 0 icon 0 0 8 8 SRCCOPY", 1,
       "blt: expected SRC, 'screen', 'none' or a bitmap made above with 'bitmap', not 'icon'"},
      {"blt none 0 0 none 0 0 8 8 PATCOPY", 1,
       "blt: expected DEST, 'screen' or a bitmap made above with 'bitmap', not 'none'"},
      {"blt screen 0 0 none 0 0 40000 8 PATCOPY", 1,
       "blt: expected W, a number from -32768 to 32767, not '40000'"},
      {"blt screen 0 0 none 0 0 8 8 SRCCOPYY", 1,
       "blt: expected ROP: a 32-bit code (0x00CC0020), a name (SRCCOPY, PATCOPY, ...) or a "
       "reverse-Polish form (DPSoon), not 'SRCCOPYY'"},
      {"blt screen 0 0 none 0 0 8 8 PATCOPY grey", 1,
       "blt: expected BRUSH, a brush made above with 'brush' or 'none', not 'grey'"},
      {"brush grey solid 1 2 3\nblt screen 0 0 none 0 0 8 8 PATCOPY grey grey", 2,
       "blt: expected the end of the line, not 'grey'"},
      {"pen p wavy 1 2 3", 1,
       "pen: expected STYLE (solid, dash, dot, dashdot, dashdotdot, null or insideframe, or a "
       "number up to 65535), not 'wavy'"},
      {"brush b solid 1 2 256", 1,
       "brush: expected R G B (blue), a number from 0 to 255, not '256'"},
      {"brush b dotted", 1, "brush: expected solid, hollow, hatch or pattern, not 'dotted'"},
      {"brush b hatch cross 1 2 3 4 5", 1,
       "brush: expected BR BG BB (blue) before the end of the line (brush NAME solid R G B | "
       "hollow | hatch STYLE R G B BR BG BB | pattern BITMAP)"},
      {"brush b pattern nothing", 1,
       "brush: expected BITMAP, a bitmap made above with 'bitmap', not 'nothing'"},
      {"rop2 17", 1,
       "rop2: expected N, 1-16, or a binary raster operation's name (copypen, R2_XORPEN, ...), "
       "not '17'"},
      {"bkmode sometimes", 1, "bkmode: expected opaque or transparent, not 'sometimes'"},
      {"origin 1", 1, "origin: expected Y before the end of the line (origin X Y)"},
      {"textcolor -1 0 0", 1, "textcolor: expected R G B (red), a number from 0 to 255, not '-1'"},
      {"palette 250 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21", 1,
       "palette: expected the end of the line: the palette ends at index 255, not '19'"},
      {"palette 10 1 2 3", 1,
       "palette: expected a palette device (256 colours); this one has 16 colours", sixteen},
      {"palette 10 1 2 3",
       1,
       "palette: expected a palette device (256 colours); this one has 32768 colours",
       {"drv32k", 256}},
      {"save 0 0 10", 1, "save: expected B before the end of the line (save L T R B)"},
      {"discard now", 1, "discard: expected the end of the line, not 'now'"},
      {"dump screen", 1,
       "dump: expected FILE before the end of the line (dump screen|pointer|dac|NAME|DIB FILE)"},
      {"dump none x", 1,
       "dump: expected screen or NAME, 'screen' or a bitmap made above with "
       "'bitmap', not 'none'"},
      {"expect", 1, "expect: expected RESULT before the end of the line (expect RESULT)"},
      {"expect yes", 1, "expect: expected RESULT, a number from -1 to 4294967295, not 'yes'"},
      {"if depth 8\nbitmap b 1 1 mono\n", 1,
       "if: expected 'end' for this 'if' before the end of the script"},
      {"if result 1\nelse\nelse\nend\n", 3, "else: expected 'end'; this 'if' has had its 'else'"},
      {"else\n", 1, "else: expected an 'if' before it"},
      {"end\n", 1, "end: expected an 'if' before it"},
      {"if colour 8\nend\n", 1,
       "if: expected a condition (depth N, screen W H, build NAME or result N), not 'colour'"},
      {"if build drv2048\nend\n", 1,
       "if: expected NAME, a build (drv1024, drv1024l, drv800, drv640 or drv32k), not 'drv2048'"},
      {"if depth 8 please\nend\n", 1, "if: expected the end of the line, not 'please'"},
      // Lines for another device are checked for their commands and their nesting only.
      {"if depth 4\n  if result 1\n  blit\n  end\nend\n", 3, "expected a command, not 'blit'"},
      {"if depth 4\n  if result 1\nend\n", 1,
       "if: expected 'end' for this 'if' before the end of the script"},
  };
  for (const ParseErrorCase& c : cases) {
    // The error is on the last line that counts, so nothing can have been drawn before it.
    const RenderRun run = renderScript(c.script, c.machine);
    // Status 2 means the script was refused before it ran; a failure while it runs gives 1.
    EXPECT_EQ(run.status, 2) << c.script;
    // The whole error output is compared, so a second message after the first would fail the case
    // too.
    EXPECT_EQ(run.err,
              scratch("script.orv") + ":" + std::to_string(c.line) + ": " + c.message + "\n")
        << c.script;
    EXPECT_EQ(run.out, "") << c.script;
    EXPECT_FALSE(std::filesystem::exists(run.png)) << c.script;
  }
}

TEST(ScriptParseTest, LinesForAnotherDeviceAreNotCheckedFurther) {
  // 300 is no pixel value at 8 bits, and 'nothing' no bitmap: neither line is for this device.
  const RenderRun run = renderScript(
      "if depth 4\n  set nothing 0 0 300\nelse\n  bitmap b 1 1 color\nend\nif build drv32k\n"
      "  palette 0 1 2 3\nend\n");
  // Success shows that both bad lines were passed over. The default machine has 8 bits, so the
  // 'else' branch is the one that counts, and 'palette' stands under a build that is not running
  // and has no palette.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST(ScriptParseTest, BlanksAndCarriageReturnsAtTheEndOfALineEndIt) {
  // Each script ends by expecting 1 from a brush, so a clean exit also shows that its lines ran
  // and were not merely accepted. The last script has a line of nothing but blanks and a CR, and
  // ends in a CR with no newline.
  for (const char* script :
       {"brush b solid 1 2 3 \nexpect 1\t\n", "brush b solid 1 2 3\r\nexpect 1\r\n",
        "bitmap b 2 1 mono \r\nset b 0 0 1 0 \r\n  \r\nbrush c solid 0 0 0 \r\nexpect 1 \r"}) {
    const RenderRun run = renderScript(script);
    EXPECT_EQ(run.status, 0) << script << run.err;
    EXPECT_EQ(run.err, "") << script;
  }
}

// Fonts and BMP files are read as scripts are: a folder or anything longer than such a file
// can be is the script's error, with its line.
TEST(ScriptParseTest, FontAndBmpFilesAreReadWithABound) {
  const std::string folder = ::testing::TempDir();
  const std::string big = scratch("big.bin");
  // resize_file needs a file that exists, so this creates an empty one; the temporary stream
  // closes it at the end of the statement. The new size is 16777217, one byte over the limit named
  // in the messages.
  std::ofstream(big).flush();
  std::filesystem::resize_file(big, (16u << 20) + 1);  // sparse: nothing written
  struct Case {
    std::string line, message;
  };
  const Case cases[] = {
      {"font f " + folder, "font: '" + folder + "' is a folder, not a file"},
      {"font f " + big, "font: '" + big + "' is longer than 16777216 bytes"},
      {"dib d " + folder, "'" + folder + "' is a folder, not a file"},
      {"dib d " + big, "'" + big + "' is longer than 16777216 bytes"},
  };
  for (const Case& c : cases) {
    const RenderRun run = renderScript("\n" + c.line + "\n");
    EXPECT_EQ(run.status, 2) << c.line;
    EXPECT_EQ(run.err, scratch("script.orv") + ":2: " + c.message + "\n");
  }
  std::filesystem::remove(big);
}

// Bytes a script supplies reach messages as \xNN when a terminal would act on them or a
// NUL would cut the message; well-formed UTF-8 text stays as it is.
TEST(ScriptParseTest, UnprintableBytesInMessagesAreShownAsHex) {
  using namespace std::string_literals;
  // The line is a std::string because one case holds a NUL, at which a C string would end.
  struct Case {
    std::string line, message;
  };
  // The s suffix keeps the text after the NUL. The split literal stops the digit 2 from being read
  // as part of the escape \x9b. The bytes C2 9B are well-formed UTF-8 but encode a control
  // character, so they are escaped, while the letter C3 A9 in the last case passes through and the
  // stray FF before it does not.
  const Case cases[] = {
      {"blit\x1b]0;owned\x07", "expected a command, not 'blit\\x1B]0;owned\\x07'"},
      {"blit\0after"s, "expected a command, not 'blit\\x00after'"},
      {"bitmap b\xc2\x9b"
       "2J 1 1 mono",
       "bitmap: expected NAME, a name (a letter, then letters, digits, _ - or .; not 'screen' "
       "or 'none'), not 'b\\xC2\\x9B2J'"},
      {"blit\xff\xc3\xa9", "expected a command, not 'blit\\xFF\xc3\xa9'"},
  };
  for (const Case& c : cases) {
    const RenderRun run = renderScript(c.line + "\n");
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, scratch("script.orv") + ":1: " + c.message + "\n");
  }
  // And while running: a file name in a failure.
  const RenderRun run = renderScript("dump screen /nonexistent/\x1b[2J\n");
  // Status 1, not 2: the line is well formed, and the failure comes when the dump tries to write
  // its file.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, scratch("script.orv") + ":1: dump: cannot write /nonexistent/\\x1B[2J\n");
}

// Ends in a newline so that several dumps can be joined straight onto a script.
std::string dumpLine(const std::string& what, const std::string& file) {
  return "dump " + what + " " + file + "\n";
}

// Depths to run on: 4 and 8 bits per pixel, and drv32k's 16.
struct Depth {
  Machine machine;
  // Bits of a whole pixel, all planes together. It can't be worked out from the machine's firmware
  // colours: drv32k is given 256 there and has 16 bits.
  int bpp;
};
// GoogleTest finds this by argument-dependent lookup and uses it to name the parameter in failure
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const Depth& d, std::ostream* os) {
  *os << d.machine.build << " at " << d.bpp << " bits per pixel";
}
class ScriptBitmapTest : public ::testing::TestWithParam<Depth> {};

// Sets part of a mono and a colour bitmap, dumps both and compares whole files, so pixels that
// were never set must come out as 0 and the dump must add no row padding.
TEST_P(ScriptBitmapTest, SetPixelsAreDumpedAsTheyWereSetAndLieWhereTheDriverReadsThem) {
  const Depth d = GetParam();
  // The largest pixel value: 15 at 4 bits and 255 at 8. At 16 bits a pixel uses 15 of them, hence
  // 7FFFh.
  const uint32_t top = d.bpp == 16 ? 0x7FFF : (1u << d.bpp) - 1;
  // Values chosen per depth: the top value, and ones with distinct high and low parts.
  const std::vector<uint32_t> colour = {top, 1, d.bpp == 16 ? 0x7C1F : top - 1, 0, 5};
  // Thirteen values fill a row of the 13-pixel bitmap exactly and run past its first byte, which
  // holds eight pixels.
  const std::vector<uint32_t> mono = {1, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 1};
  // Puts a blank before every value, the first included, so the result can follow the coordinates
  // of a 'set' line directly.
  auto list = [](const std::vector<uint32_t>& v) {
    std::string s;
    for (uint32_t x : v) s += " " + std::to_string(x);
    return s;
  };
  const std::string monoFile = scratch("mono.raw"), colourFile = scratch("colour.raw");
  // The colour values start at column 2 of a 7-pixel row, so the five of them end exactly at its
  // last column.
  const std::string script = "bitmap m 13 3 mono\nset m 0 1" + list(mono) +
                             "\nbitmap c 7 2 color\nset c 2 1" + list(colour) + "\n" +
                             dumpLine("m", monoFile) + dumpLine("c", colourFile);
  const RenderRun run = renderScript(script, d.machine);
  ASSERT_EQ(run.status, 0) << run.err;

  // The dumps: every pixel of every row, a byte a pixel (two at 16 bits).
  std::vector<uint8_t> wantMono(13 * 3, 0);
  // Row 1 starts at byte 13, since the dump gives each mono pixel a byte of its own; rows 0 and 2
  // stay 0.
  for (size_t i = 0; i < mono.size(); ++i) wantMono[13 + i] = static_cast<uint8_t>(mono[i]);
  EXPECT_EQ(readBytes(monoFile), wantMono);
  const int unit = d.bpp == 16 ? 2 : 1;
  std::vector<uint8_t> wantColour(static_cast<size_t>(7 * 2 * unit), 0);
  for (size_t i = 0; i < colour.size(); ++i) {
    // Row 1, column 2 + i. The first value is pixel 9, which is byte 9 at 4 and 8 bits and byte 18
    // at 16.
    const size_t at = (7 + 2 + i) * unit;
    wantColour[at] = static_cast<uint8_t>(colour[i]);
    // The low byte comes first: 7C1Fh is dumped as 1Fh, 7Ch.
    if (unit == 2) wantColour[at + 1] = static_cast<uint8_t>(colour[i] >> 8);
  }
  EXPECT_EQ(readBytes(colourFile), wantColour);
}

// Parses and runs the script on a session of its own rather than through renderScript, so that the
// bitmaps can be read back from the machine's memory while the renderer still holds them.
TEST_P(ScriptBitmapTest, BitmapBitsAreLaidOutAsGdiLaysThemOut) {
  const Depth d = GetParam();
  // The lambda is called on the spot to build the configuration. Without the 256-colour wish the
  // board comes up with 16 colours, which is how drv800 gets its 4 bits here.
  gdi::Session s(d.machine.build, [&] {
    system::MachineConfig c;
    c.board.want256Colors = d.machine.firmware == 256;
    return c;
  }());
  // Parsed against the live session's device, because pixel ranges depend on it. The bitmaps are
  // read back below by slot, in the order the script makes them: m is 0, c is 1 and big is 2.
  const render::Program program = render::parseScript(
      "bitmap m 20 2 mono\nset m 17 1 1 0 1\nbitmap c 3 2 color\nset c 1 1 3 2\n"
      // 2000 x 80 pixels take more than one segment at every depth.
      "bitmap big 2000 80 color\nset big 1997 79 1 2 3\nset big 0 0 4\n",
      "t.orv", render::deviceOf(s));
  std::ostringstream report;
  render::Renderer r(s, program, report);
  r.run();
  // Gathers a driver bitmap into one contiguous copy, scan by scan, so that the checks can ask for
  // pixel (x, y) without caring how the bits are spread over segments.
  auto plain = [&](int slot) {
    const driver::BITMAP& bm = r.bitmap(slot).bm;
    // At 16 bits the pixel is described as two planes of 8 bits, so bmBitsPixel alone would give
    // half the depth.
    const int bpp = bm.bmPlanes == 2 ? 16 : bm.bmBitsPixel;
    reference::PlainBitmap p(bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bpp);
    const int scan = p.scanBytes();
    for (int y = 0; y < bm.bmHeight; ++y) {
      // Huge bitmaps: scan y in segment y / bmScanSegment, never straddling its end.
      api::FarPtr at = api::FarPtr::fromRaw(bm.bmBits);
      int row = y;
      // Zero means that the bits lie in one segment, and the scan is then found by its offset from
      // bmBits alone.
      if (bm.bmSegmentIndex) {
        // Steps the selector on by whole segments and restarts the offset at 0. At 8 bits a
        // segment holds 32 scans of 2000 bytes, so row 79 is in segment 2, selector + 16, as its
        // row 15 at offset 30000.
        at = api::FarPtr(
            static_cast<uint16_t>(at.selector() + (y / bm.bmScanSegment) * bm.bmSegmentIndex), 0);
        row = y % bm.bmScanSegment;
      }
      // One span per scan is enough because a scan lies within a single segment.
      const uint8_t* bits = s.machine().memory().span(at + row * scan, static_cast<uint32_t>(scan));
      std::copy(bits, bits + scan, p.scan(y));
    }
    return p;
  };
  const driver::BITMAP& m = r.bitmap(0).bm;
  // Twenty pixels need 3 bytes, which rounds up to 4.
  EXPECT_EQ(m.bmWidthBytes, 4);  // rows padded to words
  EXPECT_EQ(m.bmPlanes * m.bmBitsPixel, 1);
  const reference::PlainBitmap pm = plain(0);
  EXPECT_EQ(pm.get(17, 1), 1);
  EXPECT_EQ(pm.get(18, 1), 0);
  EXPECT_EQ(pm.get(19, 1), 1);
  // The 4 skips row 0. The leftmost pixel is the high bit of its byte, so pixel 17 is 40h and
  // pixel 19 is 10h.
  EXPECT_EQ(pm.bytes[4 + 2], 0x50);  // pixels 17 and 19: bits 6 and 4 of byte 2

  const driver::BITMAP& c = r.bitmap(1).bm;
  EXPECT_EQ(c.bmPlanes * c.bmBitsPixel, d.bpp);
  EXPECT_EQ(c.bmWidthBytes, d.bpp == 4 ? 2 : 4);  // one plane's bytes, padded to a word
  const reference::PlainBitmap pc = plain(1);
  EXPECT_EQ(pc.get(1, 1), 3);
  EXPECT_EQ(pc.get(2, 1), 2);
  // Column 0 lies left of where 'set' began, so it keeps the 0 the bitmap was made with.
  EXPECT_EQ(pc.get(0, 1), 0);

  const driver::BITMAP& big = r.bitmap(2).bm;
  const int scan = (d.bpp == 16 ? 2 : 1) * 2000 * (d.bpp == 4 ? 4 : 8) / 8;  // 1000, 2000, 4000
  // Selectors of neighbouring segments differ by 8, because the low three bits of a selector hold
  // its table and privilege level, not its index.
  EXPECT_EQ(big.bmSegmentIndex, 8);
  // Whole scans only: 65, 32 or 16 per segment at 4, 8 and 16 bits. The bytes left at the end,
  // 536, 1536 and 1536, are the fill.
  EXPECT_EQ(big.bmScanSegment, 65536 / scan);
  EXPECT_EQ(big.bmFillBytes, 65536 % scan);
  const reference::PlainBitmap pb = plain(2);
  // The last three pixels of the last scan lie in the last segment, so a wrong segment step or
  // scan count would read them from the wrong place.
  EXPECT_EQ(pb.get(1997, 79), 1);
  EXPECT_EQ(pb.get(1998, 79), 2);
  EXPECT_EQ(pb.get(1999, 79), 3);
  EXPECT_EQ(pb.get(0, 0), 4);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScriptBitmapTest,
                         ::testing::Values(Depth{{"drv800", 16}, 4}, Depth{{"drv1024", 256}, 8},
                                           Depth{{"drv32k", 256}, 16}),
                         [](const ::testing::TestParamInfo<Depth>& info) {
                           // GoogleTest wants these names unique and made of letters, digits and
                           // underscores, so a build name with a hyphen or dot would have to be
                           // changed here first.
                           return std::string(info.param.machine.build) + "_bpp" +
                                  std::to_string(info.param.bpp);
                         });

// A session at 16 colours and the objects a script leaves in it.
std::unique_ptr<SessionRun> runOnSixteenColours(const std::string& script) {
  // The result must outlive any far pointer or memory span taken from it, since the objects lie in
  // the session's memory. Callers therefore hold it in a local variable.
  return runInSession(script, {"drv800", 16});
}

TEST(ScriptObjectsTest, TheDrawingModeAsTheDriverGetsIt) {
  struct Case {
    const char* rop2;
    int16_t value;
  };
  // The operation may be a decimal or hex number, or a name in any mix of case, with or without
  // its R2_ prefix.
  for (const Case& c : {Case{"1", 1}, Case{"R2_BLACK", 1}, Case{"copypen", 13},
                        Case{"r2_White", 16}, Case{"0x7", 7}, Case{"NOTXORPEN", 10}}) {
    auto ran = runOnSixteenColours(std::string("rop2 ") + c.rop2 + "\n");
    // The renderer hands out a far pointer into the machine's memory, and load copies the record
    // out from there.
    const api::FarPtr record = ran->renderer->drawMode();
    EXPECT_EQ(ran->session->machine().memory().load<driver::DRAWMODE>(record).Rop2, c.value)
        << c.rop2;
  }
  auto ran = runOnSixteenColours("bkmode transparent\nbkcolor 255 0 0\ntextcolor 200 200 0\n");
  const driver::DRAWMODE dm =
      ran->session->machine().memory().load<driver::DRAWMODE>(ran->renderer->drawMode());
  EXPECT_EQ(dm.bkMode, gdi::kTransparent);
  // Logical colours keep red in the low byte, so pure red is 0000FFh, and 200, 200, 0 gives
  // 00C8C8h below.
  EXPECT_EQ(dm.LbkColor, 0x0000FFu);
  EXPECT_EQ(dm.LTextColor, 0x00C8C8u);
  // The physical colours: the nearest reserved colour's index (light flag in bit 4 at 16
  // colours), then the monochrome bit.
  for (const auto& [physical, rgb] : {std::pair{dm.bkColor, std::array{255, 0, 0}},
                                      std::pair{dm.TextColor, std::array{200, 200, 0}}}) {
    const reference::Physical want = reference::physicalOf(4, rgb[0], rgb[1], rgb[2]);
    EXPECT_EQ(physical & 0xFF, want.index);
    EXPECT_EQ((physical >> 8) & 1, want.mono);
  }
  // Defaults as GDI starts a device context: R2_COPYPEN, opaque, white on black text.
  auto fresh = runOnSixteenColours("");
  const driver::DRAWMODE d0 =
      fresh->session->machine().memory().load<driver::DRAWMODE>(fresh->renderer->drawMode());
  EXPECT_EQ(d0.Rop2, 13);
  EXPECT_EQ(d0.bkMode, gdi::kOpaque);
  EXPECT_EQ(d0.LbkColor, 0xFFFFFFu);
  EXPECT_EQ(d0.LTextColor, 0u);
}

TEST(ScriptObjectsTest, PensAsTheDriverRealizesThem) {
  // The second 'pen b' takes over the slot of the first, so slot 1 holds the white pen. Its style
  // is given by number, 2, and is still realized as solid, 0.
  auto ran = runOnSixteenColours("pen a null 0 255 0\npen b dash 128 0 0\npen b 2 255 255 255\n");
  api::MemoryAccess& mem = ran->session->machine().memory();
  // A realized pen starts with three bytes: the style, the physical colour index and the
  // monochrome colour.
  const uint8_t* a = mem.span(ran->renderer->pen(0), 3);
  const uint8_t* b = mem.span(ran->renderer->pen(1), 3);
  const reference::Physical green = reference::physicalOf(4, 0, 255, 0);
  const reference::Physical white = reference::physicalOf(4, 255, 255, 255);
  EXPECT_EQ(a[0], 5);  // the null pen; every other style is drawn solid
  EXPECT_EQ(a[1], green.index);
  // The monochrome bit is widened to a whole byte, all ones or all zeros.
  EXPECT_EQ(a[2], green.mono ? 0xFF : 0x00);
  EXPECT_EQ(b[0], 0);  // made again: the last line's pen
  EXPECT_EQ(b[1], white.index);
  EXPECT_EQ(b[2], 0xFF);
}

TEST(ScriptPaletteTest, EntriesGoToTheDacAndShowInThePng) {
  // After ENABLE the screen holds index 0 everywhere; entry 0 then decides what it shows.
  const std::string file = scratch("screen.raw");
  // Six numbers load two entries, 0 and 1. No pixel holds index 1, so its red must not show
  // anywhere.
  const RenderRun run = renderScript("palette 0 130 66 3 250 0 0\n" + dumpLine("screen", file));
  ASSERT_EQ(run.status, 0) << run.err;
  // The dump gives pixel indexes, not colours, so it stays all 0 although entry 0 now has a new
  // colour.
  EXPECT_EQ(readBytes(file), std::vector<uint8_t>(1024 * 768, 0));
  const board::Frame f = gdi::readPng(run.png);
  ASSERT_EQ(f.width, 1024);
  ASSERT_EQ(f.height, 768);
  // Components keep their top six bits in the DAC; the monitor shows 6 bits as c * 255 / 63.
  auto shown = [](int c) { return static_cast<uint8_t>(((c >> 2) * 255 + 31) / 63); };
  // The low two bits are lost on the way: 130 comes back as 130, 66 as 65 and 3 as 0.
  EXPECT_EQ(f.at(0, 0), (board::Rgb{shown(130), shown(66), shown(3)}));
  EXPECT_EQ(f.at(1023, 767), (board::Rgb{shown(130), shown(66), shown(3)}));
}

TEST(ScriptResultTest, ExpectFailsTheRenderWithItsLineAndThePngIsStillWritten) {
  const RenderRun ok = renderScript("brush b solid 1 2 3\nexpect 1\n");
  EXPECT_EQ(ok.status, 0) << ok.err;

  const RenderRun bad = renderScript("brush b solid 1 2 3\n\nexpect 0x0\npalette 0 255 0 0\n");
  EXPECT_EQ(bad.status, 1);
  // The expected value is printed in decimal although the script wrote it as 0x0.
  EXPECT_EQ(bad.err, scratch("script.orv") + ":3: expect: the last call returned 1, not 0\n");
  // The render stops at the failure: the palette line never ran, entry 0 is still black.
  ASSERT_TRUE(std::filesystem::exists(bad.png));
  EXPECT_EQ(gdi::readPng(bad.png).at(5, 5), (board::Rgb{0, 0, 0}));
  // Two calls to enable the driver and three for the brush; 'expect' itself calls nothing, and the
  // palette line was not reached.
  EXPECT_EQ(summaryOf(bad.out), "drv1024 1024x768 256 colours strict, 5 calls, 0 refused, 0 simulated");

  const RenderRun none = renderScript("# nothing yet\nexpect 1\n");
  // The enabling calls made before the script don't count as a result, so 'expect' has nothing to
  // compare. That shows up only while running, hence status 1.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, scratch("script.orv") + ":2: expect: no call has returned a result yet\n");
}

TEST(ScriptResultTest, ConditionsOnTheDeviceAndOnTheLastResult) {
  const std::string file = scratch("x.raw");
  // Later matching blocks overwrite the pixel set by earlier ones. drv800 at 256 colours sets 200
  // and then 7; drv32k fails the depth test, sets 9 and then 7C00h, a value too big for the other
  // devices, where the line is skipped. The brush returns 1, so neither the inner 'if result 0'
  // nor the last 'else' changes the pixel.
  const std::string script =
      "if depth 8\n  bitmap x 1 1 color\n  set x 0 0 200\nelse\n  bitmap x 1 1 color\n"
      "  set x 0 0 9\nend\n"
      "if screen 800 600\n  set x 0 0 7\nend\n"
      "if build drv32k\n  set x 0 0 0x7C00\nend\n"
      "brush b solid 1 2 3\n"
      "if result 1\n  if result 0\n    set x 0 0 1\n  end\nelse\n  set x 0 0 2\nend\n" +
      dumpLine("x", file);
  struct Case {
    Machine machine;
    std::vector<uint8_t> dumped;
  };
  for (const Case& c : {Case{{"drv1024", 256}, {200}}, Case{{"drv1024", 16}, {9}},
                        Case{{"drv800", 256}, {7}}, Case{{"drv32k", 256}, {0x00, 0x7C}}}) {
    const RenderRun run = renderScript(script, c.machine);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readBytes(file), c.dumped) << c.machine.build << " " << c.machine.firmware;
  }
  // The reverse case: 'result 0' is false after a brush that returned 1, so the 'else' branch runs
  // and pixel 1 is set instead of pixel 0.
  const RenderRun run = renderScript(
      "bitmap x 2 1 mono\nbrush b solid 1 2 3\nif result 0\n"
      "  set x 0 0 1\nelse\n  set x 1 0 1\nend\n" +
      dumpLine("x", file));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readBytes(file), (std::vector<uint8_t>{0, 1}));
}

// Builds the program by hand, with a step that throws what the board or the memory would, and
// checks that run() turns it into a RenderFailure naming the file and line.
TEST(ScriptRunTest, DriverFaultsAndViolationsEndTheRenderWithTheirLine) {
  gdi::Session s("drv640");
  render::Program p;
  p.file = "faults.orv";
  p.device = render::deviceOf(s);
  // The line numbers passed in, 4 and 9, differ from the step's place in the list, so a message
  // with the right number must have taken it from the step.
  auto step = [](int line, render::Action a) {
    render::Program::Step st;
    st.line = line;
    st.action = std::move(a);
    return st;
  };
  p.steps.push_back(step(4, [](render::Renderer&) {
    throw board::ProtocolViolation({board::ViolationKind::QueueOverflow, 0x9AE8, 0x40B3, 17, ""});
  }));
  std::ostringstream report;
  try {
    render::Renderer(s, p, report).run();
    // Reached only if run() returns normally; without it a swallowed exception would pass the
    // test.
    FAIL() << "the violation was not reported";
  } catch (const render::RenderFailure& e) {
    // rfind with position 0 tests for a prefix: the message must start with this text.
    EXPECT_EQ(std::string(e.what()).rfind("faults.orv:4: protocol violation: ", 0), 0u) << e.what();
  }
  // Replaces the only step, and a new renderer then runs the same program on the same session.
  p.steps[0] = step(9, [](render::Renderer&) { throw api::ProtectionFault(0x1234, 10, 2, "x"); });
  try {
    render::Renderer(s, p, report).run();
    FAIL() << "the fault was not reported";
  } catch (const render::RenderFailure& e) {
    EXPECT_EQ(std::string(e.what()).rfind("faults.orv:9: protection fault: ", 0), 0u) << e.what();
    // The fault says what it is once.
    EXPECT_EQ(std::string(e.what()),
              "faults.orv:9: protection fault: selector 1234h offset 000Ah length 2: x");
  }
}

TEST(RenderCommandTest, SummaryLineCountsEveryDriverCall) {
  // ENABLE twice; a brush costs COLORINFO for its background and REALIZEOBJECT twice.
  struct Case {
    Machine machine;
    const char* script;
    const char* summary;
  };
  // Every total includes the two enabling calls. The brush adds three, giving 5; each pen adds
  // two, and making p a second time costs as much as the first, giving 6.
  for (const Case& c :
       {Case{{"drv1024", 256}, "# nothing\n",
             "drv1024 1024x768 256 colours strict, 2 calls, 0 refused, 0 simulated"},
        Case{{"drv32k", 256}, "brush b solid 1 2 3\n",
             "drv32k 640x480 32768 colours strict, 5 calls, 0 refused, 0 simulated"},
        Case{{"drv800", 16},
             "pen p dash 1 2 3\npen p null 1 2 3\n",
             "drv800 800x600 16 colours strict, 6 calls, 0 refused, 0 simulated"}}) {
    const RenderRun run = renderScript(c.script, c.machine);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(run.png + ": ", 0), 0u) << run.out;
    EXPECT_EQ(summaryOf(run.out), c.summary);
    // The elapsed time differs from run to run, so only its unit at the end of the line is
    // checked.
    EXPECT_NE(run.out.find(" ms\n"), std::string::npos) << run.out;
    const board::Frame f = gdi::readPng(run.png);
    EXPECT_GT(f.width, 0);
  }
}

TEST(RenderCommandTest, ScriptFromStandardInput) {
  RenderRequest request;
  // A script named "-" is read from the stream passed to runRender, and messages call it <stdin>.
  // The script fails on purpose so that this name appears.
  request.script = "-";
  request.output = scratch("stdin.png");
  std::istringstream in("brush b solid 1 2 3\nexpect 0\n");
  std::ostringstream out, err;
  EXPECT_EQ(runRender(request, in, out, err), 1);
  EXPECT_EQ(err.str(), "<stdin>:2: expect: the last call returned 1, not 0\n");
}

// Runs the built program through the shell and returns its exit status. The arguments go in
// unquoted, which lets callers pass '' for an empty argument or redirect the input.
int exitStatus(const std::string& arguments) {
  // The suite's board: the adversarial one.
  const std::string command =
      std::string(ORVANE_COMMAND) + " " + arguments + " --strict >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // A program ended by a signal has no exit status; -1 equals none of the expected values, so a
  // crash fails the test.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RenderCommandTest, ExitStatusAsAProgram) {
  const std::string good = scratch("good.orv"), bad = scratch("bad.orv"), png = scratch("p.png");
  // The temporary streams close at the end of each statement, so both files are complete before
  // the program reads them. The bad script lacks the last blue component.
  std::ofstream(good) << "brush b hatch cross 255 0 0 0 0 255\nexpect 1\n";
  std::ofstream(bad) << "brush b hatch cross 255 0 0 0 0\n";
  const std::string out = " -o " + png;
  EXPECT_EQ(exitStatus("render --script " + good + out), 0);
  EXPECT_EQ(exitStatus("render --script " + bad + out), 2);
  EXPECT_EQ(exitStatus("render --script /nonexistent/script.orv" + out), 2);
  EXPECT_EQ(exitStatus("render --script " + ::testing::TempDir() + out), 2);
  // The script is sound and runs, and only writing the picture fails, so the status is 1. The
  // cases that give 2 have a bad argument or a script that can't be read or parsed.
  EXPECT_EQ(exitStatus("render --script " + good + " -o /nonexistent/dir/p.png"), 1);
  EXPECT_EQ(exitStatus("render --script " + good + out + " --build drv2048"), 2);
  EXPECT_EQ(exitStatus("render --script ''" + out), 2);
  EXPECT_EQ(exitStatus("render --script " + good + " -o ''"), 2);
  EXPECT_EQ(exitStatus("render --help"), 0);
  // The shell feeds the bad script to standard input, where a parse error must give the same
  // status as from a file.
  EXPECT_EQ(exitStatus("render --script - " + out + " < " + bad), 2);
}

}  // namespace
}  // namespace orvane::tools::render_test
