// orvane render's drawing commands on the screen and between the screen and bitmaps, on a
// 16-colour, a 256-colour and the 32768-colour screen, with the pixels left behind computed
// here from the colour model's rules.
#include <gtest/gtest.h>

#include <vector>

#include "gdi/screenshot.h"
#include "tests/reference/color_reference.h"
#include "tests/tools/render_test_support.h"

namespace orvane::tools::render_test {
namespace {

// Pairs the machine a script runs on with what the test expects of its screen. Only the machine
// reaches the renderer; depth and size are used here to read the dump and to compute the wanted
// pixels.
struct Screen {
  Machine machine;
  // Also decides the dump's layout: 16 means two bytes a pixel with 15 colour bits, while 4 and 8
  // both mean one byte a pixel.
  int bpp;
  int width, height;
};

// The screen as the dump gives it: a pixel value per pixel.
void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.machine.build << " at " << s.bpp << " bits per pixel";
}

// Reads a raw dump by coordinates. It copies the bytes but only refers to the Screen, which must
// outlive it. Check complete() before at(), which indexes with no bounds check.
class Pixels {
 public:
  Pixels(const Screen& s, const std::vector<uint8_t>& bytes) : s_(s), bytes_(bytes) {}
  bool complete() const {
    // A 4-bit screen is not packed two pixels to a byte: 800 x 600 takes 480000 bytes, and 640 x
    // 480 at 16 bits takes 614400.
    return bytes_.size() == static_cast<size_t>(s_.width) * s_.height * (s_.bpp == 16 ? 2 : 1);
  }
  uint32_t at(int x, int y) const {
    // Rows run top down with no padding. On the 640-wide screen (5, 2) is pixel 1285, held in
    // bytes 2570 and 2571, low byte first.
    const size_t i = static_cast<size_t>(y) * s_.width + x;
    if (s_.bpp != 16) return bytes_[i];
    return bytes_[2 * i] | static_cast<uint32_t>(bytes_[2 * i + 1]) << 8;
  }

