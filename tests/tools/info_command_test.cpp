/*
 * Checks the machine description that the info command prints, and how the command fails. Most
 * checks call runInfo in process, split its text with linesOf and look values up by name through
 * fieldsOf. What only a process can show, its exit status and its error text, comes from running
 * the built command in a shell through exitStatus or run.
 */
#include "tools/orvane/info_command.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::tools {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The value part of every `name value...` line.
std::map<std::string, std::string> fieldsOf(const std::vector<std::string>& lines) {
  // A name ends at the first space and the rest is kept as printed, so "dpLines 2  (LC_POLYLINE)"
  // gives "2  (LC_POLYLINE)" with both inner spaces. Lines without a space are dropped, and a
  // repeated name keeps its last value.
  std::map<std::string, std::string> f;
  for (const auto& l : lines) {
    const size_t space = l.find(' ');
    if (space != std::string::npos) f[l.substr(0, space)] = l.substr(space + 1);
  }
  return f;
}

TEST(InfoCommandTest, Drv1024On256ColourFirmware) {
  std::ostringstream out;
  runInfo(MachineOptions{}, out);
  const auto lines = linesOf(out.str());
  // Stops the test before lines[0] and lines[3] are read from output that is too short.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Orvane (tm) 1024 x 768 x 256 Display Driver");
  EXPECT_EQ(lines[3], "Version 1.14");
  const auto f = fieldsOf(lines);
  EXPECT_EQ(f.at("dpVersion"), "768");
  EXPECT_EQ(f.at("dpBitsPixel"), "8");
  EXPECT_EQ(f.at("dpNumBrushes"), "-1");
  EXPECT_EQ(f.at("dpNumColors"), "20");
  // The sum is 7D9h, printed as 2009: 100h is RC_PALETTE, 400h is RC_BIGFONT and 2D9h holds the
  // other six flags.
  EXPECT_EQ(f.at("dpRaster"), std::to_string(0x2D9 + 0x100 + 0x400) +
                                "  (RC_BITBLT RC_BITMAP64 RC_GDI20_OUTPUT RC_SAVEBITMAP "
                                "RC_DI_BITMAP RC_PALETTE RC_DIBTODEV RC_BIGFONT)");
  EXPECT_EQ(f.at("dpText"), std::to_string(0x2004) + "  (TC_CP_STROKE TC_RA_ABLE)");
  EXPECT_EQ(f.at("dpPolygonals"),
            std::to_string(0x8B) + "  (PC_POLYGON PC_RECTANGLE PC_SCANLINE PC_INTERIORS)");
  EXPECT_EQ(f.at("dpLines"), "2  (LC_POLYLINE)");
  EXPECT_EQ(f.at("dpCurves"), "0");
  EXPECT_EQ(f.at("dpMLoVpt"), "1024 -768");
  EXPECT_EQ(f.at("dpTwpVpt"), "508 -508");
  EXPECT_EQ(f.at("dpPalColors"), "256");
  EXPECT_EQ(f.at("depth"), "8");
  EXPECT_EQ(f.at("mode"), "205h");
  EXPECT_EQ(f.at("bound"), "241 200 201 202 203 204");
  EXPECT_EQ(f.at("description"), "DISPLAY : 100, 120, 120 : S3 86C911 1024x768 resolution");
  // Asks with count because at() would throw for a name that is absent, which is what is expected
  // here.
  EXPECT_EQ(f.count("futureUse"), 0u);
}

