// The built-in desktop on every build and depth: drawn without a refusal, a protocol
// violation or a fault, and showing the colours the scene puts at a few known points.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <tuple>

#include "gdi/screenshot.h"
#include "tests/reference/color_reference.h"
#include "tests/tools/render_test_support.h"

namespace orvane::tools::render_test {
namespace {

struct Build {
  Machine machine;
  int bpp;
  int width, height;
};

void PrintTo(const Build& b, std::ostream* os) {
  *os << b.machine.build << " at " << b.bpp << " bits per pixel";
}

// What the monitor shows for an 8-bit colour component through the 6-bit DAC, and for a
// 5-bit one in the 32768-colour mode.
uint8_t through6(uint8_t c) {
  return static_cast<uint8_t>(((c >> 2) * 255 + 31) / 63);
}
uint8_t through5(int c) {
  return static_cast<uint8_t>((c * 255 + 15) / 31);
}

class SceneTest : public ::testing::TestWithParam<Build> {
 protected:
  // How the screen shows a colour the device has exactly. The S3 builds load the reserved
  // colours into the DAC with every 80h component raised to C0h, except in the grey
  // (80h, 80h, 80h).
  board::Rgb shown(int r, int g, int b) const {
    if (GetParam().bpp == 16) {
      const uint16_t v = reference::pixel15(r, g, b);
      return {through5(v >> 10), through5((v >> 5) & 31), through5(v & 31)};
    }
    const bool grey = r == 0x80 && g == 0x80 && b == 0x80;
    auto dac = [&](int c) { return through6(static_cast<uint8_t>(c == 0x80 && !grey ? 0xC0 : c)); };
    return {dac(r), dac(g), dac(b)};
  }
  // The desktop brush's colour at screen pixel (x, y): the driver's dither of the colour at
  // 16 and 256 colours (the brush realized at origin 0, 0), the colour itself at 32768.
  board::Rgb desktop(int x, int y) const {
    if (GetParam().bpp == 16) return shown(64, 112, 160);
    const int code = reference::ditherCodes(64, 112, 160)[(y % 8) * 8 + x % 8];
    const reference::SystemColor c = reference::kSystemColors[code < 8 ? code : code + 4];
    return shown(c.r, c.g, c.b);
  }
};

// The command's own board is the timed one; --strict picks the adversarial one, which the
// rest of the suite runs. Both draw the same desktop, and the summary says which ran.
TEST_P(SceneTest, TheTimedBoardDrawsWhatTheStrictBoardDraws) {
  const Build& b = GetParam();
  std::vector<board::Frame> frames;
  for (const bool strict : {true, false}) {
    RenderRequest request;
    request.machine.build = b.machine.build;
    request.machine.firmwareColors = b.machine.firmware;
    request.machine.strict = strict;
    request.output = scratch(strict ? "strict.png" : "timed.png");
    std::istringstream in;
    std::ostringstream out, err;
    ASSERT_EQ(runRender(request, in, out, err), 0) << err.str();
    const std::string board = strict ? " colours strict, " : " colours timed, ";
    EXPECT_NE(out.str().find(board), std::string::npos) << out.str();
    frames.push_back(gdi::readPng(request.output));
  }
  EXPECT_EQ(frames[0].bytes, frames[1].bytes);
}

TEST_P(SceneTest, DrawsTheDesktopWithoutARefusalAndWithItsColours) {
  const Build& b = GetParam();
  RenderRequest request;
  request.machine.build = b.machine.build;
  request.machine.firmwareColors = b.machine.firmware;
  request.output = scratch("desktop.png");
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(runRender(request, in, out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::string size = std::to_string(b.width) + "x" + std::to_string(b.height);
  const std::string depth = b.bpp == 16 ? "32768" : std::to_string(1 << b.bpp);
  EXPECT_EQ(out.str().rfind(request.output + ": " + b.machine.build + " " + size + " " + depth +
                                " colours strict, ",
                            0),
            0u)
      << out.str();
  // Shapes the driver left to GDI are counted apart, as simulated.
  EXPECT_NE(out.str().find(" calls, 0 refused"), std::string::npos) << out.str();

  const board::Frame f = gdi::readPng(request.output);
  ASSERT_EQ(f.width, b.width);
  ASSERT_EQ(f.height, b.height);
  std::set<std::tuple<int, int, int>> colours;
  for (int y = 0; y < f.height; y += 3)
    for (int x = 0; x < f.width; x += 3) colours.insert({f.at(x, y).r, f.at(x, y).g, f.at(x, y).b});
  EXPECT_GE(colours.size(), 8u);

  // The desktop, right of both windows and at the screen's far corner.
  for (int y = 0; y < 8; ++y)
    for (int x = 624; x < 632; ++x) EXPECT_EQ(f.at(x, y), desktop(x, y)) << x << "," << y;
  EXPECT_EQ(f.at(b.width - 1, b.height - 1), desktop(b.width - 1, b.height - 1));
  // The front window's caption, its client area, the area under the File menu (restored or
  // repainted), and the selected item of the Edit menu left open.
  EXPECT_EQ(f.at(230, 120), shown(0, 0, 128));
  EXPECT_EQ(f.at(300, 420), shown(255, 255, 255));
  EXPECT_EQ(f.at(195, 210), shown(255, 255, 255));
  EXPECT_EQ(f.at(290, 158), shown(0, 0, 128));
  // The palette strip: red where the scene put it at each depth, black and white at 256
  // colours' ends (the reserved entries 0 and 255).
  const int redAt = b.bpp == 8 ? 72 + 10 : b.bpp == 4 ? 72 + 9 * 16 : 72;
  EXPECT_EQ(f.at(redAt, 58), shown(255, 0, 0));
  // The wallpaper's teal ground and the logo's red R, standard colours every depth shows
  // exactly.
  EXPECT_EQ(f.at(32, 212), shown(0, 0x80, 0x80));
  EXPECT_EQ(f.at(32 + 16 * 8, 212 + 16 * 3), shown(0, 0x80, 0x80));
  EXPECT_EQ(f.at(525 + 19, 298 + 4), shown(255, 0, 0));
  // drv32k's icon stretched from 32 to 48 and mirrored: destination t shows icon pixel
  // floor(2t / 3), columns counted from the right. The white square of the icon's top left
  // (columns 7-12, rows 6-8) lands on the right: column 10 at t = 15, row 7 at t = 11; where
  // the unmirrored copy would have it, the navy of column 21.
  if (b.bpp == 16) {
    EXPECT_EQ(f.at(340 + 47 - 15, 162 + 11), shown(255, 255, 255));
    EXPECT_EQ(f.at(340 + 15, 162 + 11), shown(0, 0, 128));
  }
  if (b.bpp == 8) {
    EXPECT_EQ(f.at(72, 58), shown(0, 0, 0));
    EXPECT_EQ(f.at(72 + 255, 58), shown(255, 255, 255));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, SceneTest,
    ::testing::Values(Build{{"drv1024", 256}, 8, 1024, 768}, Build{{"drv1024", 16}, 4, 1024, 768},
                      Build{{"drv1024l", 256}, 8, 1024, 768}, Build{{"drv1024l", 16}, 4, 1024, 768},
                      Build{{"drv800", 256}, 8, 800, 600}, Build{{"drv800", 16}, 4, 800, 600},
                      Build{{"drv640", 256}, 8, 640, 480}, Build{{"drv32k", 256}, 16, 640, 480}),
    [](const ::testing::TestParamInfo<Build>& info) {
      return std::string(info.param.machine.build) + "_bpp" + std::to_string(info.param.bpp);
    });

}  // namespace
}  // namespace orvane::tools::render_test