 private:
  const Screen& s_;
  std::vector<uint8_t> bytes_;
};

class ScriptBltTest : public ::testing::TestWithParam<Screen> {
 protected:
  const Screen& screen() const { return GetParam(); }
  // All colour bits set: 15, 255 or 0x7FFF. It serves as the mask of a pixel value too, so it has
  // to stay a run of ones.
  uint32_t white() const { return screen().bpp == 16 ? 0x7FFF : (1u << screen().bpp) - 1; }
  // The pixel value of a colour the device shows exactly.
  uint32_t pixel(int r, int g, int b) const {
    if (screen().bpp == 16) return reference::pixel15(r, g, b);
    // The mask cuts the index to the depth's width, 4 or 8 bits, because a dumped pixel holds no
    // more than that.
    return reference::physicalOf(screen().bpp, r, g, b).index & white();
  }
  Pixels dumped(const std::string& file) const { return Pixels(screen(), readBytes(file)); }
  RenderRun render(const std::string& script) const {
    return renderScript(script, screen().machine);
  }
};

// The copy to x = 50 comes before the inversion, so the second red block must stay whole. The
// inverted square straddles the lower edge of the first block and so covers both red and untouched
// black.
TEST_P(ScriptBltTest, FillsCopiesAndInversions) {
  const std::string file = scratch("screen.raw");
  const RenderRun run = render(
      "brush red solid 255 0 0\n"
      "blt screen 10 20 none 0 0 30 10 PATCOPY red\n"
      "blt screen 50 20 screen 10 20 30 10 SRCCOPY\n"
      "blt screen 15 25 none 0 0 10 10 DSTINVERT\n"
      "blt screen 100 0 none 0 0 4 4 WHITENESS\n"
      "blt screen 101 1 none 0 0 2 2 0\n"  // the reverse-Polish form of BLACKNESS
      "dump screen " +
      file + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Pixels p = dumped(file);
  ASSERT_TRUE(p.complete());
  const uint32_t red = pixel(255, 0, 0);
  // Inverting flips every bit of the mode's pixel; drv32k's bit 15 is no colour, so only
  // the 15 colour bits are compared.
  const uint32_t colourBits = screen().bpp == 16 ? 0x7FFF : white();
  auto expected = [&](int x, int y) -> uint32_t {
    // A 4 x 4 white square with its middle 2 x 2 blacked out again, which leaves a white ring one
    // pixel wide.
    if (x >= 100 && x < 104 && y < 4) return (x >= 101 && x < 103 && y >= 1 && y < 3) ? 0 : white();
    uint32_t v = ((x >= 10 && x < 40) || (x >= 50 && x < 80)) && y >= 20 && y < 30 ? red : 0;
    // At 4 bits a pixel, (20, 32) lies below the red block: 0 inverts to 15, white. (20, 27) lies
    // inside it and gets the complement of red.
    if (x >= 15 && x < 25 && y >= 25 && y < 35) v = ~v & colourBits;
    return v;
  };
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 110; ++x)
      ASSERT_EQ(p.at(x, y) & colourBits, expected(x, y)) << x << "," << y;
  // The loop stops just past the drawing; the far corner shows that the rest of the dump's extent
  // is still the cleared screen there.
  EXPECT_EQ(p.at(screen().width - 1, screen().height - 1), 0u);
}

TEST_P(ScriptBltTest, BitmapsToTheScreenAndBackWithConversions) {
  const uint32_t w = white();
  // Raw pixel values, not colours, taken from both ends of the range: at 8 bits row0 is 255, 1, 0,
  // 254. A copy that remapped values on the way would change them.
  const std::vector<uint32_t> row0 = {w, 1, 0, w - 1}, row1 = {3, w, 2, 0};
  // Each value gets a leading space, so the list can follow "set c 0 0" directly.
  auto list = [](const std::vector<uint32_t>& v) {
    std::string s;
    for (uint32_t x : v) s += " " + std::to_string(x);
    return s;
  };
  const std::string screenFile = scratch("screen.raw"), backFile = scratch("back.raw"),
                    monoFile = scratch("mono.raw");
  // The text and background colours are set before the monocolour copies and stay in force for
  // both: the first turns bits into these colours, the second turns the background colour back
  // into 1 bits.
  const RenderRun run =
      render("bitmap c 4 2 color\nset c 0 0" + list(row0) + "\nset c 0 1" + list(row1) +
             "\n"
             "blt screen 100 50 c 0 0 4 2 SRCCOPY\n"
             "bitmap back 4 2 color\n"
             "blt back 0 0 screen 100 50 4 2 SRCCOPY\n"
             "dump back " +
             backFile +
             "\n"
             "bitmap m 8 1 mono\nset m 0 0 1 0 1 1 0 0 1 0\n"
             "textcolor 255 0 0\nbkcolor 0 0 255\n"
             "blt screen 200 60 m 0 0 8 1 SRCCOPY\n"
             "bitmap mm 8 1 mono\n"
             "blt mm 0 0 screen 200 60 8 1 SRCCOPY\n"
             "dump mm " +
             monoFile +
             "\n"
             "dump screen " +
             screenFile + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Pixels p = dumped(screenFile);
  ASSERT_TRUE(p.complete());
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(p.at(100 + x, 50), row0[x]) << x;
    EXPECT_EQ(p.at(100 + x, 51), row1[x]) << x;
  }
  // The expected dump of the bitmap, row 0 first and low byte first: 0x7FFE becomes FE 7F.
  // Comparing whole vectors also rules out padding after a row.
  std::vector<uint8_t> back;
  for (const auto* row : {&row0, &row1})
    for (uint32_t v : *row) {
      back.push_back(static_cast<uint8_t>(v));
      if (screen().bpp == 16) back.push_back(static_cast<uint8_t>(v >> 8));
    }
  EXPECT_EQ(readBytes(backFile), back);
  // A monochrome source's 1 bits take the background colour, its 0 bits the text colour;
  // copied back, pixels of the background colour become 1.
  const std::vector<uint8_t> mono = {1, 0, 1, 1, 0, 0, 1, 0};
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(p.at(200 + x, 60), mono[x] ? pixel(0, 0, 255) : pixel(255, 0, 0)) << x;
  // A monochrome bitmap is dumped as one byte of 0 or 1 per pixel, not packed, so eight pixels
  // give eight bytes.
  EXPECT_EQ(readBytes(monoFile), mono);
}

// Each spelling of the same operation gets its own 8 x 8 tile, laid side by side. The tile is
// first filled green, because on black an exclusive-or would look the same as a plain copy.
TEST_P(ScriptBltTest, ARasterOperationByItsNameItsCodeOrItsForm) {
  const std::string file = scratch("screen.raw");
  std::string script = "brush green solid 0 255 0\nbitmap c 8 8 color\n";
  for (int y = 0; y < 8; ++y) script += "set c 0 " + std::to_string(y) + " 1 2 3 4 5 6 7 0\n";
  int x = 0;
  for (const char* rop : {"SRCINVERT", "srcinvert", "0x00660046", "DSx"}) {
    const std::string at = std::to_string(x);
    script += "blt screen " + at + " 0 none 0 0 8 8 PATCOPY green\n";
    script += "blt screen " + at + " 0 c 0 0 8 8 " + rop + "\n";
    x += 8;
  }
  const RenderRun run = render(script + "dump screen " + file + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Pixels p = dumped(file);
  ASSERT_TRUE(p.complete());
  const uint32_t green = pixel(0, 255, 0);
  for (int y = 0; y < 8; ++y)
    for (int xx = 0; xx < 32; ++xx)
      ASSERT_EQ(p.at(xx, y), (static_cast<uint32_t>((xx % 8 + 1) % 8)) ^ green) << xx << "," << y;
}

TEST_P(ScriptBltTest, ARefusedCallIsReportedWithItsLineAndRenderingGoesOn) {
  const std::string file = scratch("screen.raw");
  const RenderRun run = render(
      "brush red solid 255 0 0\n"
      "blt screen 0 0 none 0 0 8 8 0x01F00021 red\n"  // bits 24-31 set: refused
      "blt screen 0 0 none 0 0 8 8 PATCOPY red\n"
      "blt screen 8 0 none 0 0 8 8 0x01F00021 red\n"
      "expect 0\n"  // tested: the script's own business
      "dump screen " +
      file + "\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, scratch("script.orv") +
                         ":2: BITBLT refused the call (returned 0); "
                         "rendering goes on\n");
  EXPECT_NE(run.out.find(", 1 refused, 0 simulated, "), std::string::npos) << run.out;
  const Pixels p = dumped(file);
  ASSERT_TRUE(p.complete());
  EXPECT_EQ(p.at(7, 7), pixel(255, 0, 0));
  EXPECT_EQ(p.at(8, 0), 0u);

  const RenderRun failed = render("blt screen 0 0 none 0 0 8 8 0x01F00021\nexpect 1\n");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, scratch("script.orv") + ":2: expect: the last call returned 0, not 1\n");
}

// The saved area reaches past the red block, so it holds red and black. The blue fill then covers
// all of it, and any old pixel found there afterwards must come from the restore. A restore with
// the wrong rectangle must leave the save usable, and discard still finds it after the right one.
TEST_P(ScriptBltTest, TheSaveUnderStorePutsTheScreenBack) {
  const std::string before = scratch("before.raw"), after = scratch("after.raw");
  const bool keeps = screen().bpp != 16;  // drv32k keeps nothing and answers 0
  const std::string result = keeps ? "1" : "0";
  const RenderRun run = render(
      "brush red solid 255 0 0\nbrush blue solid 0 0 255\n"
      "blt screen 20 20 none 0 0 60 40 PATCOPY red\n"
      "dump screen " +
      before +
      "\n"
      "save 30 30 130 90\nexpect " +
      result +
      "\n"
      "save 30 30 130 90\nexpect 0\n"  // one area at a time
      "blt screen 0 0 none 0 0 200 200 PATCOPY blue\n"
      "restore 30 30 131 90\nexpect 0\n"  // not the rectangle saved
      "restore 30 30 130 90\nexpect " +
      result +
      "\n"
      "discard\nexpect " +
      result +
      "\n"
      "dump screen " +
      after + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Pixels p = dumped(before), q = dumped(after);
  ASSERT_TRUE(p.complete() && q.complete());
  const uint32_t blue = pixel(0, 0, 255);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 150; ++x) {
      const bool saved = x >= 30 && x < 130 && y >= 30 && y < 90;
      // Where the save is kept, (40, 40) returns to red and (100, 80) to black, while (29, 30),
      // one column outside, stays blue. On drv32k all three stay blue.
      const uint32_t want = keeps && saved ? p.at(x, y) : (x < 200 && y < 200 ? blue : 0);
      ASSERT_EQ(q.at(x, y), want) << x << "," << y;
    }
}

TEST_P(ScriptBltTest, PatternBrushAtAnOriginInTheDrawingModeColoursAndAHollowBrush) {
  const std::string file = scratch("screen.raw"), before = scratch("before.png");
  // The order matters: the screenshot is taken before the final one-pixel WHITENESS and the dump
  // after it, so the two differ at (0, 0).
  const RenderRun run = render(
      "bitmap p 8 8 mono\nset p 0 0 1 0 0 0 0 0 0 1\nset p 0 1 1 1 0 0 0 0 0 0\n"
      "origin 3 5\nbrush pb pattern p\n"
      "textcolor 255 0 0\nbkcolor 0 0 255\n"
      "blt screen 0 0 none 0 0 16 16 PATCOPY pb\n"
      "png " +
      before +
      "\n"
      "brush h hollow\nexpect 1\n"
      "blt screen 20 0 none 0 0 8 8 PATCOPY h\nexpect 1\n"
      "blt screen 0 0 none 0 0 1 1 WHITENESS\n"  // after the screenshot
      "dump screen " +
      file + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Pixels p = dumped(file);
  ASSERT_TRUE(p.complete());
  // Pattern cell (0, 0) falls on pixels congruent to the origin; a 1 bit takes the
  // background colour, a 0 bit the text colour.
  const uint8_t rows[8][8] = {{1, 0, 0, 0, 0, 0, 0, 1}, {1, 1}};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Whitened after the pattern was drawn, so it is checked separately below.
      if (x == 0 && y == 0) continue;
      // Adding 8 keeps the remainder from going negative left of and above the origin. (3, 5) is
      // cell (0, 0), a 1; (2, 5) wraps to column 7, also a 1; (1, 0) is row 3, column 6, a 0.
      const bool one = rows[(y - 5 + 8) % 8][(x - 3 + 8) % 8];
      ASSERT_EQ(p.at(x, y), one ? pixel(0, 0, 255) : pixel(255, 0, 0)) << x << "," << y;
    }
  EXPECT_EQ(p.at(0, 0) & 0x7FFF, white() & 0x7FFF);              // drv32k's bit 15 is no colour
  for (int x = 20; x < 28; ++x) EXPECT_EQ(p.at(x, 3), 0u) << x;  // the hollow brush drew nothing
  // The screenshot taken before the last fill shows the pattern's text colour there.
  const board::Frame shot = gdi::readPng(before);
  // The frame as the script left it, so it includes the last fill. Its neighbour (1, 0) must match
  // the earlier screenshot, since that fill covered one pixel only.
  const board::Frame last = gdi::readPng(run.png);
  EXPECT_NE(shot.at(0, 0), last.at(0, 0));
  EXPECT_EQ(shot.at(0, 0), shot.at(1, 0));
  EXPECT_EQ(last.at(1, 0), shot.at(1, 0));
}

TEST_P(ScriptBltTest, HatchedBrushesLineUpWithTheirOrigin) {
  const std::string file = scratch("screen.raw");
  const RenderRun run = render(
      "brush h hatch horizontal 255 0 0 0 0 255\n"
      "blt screen 0 0 none 0 0 16 16 PATCOPY h\n"
      "origin 2 3\nbrush v hatch vertical 255 0 0 0 0 255\n"
      "blt screen 16 0 none 0 0 16 16 PATCOPY v\n"
      "dump screen " +
      file + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const Pixels p = dumped(file);
  ASSERT_TRUE(p.complete());
  // Hatch lines in the brush colour over the background: the horizontal hatch's row 0 and
  // the vertical hatch's column 0, moved to the origin.
  const uint32_t line = pixel(255, 0, 0), back = pixel(0, 0, 255);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      // The left half is drawn before any origin command, so its lines fall on y = 0 and 8. The
      // right half starts at 16, a multiple of 8, so origin x = 2 puts its lines at x = 18 and 26.
      const bool on = x < 16 ? y % 8 == 0 : x % 8 == 2;
      ASSERT_EQ(p.at(x, y), on ? line : back) << x << "," << y;
    }
}

// Depth and size must agree with what each machine really gives, since the renderer is not told
// them; a wrong size makes complete() fail.
INSTANTIATE_TEST_SUITE_P(Screens, ScriptBltTest,
                         ::testing::Values(Screen{{"drv800", 16}, 4, 800, 600},
                                           Screen{{"drv1024", 256}, 8, 1024, 768},
                                           Screen{{"drv32k", 256}, 16, 640, 480}),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                           // GoogleTest needs unique names made of letters, digits and
                           // underscores, such as drv800_bpp4.
                           return std::string(info.param.machine.build) + "_bpp" +
                                  std::to_string(info.param.bpp);
                         });

}  // namespace
}  // namespace orvane::tools::render_test