TEST(InfoCommandTest, Drv32kOnA286) {
  MachineOptions o;
  o.build = "drv32k";
  o.cpu = 286;
  std::ostringstream out;
  runInfo(o, out);
  const auto lines = linesOf(out.str());
  EXPECT_EQ(lines[0], "Orvane (Tm) 640 x 480 x 32768 Display Driver, Version 1.9");
  const auto f = fieldsOf(lines);
  EXPECT_EQ(f.at("dpPlanes"), "2");
  EXPECT_EQ(f.at("dpNumBrushes"), "32767");
  // AD9h is the same 2D9h plus 800h for RC_STRETCHBLT; the palette and big font bits are gone.
  EXPECT_EQ(f.at("dpRaster"), std::to_string(0xAD9) +
                                "  (RC_BITBLT RC_BITMAP64 RC_GDI20_OUTPUT RC_SAVEBITMAP "
                                "RC_DI_BITMAP RC_DIBTODEV RC_STRETCHBLT)");
  // One less than the 8Bh of drv1024: bit 0, PC_POLYGON, is clear.
  EXPECT_EQ(f.at("dpPolygonals"), std::to_string(0x8A) + "  (PC_RECTANGLE PC_SCANLINE PC_INTERIORS)");
  EXPECT_EQ(f.at("dpTwpVpt"), "318 -318");
  EXPECT_EQ(f.at("dpPalResolution"), "0");
  EXPECT_EQ(f.at("depth"), "16");
  EXPECT_EQ(f.at("mode"), "301h");
  EXPECT_EQ(f.at("bound"), "240 200 201 202 203 204");
}

// Output is discarded and only the status counts. A command ended by a signal gives -1, which
// matches none of the expected values.
int exitStatus(const std::string& arguments) {
  const std::string command = std::string(ORVANE_COMMAND) + " " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The last entry, an empty string, runs the command with no subcommand at all. The valid call
// after the loop shows that status 2 comes from the bad values and not from the options
// themselves.
TEST(InfoCommandTest, BadOptionsExitWithStatusTwo) {
  for (const char* args :
       {"info --build drv2048", "info --firmware 64", "info --memory 2m", "info --cpu 8086",
        "info --mode virtual", "info --rows 30", "info --frobnicate", "nosuchcommand", ""})
    EXPECT_EQ(exitStatus(args), 2) << args;
  EXPECT_EQ(exitStatus("info --build drv800 --memory 512k --rows 50"), 0);
}

// What the command prints, stdout and stderr together, and its exit status.
std::pair<std::string, int> run(const std::string& arguments) {
  const std::string command = std::string(ORVANE_COMMAND) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buf[256];
  // Reads until fread returns 0, so text longer than the buffer is collected whole, before pclose
  // waits for the command and fetches its status.
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) text.append(buf, n);
  const int status = pclose(pipe);
  return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(InfoCommandTest, BuildsThatNeedAMegabyteRefuseASmallBoardInOneLine) {
  for (const char* build : {"drv640", "drv32k"}) {
    MachineOptions o;
    o.build = build;
    o.memory = "512k";
    std::ostringstream out;
    EXPECT_THROW(runInfo(o, out), std::runtime_error) << build;
    // The refusal has to come before the first line is printed, or half a description would stand
    // in front of the error.
    EXPECT_TRUE(out.str().empty()) << out.str();
    const auto [text, status] = run(std::string("info --memory 512k --build ") + build);
    // Since run joins both streams, this equality also proves that nothing else was printed on
    // either.
    EXPECT_EQ(text, std::string("orvane: ") + build + " needs 1 MB of video memory\n");
    EXPECT_NE(status, 0) << build;
  }
  // The wide builds run 16 colours there.
  MachineOptions o;
  o.build = "drv1024l";
  o.memory = "512k";
  std::ostringstream out;
  runInfo(o, out);
  const auto f = fieldsOf(linesOf(out.str()));
  EXPECT_EQ(f.at("depth"), "4");
  EXPECT_EQ(f.at("mode"), "204h");
}

TEST(InfoCommandTest, OutputThatCannotBeWrittenIsAFailure) {
  // Writes to /dev/full fail with "no space left", and with buffered output that may show only at
  // the flush. The command must therefore check its stream at the end to return 1.
  if (!std::ifstream("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const std::string command = std::string(ORVANE_COMMAND) + " info >/dev/full 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace orvane::tools
