/*
 * Tests the color and realize commands at two levels. The output tests build a request, run it
 * into a string stream and compare the printed lines, so they cover the arithmetic and the layout
 * together; the pattern file tests feed text straight to readPatternFile. The argument tests start
 * the built program through the shell and look only at its exit status, 2 for a bad command line
 * and 0 for a good one. Files written on the way live in the running test's scratch directory,
 * which is removed when that test ends, so a path must not be carried from one test to another.
 */
#include "tools/orvane/color_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#include "tools/orvane/realize_command.h"

namespace orvane::tools {
namespace {

// A newline at the very end adds no empty last element, so the expected lists hold only printed
// lines; blank lines in between would be kept.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> colorLines(ColorRequest r) {
  std::ostringstream out;
  runColor(r, out);
  return linesOf(out.str());
}

// The casts wrap values over 255 (256 would become 0), so out-of-range components can only be
// tested through the command line, as BadArgumentsExitWithStatusTwo does.
ColorRequest rgbRequest(int r, int g, int b, const char* build = "drv1024") {
  ColorRequest c;
  c.machine.build = build;
  c.red = static_cast<uint8_t>(r);
  c.green = static_cast<uint8_t>(g);
  c.blue = static_cast<uint8_t>(b);
  return c;
}

// Results read as 00BBGGRR in hexadecimal. On drv32k, (100, 150, 200) keeps five bits of each
// component, 12, 18 and 25; packed 5-5-5 that is 3259h, printed low byte first as 59 32, and
// shifted back up it gives 60h, 90h and C8h, hence 00C89060.
TEST(ColorCommandTest, PrintsThePhysicalColourAndTheResult) {
  struct Case {
    ColorRequest request;
    std::vector<std::string> lines;
  };
  ColorRequest sixteen = rgbRequest(192, 220, 192);
  sixteen.machine.firmwareColors = 16;
  ColorRequest mono = rgbRequest(255, 255, 0);
  mono.mono = true;
  // With control FFh the red value 100 (64h) comes through unchanged as the first physical byte,
  // and the result keeps FF in its top byte.
  ColorRequest index = rgbRequest(100, 0, 0);
  index.control = 0xFF;
  // A request by index goes the other way, from pixel value to colour, so it prints a result line
  // and no physical line.
  ColorRequest back;
  back.index = 250;
  ColorRequest back15;
  back15.machine.build = "drv32k";
  // Only the red field is set: 31 shifted up three bits is F8h, not FFh.
  back15.index = 0x7C00;
  const Case cases[] = {
      {rgbRequest(255, 0, 0), {"physical F9 00 00 00", "result 000000FF"}},
      {sixteen, {"physical 17 01 00 00", "result 00C0C0C0"}},
      {mono, {"physical FB 01 00 00", "result 00FFFFFF"}},
      {index, {"physical 64 00 00 00", "result FF000064"}},
      {back, {"result 0000FF00"}},
      {rgbRequest(100, 150, 200, "drv32k"), {"physical 59 32 19 01", "result 00C89060"}},
      {back15, {"result 000000F8"}},
  };
  for (const Case& c : cases) EXPECT_EQ(colorLines(c.request), c.lines);
}

// The words go through the real argument parser, but build and origin are set on the request
// afterwards, so the --build and --origin options are not exercised here.
std::vector<std::string> realizeLines(const std::vector<std::string>& words,
                                      const char* build = "drv1024", int16_t x = 0, int16_t y = 0) {
  RealizeRequest r = parseRealizeArguments(words);
  r.machine.build = build;
  r.originX = x;
  r.originY = y;
  std::ostringstream out;
  runRealize(r, out);
  return linesOf(out.str());
}

TEST(RealizeCommandTest, PenBytes) {
  EXPECT_EQ(realizeLines({"pen", "dash", "255", "0", "0"}),
            (std::vector<std::string>{"bytes 3", "00 F9 00"}));
  // Yellow in 5-5-5 is 7FE0h, stored low byte first as E0 7F after the style byte.
  EXPECT_EQ(realizeLines({"pen", "5", "255", "255", "0"}, "drv32k"),
            (std::vector<std::string>{"bytes 5", "05 E0 7F 00 FF"}));
}

TEST(RealizeCommandTest, BrushBytesThenItsViews) {
  // (128, 0, 0) fills the brush with index 1; its monochrome view is intensity level 8.
  const auto lines = realizeLines({"brush", "solid", "128", "0", "0"});
  // An assertion rather than an expectation, since the fixed indices below would run past a
  // shorter vector. The 87 bytes print 16 to a line, which makes six lines; each view then adds a
  // title and eight rows.
  ASSERT_EQ(lines.size(), 1u + 6u + 1u + 8u + 1u + 8u);
  EXPECT_EQ(lines[0], "bytes 87");
  EXPECT_EQ(lines[1].substr(0, 8), "00 01 88");
  // Sixteen two-digit bytes with single spaces between them and none at the end: 47 characters.
  EXPECT_EQ(lines[1].size(), 16u * 3 - 1);
  EXPECT_EQ(lines[6], "01 01 01 01 00 00 00");  // bytes 80-86: the fill ends at 83
  EXPECT_EQ(lines[5].substr(14 * 3, 2), "80");  // byte 78
  EXPECT_EQ(lines[7], "colour view");
  for (int r = 0; r < 8; ++r) EXPECT_EQ(lines[8 + r], "01 01 01 01 01 01 01 01");
  EXPECT_EQ(lines[16], "mono view");
  EXPECT_EQ(lines[17], "#...#...");
  EXPECT_EQ(lines[18], "........");

  // The 32768-colour brush: pixel values in the colour view.
  const std::string file = testsupport::scratch("pattern15.txt");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command reads it.
  std::ofstream(file) << "# two pixels\ncolor 2 1\n7C00 001F\n";
  const auto hi = realizeLines({"brush", "pattern", file}, "drv32k", 1, 0);
  EXPECT_EQ(hi[0], "bytes 151");
  EXPECT_EQ(hi[11], "colour view");
  // The origin's x of 1 moves the two-pixel pattern one column right, so column 0 shows the second
  // pixel.
  EXPECT_EQ(hi[12], "001F 7C00 001F 7C00 001F 7C00 001F 7C00");
  EXPECT_EQ(hi[20], "mono view");
  EXPECT_EQ(hi[21], "........");
}

TEST(RealizeCommandTest, HatchOriginMovesOnlyTheMonochromeView) {
  const auto lines = realizeLines({"brush", "hatch", "fdiagonal", "255", "0", "0", "0", "0", "255"},
                                  "drv1024", 3, 5);
  // Row 0 still has its hatch pixel in column 0 despite the origin (3, 5).
  EXPECT_EQ(lines[8], "F9 FC FC FC FC FC FC FC");
  // The monochrome diagonal passes through the origin: row 5 is set at column 3. Five rows higher
  // the column is 3 - 5 = -2, which wraps modulo 8 to 6, as the next line expects.
  EXPECT_EQ(lines[17 + 5], "...#....");
  EXPECT_EQ(lines[17], "......#.");
}

TEST(PatternFileTest, MonoAndColourFiles) {
  // Covers comments, blank lines and both spellings of a monochrome row: spaced digits, and dots
  // with X for a set pixel.
  std::istringstream mono("# comment\n\nmono 3 2\n1 0 1  # first row\n.X.\n");
  const PatternFile m = readPatternFile(mono);
  EXPECT_TRUE(m.mono);
  EXPECT_EQ(m.width, 3);
  EXPECT_EQ(m.height, 2);
  EXPECT_EQ(m.pixels, (std::vector<uint32_t>{1, 0, 1, 0, 1, 0}));
  std::istringstream color("color 2 2\nF9 07\n0 ff\n");
  const PatternFile c = readPatternFile(color);
  EXPECT_FALSE(c.mono);
  EXPECT_EQ(c.pixels, (std::vector<uint32_t>{0xF9, 0x07, 0x00, 0xFF}));
}

TEST(PatternFileTest, BadFilesAreArgumentErrors) {
  for (const char* text :
       {"", "# only a comment\n", "mono 3\n", "grey 2 2\n11\n11\n", "mono 0 1\n\n", "mono 65 1\n",
        "mono 2 2\n11\n", "mono 2 1\n111\n", "mono 2 1\n1Y\n", "mono 2 1\n11\n11\n",
        "color 2 1\nF9\n", "color 1 1\nZZ\n", "color 1 1\n10000\n"}) {
    std::istringstream in(text);
    EXPECT_THROW(readPatternFile(in), CLI::ValidationError) << text;
  }
}

// A small file of the test's own, outside the source and build trees.
std::string writeFile(const std::string& name, const std::string& text) {
  // Call this only while a test runs; otherwise the scratch path is the program's own, which the
  // cleanup after a test does not remove.
  const std::string path = testsupport::scratch(name);
  std::ofstream(path) << text;
  return path;
}

// The arguments pass through a shell, so '' in them reaches the program as an empty argument. A
// program ended by a signal gives -1, which matches neither expected status.
int exitStatus(const std::string& arguments) {
  const std::string command = std::string(ORVANE_COMMAND) + " " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ColorCommandTest, BadArgumentsExitWithStatusTwo) {
  const std::string eight = writeFile("orvane_pattern8.txt", "color 1 1\nF9\n");
  // 1Fh is 31, past the indices 0 to 15 of a 16-colour display, so this file is refused below with
  // --firmware 16.
  const std::string sixteen = writeFile("orvane_pattern4.txt", "color 1 1\n1F\n");
  for (const std::string& args :
       std::vector<std::string>{"color",
                                "color 1 2",
                                "color 1 2 3 4",
                                "color 256 0 0",
                                "color -1 0 0",
                                "color x 0 0",
                                "color 1 2 3 --control 256",
                                "color --index",
                                "color --index 5 1 2 3",
                                "color --index 0x100000000",
                                "color 1 2 3 --build drv2048",
                                "realize",
                                "realize pen",
                                "realize pen 1 2 3",
                                "realize pen wavy 1 2 3",
                                "realize brush",
                                "realize brush solid 1 2",
                                "realize brush dotted 1 2 3",
                                "realize brush hatch 1 2 3 4 5 6",
                                "realize brush hatch cross 1 2 3 4 5 256",
                                "realize brush pattern /nonexistent/file",
                                "realize brush pattern " + sixteen + " --firmware 16",
                                "realize brush solid 1 2 3 --origin 1",
                                "realize brush solid 1 2 3 --origin a b",
                                "realize cursor 1 2 3",
                                // Empty values, and values that are not what the option takes.
                                "color 1 2 3 --firmware ''",
                                "color 1 2 3 --cpu ''",
                                "color 1 2 3 --rows ''",
                                "color 1 2 3 --memory ''",
                                "color 1 2 3 --build ''",
                                "color 1 2 3 --mode ''",
                                "color 1 2 3 --control ''",
                                "color '' 2 3",
                                "color --index ''",
                                "color --index 0x",
                                "color 1 2 3 --rows 25.0",
                                "color 1 2 3 --firmware 0x10 --firmware 256",
                                // Options that do not apply.
                                "color --index 5 --mono",
                                "color --index 5 --control 1",
                                "realize pen solid 1 2 3 --origin 1 2",
                                // Files that are not small pattern files.
                                "realize brush pattern /dev/zero",
                                "realize brush pattern " + ::testing::TempDir()})
    EXPECT_EQ(exitStatus(args), 2) << args;
  // Accepted counterparts of the cases above, which show that the refusals come from the bad
  // values and not from the options themselves.
  for (const std::string& args : std::vector<std::string>{
           "color 10 20 30", "color 10 20 30 --control 0x80 --mono", "color --index 0xFF",
           "realize brush pattern " + eight + " --origin 3 5",
           "realize brush hatch 7 1 2 3 4 5 6 --build drv32k",
           // One rule for numbers everywhere: a leading zero is decimal, 0x hexadecimal.
           "color 010 0x0A 10 --rows 050 --firmware 0x10 --cpu 0486",
           "realize brush solid 1 2 3 --origin 07 0x7"})
    EXPECT_EQ(exitStatus(args), 0) << args;
}

}  // namespace
}  // namespace orvane::tools
