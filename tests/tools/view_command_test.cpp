// orvane view as a program: the refusal without a display, its options, a script run first
// under the desktop, and a snapshot that cannot be written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "gdi/screenshot.h"
#include "tests/tools/render_test_support.h"

namespace orvane::tools {
namespace {

using render_test::scratch;

// Runs the orvane command as a child process and judges it from outside, by its exit status, its
// combined output and the picture files it leaves. Each test builds an argument string and passes
// it to run, which starts the command through the shell and returns a Result. The tests expect 0
// for a finished snapshot, 2 for a missing display, a bad option or a bad script, and 1 for a
// snapshot that cannot be written. Tests that read a picture back assert status 0 first, so a
// failed run reports its output instead of a missing file.
struct Result {
  int status = -1;
  std::string output;  // standard output and error together
};

// Runs the command with `environment` changes before it (an `env` argument list).
Result run(const std::string& environment, const std::string& arguments) {
  // The suite's board: the adversarial one.
  const std::string command = "env " + environment + " " + ORVANE_COMMAND + " " + arguments +
                              " --strict 2>&1 </dev/null";
  // The shell parses this string, so arguments are shell text: the '' in one of the cases below
  // reaches the command as an empty argument.
  FILE* pipe = popen(command.c_str(), "r");
  Result r;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) r.output += buffer;
  // The loop above has read to the end of the output, so the child cannot block on a full pipe
  // while pclose waits for it.
  const int raw = pipe ? pclose(pipe) : -1;
  // A failed popen or pclose leaves raw at -1, which does not count as a normal exit, so status
  // becomes -1 and matches none of the expected values.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// No X server, no Wayland, and SDL left to choose.
const std::string kNoDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

TEST(ViewCommandTest, WithoutADisplayItSaysSoAndExitsWithTwo) {
  // Three ways to have no window: no display named, an X display number that should have no
  // server, and SDL's offscreen driver, which must be refused even though it was asked for by
  // name.
  for (const std::string& environment :
       {kNoDisplay, std::string("-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:64999"),
        std::string("-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen")}) {
    SCOPED_TRACE(environment);
    const Result r = run(environment, "view");
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("orvane view: there is no display to open a window on"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("--snapshot FILE.png (with --frames N"), std::string::npos) << r.output;
  }
}

TEST(ViewCommandTest, ASnapshotRunsWithoutADisplay) {
  const std::string png = scratch("snap.png");
  const Result r = run(kNoDisplay, "view --build drv640 --frames 2 --snapshot " + png);
  ASSERT_EQ(r.status, 0) << r.output;
  const board::Frame f = gdi::readPng(png);
  EXPECT_EQ(f.width, 640);
  EXPECT_EQ(f.height, 480);
}

TEST(ViewCommandTest, ASnapshotAloneIsOneFrameAndEndsWithItsSummary) {
  const std::string png = scratch("snap.png"), bmp = scratch("snap.bmp");
  Result r = run(kNoDisplay, "view --build drv32k --snapshot " + png);
  ASSERT_EQ(r.status, 0) << r.output;
  // Searching backwards from position 0 can match only at the very start, so the summary must come
  // first in the output; what follows "1 frame, " is left unchecked.
  EXPECT_EQ(r.output.rfind(png + ": drv32k 640x480 32768 colours strict, 1 frame, ", 0), 0u)
      << r.output;
  EXPECT_EQ(gdi::readPng(png).width, 640);
  // A .bmp name gets the BMP render -o writes, the same pixels.
  r = run(kNoDisplay, "view --build drv32k --snapshot " + bmp);
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<uint8_t> bytes = render_test::readBytes(bmp);
  // Stops the test before the reads of bytes[0] and bytes[1] if the file is too short.
  ASSERT_GT(bytes.size(), 54u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  // 54 bytes of headers and three bytes a pixel: 54 + 921600 = 921654. A row is 1920 bytes,
  // already a multiple of four, so BMP adds no padding.
  EXPECT_EQ(bytes.size(), 54u + 640u * 480u * 3u);
}

TEST(ViewCommandTest, BadOptionsAreRefusedWithTwo) {
  const std::string png = scratch("snap.png");
  struct Case {
    std::string arguments, says;
  };
  for (const Case& c : std::vector<Case>{
           {"view --snapshot " + scratch("snap.jpg"), "--snapshot: expected a name ending in .png"},
           {"view --frames 0 --snapshot " + png, "--frames"},
           // One message, with the range that is taken, for every number out of it.
           {"view --frames 0 --snapshot " + png, "'0' is not a number from 1 to 16777216"},
           {"view --frames -1 --snapshot " + png, "'-1' is not a number from 1 to 16777216"},
           {"view --frames 16777217 --snapshot " + png,
            "'16777217' is not a number from 1 to 16777216"},
           {"view --frames x --snapshot " + png, "--frames"},
           {"view --frames 2 --snapshot ''", "--snapshot"},
           {"view --scale 3 --frames 2 --snapshot " + png, "--scale"},
           {"view --build drv9 --frames 2 --snapshot " + png, "--build"},
           {"view --frames 2 --frames 3 --snapshot " + png, "--frames"},
       }) {
    SCOPED_TRACE(c.arguments);
    const Result r = run(kNoDisplay, c.arguments);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
  }
}

TEST(ViewCommandTest, AScriptThatCannotBeReadOrParsedStopsBeforeAnything) {
  const std::string png = scratch("snap.png");
  const std::string script = scratch("bad.orv");
  std::ofstream(script) << "brush red solid 255 0 0\nblt screen 0 0 none\n";
  Result r = run(kNoDisplay, "view --script " + script + " --frames 2 --snapshot " + png);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find(script + ":2:"), std::string::npos) << r.output;
  r = run(kNoDisplay, "view --script " + scratch("missing.orv") + " --frames 2 --snapshot " + png);
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("--script"), std::string::npos) << r.output;
}

TEST(ViewCommandTest, AScriptsPictureIsTheDesktopsBackground) {
  const std::string png = scratch("snap.png");
  const std::string script = scratch("red.orv");
  std::ofstream(script)
      << "brush red solid 255 0 0\nblt screen 0 0 none 0 0 1024 768 PATCOPY red\n";
  const Result r = run(kNoDisplay, "view --script " + script + " --frames 2 --snapshot " + png);
  ASSERT_EQ(r.status, 0) << r.output;
  const board::Frame f = gdi::readPng(png);
  // Away from the windows, what the script drew; the windows over it.
  EXPECT_EQ(f.at(900, 700), (board::Rgb{255, 0, 0}));
  EXPECT_EQ(f.at(200, 300), (board::Rgb{255, 255, 255}));
}

TEST(ViewCommandTest, ASnapshotThatCannotBeWrittenEndsWithOne) {
  // The options themselves are valid, so status 1 sets a failed write apart from the 2 of a
  // refused command line.
  const Result r = run(kNoDisplay, "view --frames 1 --snapshot /nonexistent/folder/snap.png");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("orvane view: "), std::string::npos) << r.output;
}

}  // namespace
}  // namespace orvane::tools
