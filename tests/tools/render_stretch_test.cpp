// orvane render's `stretch` on drv32k: stretched, mirrored and clipped pixels against the
// per-pixel stretch model, refusals reported as STRETCHBLT gives them (FFFFh), and the command
// refused on the builds without STRETCHBLT.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/reference/stretch_reference.h"
#include "tests/tools/render_test_support.h"

namespace orvane::tools::render_test {
namespace {

// Runs short scripts through renderScript and judges each by its exit status, error text and
// summary line; the drawing test also dumps the screen and compares every pixel with the reference
// model. kHiColor picks the build that has the call, while renderScript's default machine,
// drv1024, stands for those that lack it. A call the driver refuses leaves the status at 0,
// whereas a script line that is rejected gives 2.
const Machine kHiColor{"drv32k", 256};

// Rows follow each other without padding, low byte first: in a 640-wide dump pixel (10, 20) starts
// at byte 2 * (20 * 640 + 10) = 25620. Nothing is range-checked here, so the caller asserts the
// dump's size first.
uint16_t dumpedPixel(const std::vector<uint8_t>& dump, int width, int x, int y) {
  const size_t i = 2 * (static_cast<size_t>(y) * width + x);
  return static_cast<uint16_t>(dump[i] | dump[i + 1] << 8);
}

TEST(ScriptStretchTest, MirroredShrunkAndClippedOntoTheScreen) {
  const std::string file = scratch("screen.raw");
  // A 4 x 3 bitmap of distinct pixels, mirrored across, stretched down and clipped.
  const RenderRun run = renderScript(
      "bitmap b 4 3 color\n"
      "set b 0 0 0x7C00 0x03E0 0x001F 0x7FFF\n"
      "set b 0 1 0x1111 0x2222 0x3333 0x4444\n"
      "set b 0 2 0x0421 0x0842 0x1084 0x2108\n"
      "stretch screen 10 20 -9 7 b 0 0 4 3 SRCCOPY clip 12 21 18 40\n"
      "stretch screen 100 20 3 2 b 0 0 -4 3 SRCCOPY\n"
      "dump screen " +
          file + "\n",
      kHiColor);
  ASSERT_EQ(run.status, 0) << run.err;
  // ENABLE twice, COLORINFO for the drawing mode's two colours, STRETCHBLT twice.
  EXPECT_EQ(summaryOf(run.out), "drv32k 640x480 32768 colours strict, 6 calls, 0 refused, 0 simulated");
  const std::vector<uint16_t> bits = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x1111, 0x2222,
                                      0x3333, 0x4444, 0x0421, 0x0842, 0x1084, 0x2108};
  const std::vector<uint8_t> dump = readBytes(file);
  ASSERT_EQ(dump.size(), 640u * 480 * 2);
  using reference::StretchAxisCall;
  // One row per script line, x axis then y: destination start and extent, source start and extent,
  // bitmap size, clip range. The unclipped call gets the whole screen as its range.
  const StretchAxisCall calls[][2] = {
      {{10, -9, 0, 4, 4, 12, 18}, {20, 7, 0, 3, 3, 21, 40}},
      {{100, 3, 0, -4, 4, 0, 640}, {20, 2, 0, 3, 3, 0, 480}},
  };
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint16_t want = 0;
      for (const auto& c : calls) {
        const auto sx = reference::stretchedSource(c[0], x);
        const auto sy = reference::stretchedSource(c[1], y);
        // A pixel is drawn only when both axes yield a source; otherwise it must still be 0. The
        // bitmap is 4 wide, so source (1, 2) is bits[9], 0x0842.
        if (sx && sy) want = bits[static_cast<size_t>(*sy * 4 + *sx)];
      }
      ASSERT_EQ(dumpedPixel(dump, 640, x, y), want) << x << "," << y;
    }
}

// The first FFFFh has no `expect` after it and is reported and counted; the second is expected, so
// it is neither. The zero-width stretch returns 0, which is no refusal.
TEST(ScriptStretchTest, RefusalsAreTheFFFFhItReturns) {
  const std::string script =
      "bitmap m 4 4 mono\n"
      "stretch screen 0 0 8 8 m 0 0 4 4 SRCCOPY\n"
      "stretch screen 0 0 8 8 m 0 0 4 4 SRCCOPY\n"
      "expect 0xFFFF\n"
      "bitmap c 4 4 color\n"
      "stretch screen 0 0 0 8 c 0 0 4 4 SRCCOPY\n"
      "expect 0\n";
  const RenderRun run = renderScript(script, kHiColor);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, scratch("script.orv") +
                         ":2: STRETCHBLT refused the call (returned 0xFFFF); rendering goes on\n");
  EXPECT_EQ(summaryOf(run.out), "drv32k 640x480 32768 colours strict, 7 calls, 1 refused, 0 simulated");
}

TEST(ScriptStretchTest, OnlyTheHiColorBuildHasIt) {
  const std::string line = "bitmap b 2 2 color\nstretch screen 0 0 4 4 b 0 0 2 2 SRCCOPY\n";
  const RenderRun run = renderScript(line);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, scratch("script.orv") +
                         ":2: stretch: STRETCHBLT is the 32768-colour build's (drv32k); this "
                         "device has 256 colours\n");
  // Checked before the next render, which writes to the same out.png.
  EXPECT_FALSE(std::filesystem::exists(run.png));
  // In a branch for drv32k only its name is checked elsewhere.
  const RenderRun guarded = renderScript(
      "bitmap b 2 2 color\nif build drv32k\n  stretch screen 0 0 4 4 b 0 0 2 2 "
      "SRCCOPY\nend\n");
  EXPECT_EQ(guarded.status, 0) << guarded.err;
  // Words the command does not take.
  const RenderRun bad =
      renderScript(line + "stretch screen 0 0 4 4 b 0 0 2 2 SRCCOPY clap\n", kHiColor);
  EXPECT_EQ(bad.status, 2);
  // The word after the raster operation may name a brush, so 'clap' is looked up as one.
  EXPECT_EQ(bad.err, scratch("script.orv") +
                         ":3: stretch: expected BRUSH, a brush made above with 'brush' or 'none', "
                         "not 'clap'\n");
}

}  // namespace
}  // namespace orvane::tools::render_test
