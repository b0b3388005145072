// The commands that look at what a render left: compare, palette and dump dac; the command
// line's own answers (help, --version, builds, an unknown subcommand); and the messages of
// scripts that say a little less than they mean.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gdi/screenshot.h"
#include "tests/tools/render_test_support.h"
#include "tools/orvane/compare_command.h"
#include "tools/orvane/palette_command.h"

namespace orvane::tools::render_test {
namespace {

// A status of -1 means that the command could not be started or did not exit by itself.
struct Result {
  int status = -1;
  std::string out;  // standard output and error together
};

// Runs the built command through the shell and collects what it says. Adding --strict at the very
// end matters for the cases below: an argument list that stops short is followed by an option, not
// by nothing. The misspelt "rendr" does not match the prefix and so goes through unchanged.
Result orvane(const std::string& arguments) {
  // The suite's board for the commands that choose one.
  const bool board = arguments.rfind("render", 0) == 0 || arguments.rfind("view", 0) == 0;
  // Input comes from /dev/null, so a subcommand that reads standard input meets the end of file at
  // once instead of waiting for a terminal.
  const std::string command = std::string(ORVANE_COMMAND) + " " + arguments +
                              (board ? " --strict" : "") + " 2>&1 </dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  Result r;
  char buffer[4096];
  size_t n;
  while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  // A failed popen leaves -1 here, which does not count as a normal exit, so the status becomes -1
  // as well.
  const int raw = pipe ? pclose(pipe) : -1;
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// Writes a PNG of one colour with white pixels at the marks, so a test knows exactly which pixels
// of two pictures differ.
void writePicture(const std::string& path, int w, int h, board::Rgb fill,
                  std::initializer_list<std::pair<int, int>> marks = {}) {
  board::Frame f{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.set(x, y, fill);
  for (const auto& [x, y] : marks) f.set(x, y, {255, 255, 255});
  gdi::writePng(f, path);
}

TEST(CompareCommandTest, EqualDifferentAndDifferentlySizedPictures) {
  const std::string a = scratch("a.png"), b = scratch("b.png"), c = scratch("c.png"),
                    diff = scratch("diff.png");
  writePicture(a, 40, 30, {0, 0, 128});
  // The marks span x from 3 to 20 and y from 4 to 25. The box reported below has exclusive right
  // and bottom edges, hence (3, 4)-(21, 26).
  writePicture(b, 40, 30, {0, 0, 128}, {{3, 4}, {20, 9}, {5, 25}});
  writePicture(c, 30, 30, {0, 0, 128});
  std::ostringstream out, err;
  EXPECT_EQ(runCompare({a, a, ""}, out, err), 0);
  EXPECT_EQ(out.str(), "size 40x30 and 40x30\ndiffering 0 pixels\n");

  // The stream is emptied before each further run, because the comparisons are with its whole
  // text.
  out.str("");
  EXPECT_EQ(runCompare({a, b, diff}, out, err), 1);
  EXPECT_EQ(out.str(), "size 40x30 and 40x30\ndiffering 3 pixels\nbox (3, 4)-(21, 26)\n");
  const board::Frame marked = gdi::readPng(diff);
  EXPECT_EQ(marked.at(3, 4), (board::Rgb{255, 0, 0}));
  // (4, 4) is equal in both pictures: its blue of 128 divided by 3 gives 42, the fraction dropped.
  EXPECT_EQ(marked.at(4, 4), (board::Rgb{0, 0, 42}));  // the rest dimmed to a third

  out.str("");
  EXPECT_EQ(runCompare({a, c, ""}, out, err), 1);
  // Pixels that only one picture has count as differing: columns 30 to 39 over 30 rows make 300,
  // and the box covers just that strip.
  EXPECT_EQ(out.str(),
            "size 40x30 and 30x30: the sizes differ\ndiffering 300 pixels\nbox (30, 0)-(40, 30)\n");

  out.str("");
  // Status 1 is kept for pictures that differ; a file that cannot be opened gives 2, as do the
  // missing argument and the unsupported diff name below.
  EXPECT_EQ(runCompare({a, scratch("missing.png"), ""}, out, err), 2);
  EXPECT_NE(err.str().find("orvane compare: cannot open "), std::string::npos) << err.str();
  EXPECT_EQ(orvane("compare " + a).status, 2);
  EXPECT_EQ(orvane("compare " + a + " " + b + " --diff " + scratch("d.gif")).status, 2);
}

TEST(PaletteCommandTest, AScriptsEntriesWithTheDacsAndGdisColours) {
  const std::string script = scratch("palette.orv"), swatch = scratch("swatch.png"),
                    dac = scratch("dac.raw");
  // The six numbers after the first index fill two entries, 10 and 11, and entry 12 stays black.
  // The temporary stream closes at the semicolon, so the script is on disk before it is read.
  std::ofstream(script) << "palette 10 255 0 0  0 130 0\ndump dac " << dac << "\n";
  PaletteRequest request;
  request.script = script;
  request.swatch = swatch;
  // Stays empty: the first request takes its script from a file.
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(runPalette(request, in, out, err), 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  for (std::string l; std::getline(text, l);) lines.push_back(l);
  // One heading and 256 entries, so entry n stands at lines[1 + n].
  ASSERT_EQ(lines.size(), 257u);
  EXPECT_EQ(lines[0], "index  DAC      (6-bit)   GDI      reserved");
  // The DAC keeps six bits (130 becomes 32, shown as 130); reserved 80h goes to the DAC as
  // C0h (48), as the hardware initialisation writes it, while GDI holds 80h.
  EXPECT_EQ(lines[1 + 1], "    1  #C20000 (48  0  0)  #800000  yes");
  EXPECT_EQ(lines[1 + 10], "   10  #FF0000 (63  0  0)  #FF0000  no");
  EXPECT_EQ(lines[1 + 11], "   11  #008200 ( 0 32  0)  #008200  no");
  EXPECT_EQ(lines[1 + 12], "   12  #000000 ( 0  0  0)  #000000  no");
  EXPECT_EQ(lines[1 + 255], "  255  #FFFFFF (63 63 63)  #FFFFFF  yes");
  const std::vector<uint8_t> bytes = readBytes(dac);
  // Three bytes for each of 256 entries. Entry 10 starts at byte 30, and the dump holds the
  // six-bit values themselves, 63 and 32, not the eight-bit colours of the script.
  ASSERT_EQ(bytes.size(), 768u);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 30, bytes.begin() + 36)),
            (std::vector<uint8_t>{63, 0, 0, 0, 32, 0}));
  const board::Frame f = gdi::readPng(swatch);
  // The swatch is a grid of 16 by 16 cells, each 24 pixels square. Entry 10 lies in the first row,
  // and adding 12 samples the middle of its cell, clear of the edges.
  EXPECT_EQ(f.width, 16 * 24);
  EXPECT_EQ(f.height, 16 * 24);
  EXPECT_EQ(f.at(10 * 24 + 12, 12), (board::Rgb{255, 0, 0}));

  // Sixteen colours: every entry a system colour; drv32k has no palette.
  PaletteRequest sixteen;
  sixteen.machine.firmwareColors = 16;
  out.str("");
  ASSERT_EQ(runPalette(sixteen, in, out, err), 0) << err.str();
  // Entry 15 must be listed and entry 16 must not, which pins the table to sixteen entries without
  // comparing all of it.
  EXPECT_NE(out.str().find("\n   15  #FFFFFF (63 63 63)  #FFFFFF  yes\n"), std::string::npos);
  EXPECT_EQ(out.str().find("\n   16 "), std::string::npos);
  PaletteRequest hicolor;
  hicolor.machine.build = "drv32k";
  out.str("");
  ASSERT_EQ(runPalette(hicolor, in, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "no palette: the screen's pixels are 5-5-5 colours of their own\n");
}

TEST(CommandLineTest, HelpVersionBuildsAndAnUnknownSubcommand) {
  const Result version = orvane("--version");
  EXPECT_EQ(version.status, 0);
  // rfind with position 0 tests for a prefix, so the version number itself is left open.
  EXPECT_EQ(version.out.rfind("orvane ", 0), 0u) << version.out;
  const Result help = orvane("help");
  EXPECT_EQ(help.status, 0);
  // The line break and indent before the name, and the space after it, tie the match to the
  // subcommand's own line in the list; a mention inside another description does not count.
  for (const char* sub : {"render", "replay", "palette", "compare", "builds", "view"})
    EXPECT_NE(help.out.find("\n  " + std::string(sub) + " "), std::string::npos) << sub;
  const Result color = orvane("help color");
  EXPECT_EQ(color.status, 0);
  EXPECT_NE(color.out.find("Usage: orvane color [OPTIONS] [R G B]"), std::string::npos)
      << color.out;
  EXPECT_EQ(color.out.find("(0x)"), std::string::npos) << color.out;
  EXPECT_EQ(orvane("help colour").status, 2);
  const Result typo = orvane("rendr --build drv640");
  EXPECT_EQ(typo.status, 2);
  // A near miss is answered with a suggestion, while "xyzzy" below resembles no subcommand and
  // gets the list of them instead.
  EXPECT_EQ(typo.out, "orvane: 'rendr' is not a subcommand; did you mean 'render'?\n");
  const Result far = orvane("xyzzy");
  EXPECT_EQ(far.status, 2);
  EXPECT_NE(far.out.find("the subcommands are help, builds, info"), std::string::npos) << far.out;

  const Result builds = orvane("builds");
  EXPECT_EQ(builds.status, 0);
  // The table is compared whole, so adding a build or changing what a board size allows means
  // changing this text as well.
  EXPECT_EQ(builds.out,
            "drv1024   1024x768, 96 dpi; 1 MB: 16 or 256 colours, as the firmware asks; 512 KB: 16 colours\n"
            "drv1024l  1024x768, 120 dpi; 1 MB: 16 or 256 colours, as the firmware asks; 512 KB: 16 colours\n"
            "drv800    800x600, 96 dpi; 1 MB: 16 or 256 colours, as the firmware asks; 512 KB: 16 colours\n"
            "drv640    640x480, 96 dpi; 1 MB: 256 colours; 512 KB: does not start\n"
            "drv32k    640x480, 96 dpi; 1 MB: 32768 colours; 512 KB: does not start\n");
  const Result fonts = orvane("fonts");
  EXPECT_EQ(fonts.status, 0);
  EXPECT_NE(fonts.out.find("  sserife.fon: MS Sans Serif, 8 10 12 pt, 96 dpi\n"),
            std::string::npos)
      << fonts.out;
}

TEST(CommandLineTest, OutputNamesTracesAndReportsWithTheirErrors) {
  const std::string script = scratch("s.orv");
  // A valid script of one line that draws nothing, so the failures below come from the options and
  // not from the script.
  std::ofstream(script) << "brush b solid 1 2 3\n";
  struct Case {
    std::string arguments, says;
    int status;
  };
  // Bad arguments and unreadable input end with 2; output that cannot be made ends with 1. In the
  // case that stops after "--trace calls", the --strict added by orvane() stands where the file
  // name belongs.
  for (const Case& c : std::vector<Case>{
           {"render -o x.jpg", "--output: expected a name ending in .png or .bmp, or '-'", 2},
           {"render --script " + script + " --trace frames " + scratch("f"),
            "--trace: expected calls or ports, not 'frames'", 2},
           {"render --script " + script + " --trace calls " + scratch("a") + " --trace calls " +
                scratch("b"),
            "--trace: 'calls' is traced once only", 2},
           {"render --script " + script + " --trace calls", "--trace", 2},
           {"render --script " + script + " --trace calls /nonexistent/dir/c.jsonl -o " +
                scratch("o.png"),
            "orvane render: --trace calls: cannot write '/nonexistent/dir/c.jsonl'", 1},
           {"render --script " + script + " --report /proc/orvane -o " + scratch("o.png"),
            "orvane render: --report: cannot make '/proc/orvane'", 1},
           {"replay " + scratch("none.txt"), "orvane replay: cannot read '", 2},
           {"replay " + script, ":1: expected 'orvane port trace 1' first", 2},
           {"view --snapshot x.gif", "--snapshot: expected a name ending in .png or .bmp", 2},
       }) {
    // Names the arguments in each failure, since every case fails at the same two lines.
    SCOPED_TRACE(c.arguments);
    const Result r = orvane(c.arguments);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // "-" is a PNG on standard output, and the summary goes to standard error.
  const std::string png = scratch("stdout.png"), said = scratch("said.txt");
  // Built by hand because orvane() joins standard error to standard output, which would mix the
  // summary into the PNG.
  const int raw = std::system((std::string(ORVANE_COMMAND) + " render --strict --script " +
                               script + " -o - >" + png + " 2>" + said)
                                  .c_str());
  ASSERT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0);
  EXPECT_EQ(gdi::readPng(png).width, 1024);
  const std::vector<uint8_t> text = readBytes(said);
  // Only the start is compared; what follows the comma is left open.
  EXPECT_EQ(std::string(text.begin(), text.end()).rfind("<stdout>: drv1024 1024x768 256 colours strict, ", 0), 0u);
}

TEST(ScriptMessagesTest, StrayWordsDibsForBitmapsFilesBesideTheScriptAndUtf8) {
  struct Case {
    std::string script, says;
  };
  // The number in each message is the line of the script. In the first three cases 1 2 3 4 already
  // completes the shape, so the 7 is left over; for polyline it could begin another point, and the
  // message says so. The scanlines case reads row 5, the run 1 to 2, then a 3 without its partner.
  // The last two use a DIB where a bitmap is required.
  for (const Case& c : std::vector<Case>{
           {"pen ink solid 0 0 0\nline screen ink 1 2 3 4 7\n",
            ":2: line: expected the end of the line, not '7'"},
           {"pen ink solid 0 0 0\nrect screen ink none 1 2 3 4 7\n",
            ":2: rect: expected the end of the line, not '7'"},
           {"pen ink solid 0 0 0\npolyline screen ink 1 2 3 4 7\n",
            ":2: polyline: expected a point X Y or the end of the line: a lone X, not '7'"},
           {"scanlines screen none none 5 1 2 3\n",
            ":1: scanlines: expected a run X1 X2 or the end of the line: a lone X1, not '3'"},
           {"dib p scene:logo.bmp\nblt screen 0 0 p 0 0 2 2 SRCCOPY\n",
            ":2: blt: 'p' is a DIB: use setdibits or dibtoscreen"},
           {"dib p scene:logo.bmp\nsetdibits p p 0 1\n",
            ":2: setdibits: 'p' is a DIB: use setdibits or dibtoscreen"},
       }) {
    SCOPED_TRACE(c.script);
    const RenderRun r = renderScript(c.script);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  // A script's files are found beside it, and written there; a missing one names the path.
  const std::filesystem::path dir = scratch("folder");
  std::filesystem::create_directories(dir);
  // Must run before t.orv, which reads the logo.bmp that savebmp leaves here. All names are
  // relative, so finding them in this folder shows that they are resolved against the script and
  // not the directory the test runs in.
  std::ofstream(dir / "s.orv") << "dib p scene:logo.bmp\nsavebmp p logo.bmp\npng shot.png\n";
  std::ofstream(dir / "t.orv") << "dib q logo.bmp\ndibtoscreen q 0 0\n";
  std::ofstream(dir / "missing.orv") << "dib p nothing.bmp\n";
  Result r = orvane("render --script " + (dir / "s.orv").string() + " -o " + scratch("o.png"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(std::filesystem::exists(dir / "logo.bmp"));
  EXPECT_TRUE(std::filesystem::exists(dir / "shot.png"));
  r = orvane("render --script " + (dir / "t.orv").string() + " -o " + scratch("o.png"));
  EXPECT_EQ(r.status, 0) << r.out;
  r = orvane("render --script " + (dir / "missing.orv").string() + " -o " + scratch("o.png"));
  EXPECT_EQ(r.status, 2);
  // The message must hold the joined path, not just the name as the script wrote it.
  EXPECT_NE(r.out.find((dir / "nothing.bmp").string()), std::string::npos) << r.out;

  // The two bytes C3h A9h reach the script as they are. The run still succeeds: UTF-8 in a string
  // brings a warning on its line, not an error.
  const RenderRun utf8 = renderScript("font f vgasys.fon\ntext screen 0 0 f \"caf\xC3\xA9\"\n");
  EXPECT_EQ(utf8.status, 0) << utf8.err;
  EXPECT_NE(utf8.err.find(":2: text: the string holds UTF-8 sequences"), std::string::npos)
      << utf8.err;
  // Here the backslash is doubled, so the script itself contains the escape \xE9. It stands for a
  // single byte, and nothing may be said about it.
  const RenderRun bytes = renderScript("font f vgasys.fon\ntext screen 0 0 f \"caf\\xE9\"\n");
  EXPECT_EQ(bytes.err, "");
}

}  // namespace
}  // namespace orvane::tools::render_test
