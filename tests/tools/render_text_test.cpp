// orvane render's text commands: fonts read as the script is parsed, the drawing mode's
// spacing values, text and strblt drawing what the same calls made directly draw, extents and
// character widths printed, and the errors of each.
#include <gtest/gtest.h>

#include "gdi/draw_mode.h"
#include "gdi/fonts.h"
#include "gdi/session.h"
#include "gdi/text.h"
#include "tests/tools/render_test_support.h"

namespace orvane::tools::render_test {
namespace {

// Checks the text commands by computing the expected result a second way, through the gdi library
// itself. For drawing, a script's screen dump is compared with a second session on which the same
// calls are made by hand; for extents and widths, the printed numbers are compared with the
// metrics of the font file. Rejected lines are judged by status 2 and a part of the message. The
// tests need the .fon files installed, since sizes, heights and glyph widths come from them.
std::vector<uint8_t> dumpOf(const RenderRun& run, const std::string& path) {
  EXPECT_EQ(run.status, 0) << run.err;
  return readBytes(path);
}

// The visible screen's pixel values of a session, as `dump screen` writes them (8 bits).
std::vector<uint8_t> screenOf(gdi::Session& s) {
  std::vector<uint8_t> v;
  board::S3Board& b = s.machine().board();
  // Row by row and one byte a pixel, the order the dump has, so that the two vectors can be
  // compared whole.
  for (int y = 0; y < s.gdiInfo().dpVertRes; ++y)
    for (int x = 0; x < s.gdiInfo().dpHorzRes; ++x) v.push_back(b.pixel(x, y));
  return v;
}

TEST(RenderTextTest, TextDrawsWhatTheSameCallsDrawDirectly) {
  const std::string dump = scratch("screen.raw");
  const RenderRun run = renderScript(
      "font sans sserife.fon 10 range 32 126\n"
      "font big sserife.fon #0 scale 2 3 layout 3\n"
      "textcolor 255 0 0\n"
      "bkcolor 0 0 255\n"
      "text screen 10 20 sans \"Quote \\\" and \\\\ and \\x41 # kept\" opaque 5 15 300 45 "
      "options opaque,clipped\n"
      "bkmode transparent\n"
      "charextra 3\n"
      "breaks 10 2 1 1 2\n"
      "text screen 10 60 sans \"a b c\" clip 0 0 200 200\n"
      "charextra 0\n"
      "breaks 0 0 0 0 0\n"
      "text screen 10 90 sans \"wide\" widths 20 -5 20 20\n"
      "strblt screen 10 120 big \"Big\" clip 0 0 60 400\n"
      "dump screen " +
      dump + "\n");
  const std::vector<uint8_t> rendered = dumpOf(run, dump);

  // A fresh session on renderScript's default build. From here each call repeats one script line
  // in the script's order, since later text is drawn over what earlier lines left.
  gdi::Session s("drv1024");
  // The script gives `sans` no layout, so it takes the one bound to the session; `big` asks for
  // layout 3 and gets it explicitly.
  const auto sans =
      gdi::loadFont(s, gdi::resolveFont({"sserife.fon", 10, {}, 1, 1, std::make_pair(32, 126)}),
                    gdi::boundLayout(s));
  const auto big =
      gdi::loadFont(s, gdi::resolveFont({"sserife.fon", {}, 0, 2, 3, {}}), gdi::kLayout3);
  gdi::DrawModeSettings m;
  // Red is the low byte of a colour, so the script's 255 0 0 becomes 0x000000FF and 0 0 255
  // becomes 0x00FF0000.
  m.textColor = 0x000000FF;
  m.bkColor = 0x00FF0000;
  gdi::TextOut a;
  a.x = 10;
  a.y = 20;
  a.text = "Quote \" and \\ and A # kept";
  a.font = sans;
  // The settings in m build up as the script's do, and a new drawing mode is made from them after
  // each change; transparent, once set, holds for the remaining text.
  a.drawMode = gdi::createDrawMode(s, m);
  a.opaque = driver::RECT{5, 15, 300, 45};
  a.options = gdi::kEtoOpaque | gdi::kEtoClipped;
  gdi::extTextOut(s, a);
  m.bkMode = gdi::kTransparent;
  m.characterExtra = 3;
  // In the order the `breaks` command takes its five values. The count of 2 matches the two spaces
  // in "a b c".
  m.tBreakExtra = 10, m.breakExtra = 2, m.breakErr = 1, m.breakRem = 1, m.breakCount = 2;
  gdi::TextOut b;
  b.x = 10;
  b.y = 60;
  b.text = "a b c";
  b.font = sans;
  b.drawMode = gdi::createDrawMode(s, m);
  b.clip = driver::RECT{0, 0, 200, 200};
  gdi::extTextOut(s, b);
  m.characterExtra = 0;
  m.tBreakExtra = m.breakExtra = m.breakErr = m.breakRem = m.breakCount = 0;
  // Copied from the call before, so whatever the script line does not name has to be cleared: here
  // the clip, and below the four widths, which would not fit the three characters of "Big".
  gdi::TextOut c = b;
  c.y = 90;
  c.text = "wide";
  c.clip.reset();
  c.drawMode = gdi::createDrawMode(s, m);
  c.widths = std::vector<int16_t>{20, -5, 20, 20};
  gdi::extTextOut(s, c);
  gdi::TextOut d = c;
  d.y = 120;
  d.text = "Big";
  d.font = big;
  d.widths.reset();
  d.clip = driver::RECT{0, 0, 60, 400};
  gdi::strBlt(s, d);
  // Compared inside EXPECT_TRUE so that a failure prints this message and not the contents of two
  // screens.
  EXPECT_TRUE(rendered == screenOf(s)) << "the rendered screen differs from the direct calls";
}

TEST(RenderTextTest, ExtentsAndWidthsArePrinted) {
  const gdi::RasterFont font = gdi::resolveFont({"coure.fon", {}, {}, 1, 1, {}});
  const RenderRun run = renderScript(
      "font c coure.fon\n"
      "extent c \"abcd\"\n"
      "charextra 1\n"
      "extent c \"abcd\"\n"
      "charwidth c 65 68\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string h = std::to_string(font.pixHeight());
  // Four cells of 8 give 32, and one extra pixel for each character makes it 36, while charwidth
  // still prints the bare 8. The summary begins with the PNG's name, so cutting there leaves just
  // the printed lines.
  EXPECT_EQ(run.out.substr(0, run.out.find(run.png)), "32 " + h + "\n36 " + h + "\n8 8 8 8\n");
}

TEST(RenderTextTest, BadLinesStopTheScriptWithWhatWasExpected) {
  struct Case {
    const char* script;
    const char* message;  // what follows "script.orv:LINE: "
  };
  // Indexes count from 0, so a file holding 3 fonts ends at #2. For charwidth the lower bound of
  // LAST is the FIRST just given, hence "from 70" in the message.
  const Case cases[] = {
      {"font f nosuch.fon", "font: nosuch.fon: no such font in"},
      {"font f sserife.fon 9",
       "font: /usr/share/wine/fonts/sserife.fon: no 9 pt font (it has 8, 10, 12)"},
      {"font f sserife.fon #7", "font: /usr/share/wine/fonts/sserife.fon: no font #7 (it holds 3)"},
      {"font f sserife.fon 8 #1", "font: expected one of POINTS and #INDEX"},
      {"font f sserife.fon scale 0", "font: expected SX, a number from 1 to 64, not '0'"},
      {"font f sserife.fon layout 4", "font: expected 2|3, a number from 2 to 3, not '4'"},
      {"text screen 0 0 f \"x\"", "text: expected FONT, a font made above with 'font', not 'f'"},
      {"font f coure.fon\ntext screen 0 0 f unquoted",
       "text: expected \"STRING\" in double quotes"},
      {"font f coure.fon\ntext screen 0 0 f \"bad \\q\"",
       "text: expected \"STRING\" in double quotes"},
      {"font f coure.fon\ntext screen 0 0 f \"open", "text: expected \"STRING\" in double quotes"},
      {"font f coure.fon\ntext screen 0 0 f \"ab\" widths 3", "text: expected one W a character"},
      {"font f coure.fon\ntext screen 0 0 f \"ab\" options sideways",
       "text: expected options opaque, clipped, opaque,clipped or a number"},
      {"font f coure.fon\nstrblt screen 0 0 f \"ab\" opaque 0 0 1 1",
       "strblt: expected clip, not 'opaque'"},
      {"breaks 1 2 3", "breaks: expected BREAKREM"},
      {"font f coure.fon\ncharwidth f 70 65",
       "charwidth: expected LAST, a number from 70 to 65535, not '65'"},
      {"font f coure.fon\ncharwidth f 0 65536",
       "charwidth: expected LAST, a number from 0 to 65535, not '65536'"},
  };
  for (const Case& c : cases) {
    const RenderRun run = renderScript(c.script);
    EXPECT_EQ(run.status, 2) << c.script;
    // A substring is enough, as the message is preceded by the script's path and line and may go
    // on after the part given here.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << "\n" << run.err;
  }
}

// GETCHARWIDTH takes 16-bit codes: past the font's last one it gives the default width.
TEST(RenderTextTest, WidthsOfCodesPastTheFontAreItsDefaultWidth) {
  // Font 0 of the file is the 8 pt face the script asks for. With 255 as its last code, the range
  // 255 to 258 covers one real glyph and three codes past the end.
  const gdi::RasterFont f = gdi::readFontFile(gdi::findFontFile("sserife.fon"))[0];
  ASSERT_EQ(f.lastChar(), 255);
  const RenderRun run = renderScript("font f sserife.fon 8\ncharwidth f 255 258\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string last = std::to_string(f.glyphFor(255).width);
  // The default character is stored as an offset from the first one, so the two are added to get
  // its code.
  const std::string dflt = std::to_string(f.glyphFor(f.firstChar() + f.defaultChar()).width);
  EXPECT_EQ(run.out.substr(0, run.out.find(run.png)),
            last + " " + dflt + " " + dflt + " " + dflt + "\n");
}

// A font's index is written with '#', which starts a comment anywhere else.
TEST(RenderTextTest, AnIndexIsNotAComment) {
  const RenderRun run = renderScript("font f sserife.fon #2   # the 12 pt face\nextent f \"W\"\n");
  ASSERT_EQ(run.status, 0) << run.err;
  const gdi::RasterFont f = gdi::readFontFile(gdi::findFontFile("sserife.fon"))[2];
  // rfind with position 0 tests for a prefix: the extent must open the output, and what follows it
  // is left unchecked.
  EXPECT_EQ(run.out.rfind(std::to_string(f.glyphFor('W').width) + " 20\n", 0), 0u) << run.out;
}

}  // namespace
}  // namespace orvane::tools::render_test
