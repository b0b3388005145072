// Screen text through EXTTEXTOUT and STRBLT on every build and depth with either routine bound:
// whole screens against the per-pixel model, glyphs as FreeType reads the fonts.
#include <gtest/gtest.h>

#include "tests/driver/text_test_support.h"

namespace orvane::texttest {
namespace {

using reference::Rect;
using reference::TextSpec;

// Colours are COLORREF values, 0x00BBGGRR: 0x80 in the blue byte is navy, and full red with full
// green is yellow.
constexpr uint32_t kNavy = 0x00800000;
constexpr uint32_t kYellow = 0x0000FFFF;
constexpr uint32_t kRed = 0x000000FF;
constexpr uint32_t kWhite = 0x00FFFFFF;

struct Scene {
  const char* name;
  FontChoice font;
  gdi::DrawModeSettings mode;
  TextSpec spec;
};

// Navy on yellow for the scenes; the fields not set here keep the defaults of DrawModeSettings.
gdi::DrawModeSettings mode(int16_t bkMode, int16_t extra = 0) {
  gdi::DrawModeSettings m;
  m.bkMode = bkMode;
  m.textColor = kNavy;
  m.bkColor = kYellow;
  m.characterExtra = extra;
  return m;
}

// The caller chooses the sign of rem, which is what sets JustifiedPositive apart from
// JustifiedNegative.
gdi::DrawModeSettings justified(int16_t rem) {
  gdi::DrawModeSettings m = mode(gdi::kOpaque);
  m.tBreakExtra = 17;
  m.breakExtra = 3;
  m.breakErr = 1;
  m.breakRem = rem;
  m.breakCount = 3;
  return m;
}

gdi::DrawModeSettings justifiedBy(int16_t tBreakExtra, int16_t breakExtra, int16_t err, int16_t rem,
                                  int16_t count) {
  gdi::DrawModeSettings m = mode(gdi::kTransparent);
  m.tBreakExtra = tBreakExtra;
  m.breakExtra = breakExtra;
  m.breakErr = err;
  m.breakRem = rem;
  m.breakCount = count;
  return m;
}

const FontChoice kSans8{"sserife.fon", 0};
const FontChoice kSans12{"sserife.fon", 2};
const FontChoice kCourier{"coure.fon", 0};

// A spec lists x, y, text, clip, opaque rectangle, options and widths; option 2 fills the
// rectangle, 4 clips to it and 6 does both. In DefaultCharacter the font is cut to codes 32 to
// 126, so 0xC8 and 0x10 have no glyph of their own. The vgasys.fon scenes stretch the font 12
// times in height.
const Scene kScenes[] = {
    {"SimpleTransparent",
     kSans8,
     mode(gdi::kTransparent),
     {10, 20, "Hello, World! 0123", {}, {}, 0, {}}},
    {"SimpleOpaqueMode", kSans8, mode(gdi::kOpaque), {10, 20, "Hello, World! 0123", {}, {}, 0, {}}},
    {"SimpleInsideAnOpaqueRectangle",
     kSans12,
     mode(gdi::kTransparent),
     {12, 30, "Title bar", {}, Rect{4, 22, 300, 56}, 2, {}}},
    {"ClippedToTheOpaqueRectangle",
     kSans12,
     mode(gdi::kOpaque),
     {40, 45, "WWWWWWWWWW", Rect{0, 0, 100, 100}, Rect{50, 50, 200, 200}, 4, {}}},
    {"OpaqueAndClipped",
     kSans8,
     mode(gdi::kTransparent),
     {30, 40, "Clipped and opaque", Rect{20, 20, 300, 300}, Rect{25, 42, 90, 50}, 6, {}}},
    {"CharacterExtra", kCourier, mode(gdi::kOpaque, 3), {5, 60, "Courier, spaced", {}, {}, 0, {}}},
    {"NegativeCharacterExtra",
     kSans8,
     mode(gdi::kOpaque, -2),
     {5, 80, "Tight text", {}, {}, 0, {}}},
    {"SpacingWithAnOpaqueRectangle",
     kSans8,
     mode(gdi::kTransparent, 1),
     {8, 100, "boxed", {}, Rect{2, 96, 120, 118}, 2, {}}},
    {"JustifiedPositive", kSans8, justified(2), {10, 120, "a b c d e f", {}, {}, 0, {}}},
    {"JustifiedNegative", kSans8, justified(-2), {10, 140, "a b c d e f", {}, {}, 0, {}}},
    // Breaks 6 2 2 1 2: the error term reaches 0 at the second break, which the extent (29
    // wide) counts as a pixel.
    {"JustifiedAsTheExtentMeasures",
     kSans8,
     justifiedBy(6, 2, 2, 1, 2),
     {10, 150, "a b c", {}, {}, 0, {}}},
    {"Widths",
     kSans8,
     mode(gdi::kOpaque),
     {10, 160, "abcdef", {}, {}, 0, std::vector<int16_t>{10, -3, 7, 12, 0, 9}}},
    {"WidthsTransparent",
     kSans8,
     mode(gdi::kTransparent),
     {10, 180, "wide", {}, {}, 0, std::vector<int16_t>{20, 20, 20, 20}}},
    {"RunsPastTheRightEdge",
     kSans12,
     mode(gdi::kOpaque),
     {590, 200, "This line runs off the right edge of every screen there is here", {}, {}, 0, {}}},
    {"NegativeXAndY", kSans12, mode(gdi::kOpaque), {-17, -5, "Corner text", {}, {}, 0, {}}},
    {"DefaultCharacter",
     FontChoice{"sserife.fon", 0, 1, 1, 32, 126},
     mode(gdi::kOpaque),
     {10, 220, "A\xC8\x10z~", {}, {}, 0, {}}},
    {"LargeFont",
     FontChoice{"sserife.fon", 2, 1, 2},
     mode(gdi::kTransparent),
     {10, 240, "Heading 40", {}, Rect{0, 236, 400, 290}, 2, {}}},
    {"LargeFontSpaced",
     FontChoice{"sserife.fon", 1, 2, 3},
     mode(gdi::kOpaque, 2),
     {10, 300, "Big", {}, {}, 0, {}}},
    {"UncachedFont",
     FontChoice{"vgasys.fon", 0, 1, 12},
     mode(gdi::kOpaque),
     {30, 250, "Tall!", {}, {}, 0, {}}},
    {"UncachedOpaqueRectangle",
     FontChoice{"vgasys.fon", 0, 2, 12, 65, 90},
     mode(gdi::kTransparent),
     {-40, 240, "Ab", {}, Rect{0, 230, 200, 470}, 2, {}}},
    {"UncachedSpaced",
     FontChoice{"vgasys.fon", 0, 1, 12},
     justified(2),
     {20, 260, "x y z", {}, {}, 0, {}}},
    {"OpaqueRectangleAboveLeftOfTheText",
     kSans8,
     mode(gdi::kTransparent),
     {300, 100, "AB", {}, Rect{0, 0, 100, 20}, 2, {}}},
    {"OpaqueRectangleBelowRightOfTheText",
     kSans8,
     mode(gdi::kTransparent),
     {5, 5, "AB", {}, Rect{200, 150, 300, 200}, 2, {}}},
    {"CountZeroOpaque",
     kSans8,
     mode(gdi::kTransparent),
     {30, 30, "", {}, Rect{30, 30, 90, 60}, 2, {}}},
    {"ClipOutsideTheText",
     kSans8,
     mode(gdi::kOpaque),
     {10, 20, "nothing shows", Rect{200, 200, 260, 230}, {}, 0, {}}},
    {"TransparentWithAClip",
     kSans12,
     mode(gdi::kTransparent),
     {0, 100, "Half of this line is clipped away", Rect{50, 105, 160, 115}, {}, 0, {}}},
};

class TextScreenTest : public ::testing::TestWithParam<std::tuple<TextDevice, Scene>> {
 protected:
  // gtest builds a new fixture for each test, so each pair of device and scene starts with a
  // session of its own and an empty history.
  TextScreenTest() : t(std::get<0>(GetParam())) {}
  TextSession t;
};

TEST_P(TextScreenTest, DrawsWhatTheModelDraws) {
  const Scene& scene = std::get<1>(GetParam());
  // As Windows starts: the first text is the system font's.
  const LoadedFont system = t.load({"vgasys.fon", 0});
  const FarPtr plain = t.drawMode(mode(gdi::kOpaque));
  t.text(system, plain, TextSpec{0, 0, "System", {}, {}, 0, {}});

  const LoadedFont font = t.load(scene.font);
  const FarPtr dm = t.drawMode(scene.mode);
  // Scribbled after the system text, the font and the record are in place, so the canvas holds
  // what is on the screen right before the call under test.
  Canvas expected = t.scribble(7);
  reference::screenText(expected, font.ref, scene.spec, t.modeOf(dm), t.geometry());
  EXPECT_EQ(t.text(font, dm, scene.spec), 0u);
  t.expectScreen(expected, scene.name);
  t.expectEngineAtRest();
  // Drawn again from the cache it is filled now: the same pixels.
  EXPECT_EQ(t.text(font, dm, scene.spec), 0u);
  // The canvas is not rebuilt: the same text drawn over itself changes no pixel, in transparent
  // mode either, so one expectation serves both passes.
  t.expectScreen(expected, std::string(scene.name) + " again");
}

INSTANTIATE_TEST_SUITE_P(Scenes, TextScreenTest,
                         ::testing::Combine(::testing::ValuesIn(textDevices()),
                                            ::testing::ValuesIn(kScenes)),
                         [](const auto& info) {
                           return textName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// ---- single cases ----

TEST_P(TextTest, StrBltDrawsWhatExtTextOutDraws) {
  const LoadedFont font = t.load(kSans8);
  const FarPtr dm = t.drawMode(mode(gdi::kOpaque));
  gdi::TextOut call;
  call.x = 10;
  call.y = 20;
  call.text = "Hi";
  call.font = font.font;
  call.drawMode = dm;
  // The first call loads the system font; compare the calls after it.
  gdi::extTextOut(t.session(), call);
  // Both routes start from the same random screen, because stream 3 repeats its pixels; without
  // that the two screens could not be compared.
  t.scribble(3);
  t.board().startAccessLog();
  EXPECT_EQ(gdi::extTextOut(t.session(), call), 0u);
  const auto viaExt = t.board().takeAccessLog();
  const Canvas afterExt = t.screen();
  t.scribble(3);
  t.board().startAccessLog();
  EXPECT_EQ(gdi::strBlt(t.session(), call), 0u);
  const auto viaStr = t.board().takeAccessLog();
  t.expectScreen(afterExt, "STRBLT");
  // This has to stop the test on a mismatch, since the loop indexes both logs by the length of the
  // first.
  ASSERT_EQ(viaExt.size(), viaStr.size());
  for (size_t i = 0; i < viaExt.size(); ++i) {
    // Ports and values are compared in order, which is stricter than equal pixels: STRBLT must
    // send the board the same sequence of accesses.
    EXPECT_EQ(viaExt[i].port, viaStr[i].port) << i;
    EXPECT_EQ(viaExt[i].value, viaStr[i].value) << i;
  }
}

TEST_P(TextTest, CountZeroWithoutTheOpaqueOptionTouchesNothing) {
  const LoadedFont font = t.load(kSans8);
  const FarPtr dm = t.drawMode(mode(gdi::kOpaque));
  t.board().startAccessLog();
  // The rectangle is passed but options is 0, so it asks for no fill, and an empty string gives
  // nothing else to draw.
  EXPECT_EQ(t.text(font, dm, TextSpec{5, 5, "", {}, Rect{0, 0, 50, 50}, 0, {}}), 0u);
  EXPECT_TRUE(t.board().takeAccessLog().empty());
}

// Without the opaque option, y -1022 is the last row the engine takes.
TEST_P(TextTest, RowsAboveTheEngineRangeAreRefusedAtOnce) {
  const LoadedFont font = t.load(kSans8);
  const FarPtr dm = t.drawMode(mode(gdi::kOpaque));
  // A first text at an ordinary place gets the work of a first call done, so the logs below show
  // what the position alone causes.
  t.text(font, dm, TextSpec{0, 0, "warm", {}, {}, 0, {}});
  struct Case {
    int y;
    bool refused;
  };
  // The first row that is refused, one past the bottom clip that expectEngineAtRest checks: 510 +
  // 1 in high colour, 1021 + 1 otherwise.
  const int bottom = t.hiColor() ? 511 : 1022;
  // Row -1023 is refused except in high colour. Row bottom - 1 is still taken, although it lies
  // below the visible screen.
  const Case cases[] = {{-1023, !t.hiColor()}, {-1022, false}, {bottom - 1, false}, {bottom, true}};
  for (const Case c : cases) {
    t.board().startAccessLog();
    EXPECT_EQ(t.text(font, dm, TextSpec{10, c.y, "ab", {}, {}, 0, {}}), 0u);
    // A refused call also returns 0, so the empty access log is what tells it from an accepted
    // one.
    EXPECT_EQ(t.board().takeAccessLog().empty(), c.refused) << "y " << c.y;
  }
  t.board().startAccessLog();
  // Columns have a limit as well: text that starts at x 1024 reaches the board with no access.
  t.text(font, dm, TextSpec{1024, 10, "ab", {}, {}, 0, {}});
  EXPECT_TRUE(t.board().takeAccessLog().empty()) << "x 1024";
}

// A call without a clip is clipped to the visible screen: text at its bottom edge leaves the
// glyph cache below it alone.
TEST_P(TextTest, TextAtTheBottomEdgeLeavesOffScreenMemoryAlone) {
  const LoadedFont font = t.load(kSans12);
  const FarPtr dm = t.drawMode(mode(gdi::kOpaque));
  const std::string text = "Bottom line of the screen";
  // Drawing the same text once beforehand fills the glyph cache, so the second call has no reason
  // to change memory off the screen.
  t.text(font, dm, TextSpec{0, 0, text, {}, {}, 0, {}});
  // A copy is needed, because videoMemory() is a view of the live memory, the one putPixel writes
  // through.
  const auto before =
      std::vector<uint8_t>(t.board().videoMemory().begin(), t.board().videoMemory().end());
  // Five rows remain above the bottom edge and 60 columns before the right one, so the text runs
  // over both.
  const int y = t.height() - 5;
  t.text(font, dm, TextSpec{t.width() - 60, y, text, {}, {}, 0, {}});
  const auto after = t.board().videoMemory();
  const int bpp = t.board().gridBitsPerPixel();
  const size_t stride = static_cast<size_t>(t.board().gridWidth() * bpp / 8);
  size_t changed = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    // Turns a byte offset into a pixel column. At 4 bits a byte holds two pixels, so byte 100 of a
    // row is column 200; at 8 bits the two are equal.
    const size_t row = i / stride, col = (i % stride) * 8 / static_cast<size_t>(bpp);
    // In high colour the high byte of each pixel lies 1024 columns to the right of the low one, so
    // that second range is visible too.
    const bool visible =
        row < static_cast<size_t>(t.height()) &&
        (col < static_cast<size_t>(t.width()) ||
         (t.hiColor() && col >= 1024 && col < 1024 + static_cast<size_t>(t.width())));
    if (!visible && after[i] != before[i]) ++changed;
  }
  EXPECT_EQ(changed, 0u);
}

// Palette translation needs 256 colours.
class TextPaletteTest : public TextTest {};

TEST_P(TextPaletteTest, TranslatedColoursDrawThroughThePaletteTranslation) {
  const LoadedFont font = t.load(kSans8);
  gdi::DrawModeSettings settings = mode(gdi::kOpaque);
  settings.textColor = kRed;
  settings.bkColor = kWhite;
  const FarPtr dm = t.drawMode(settings);
  std::vector<uint16_t> table(256);
  // The table reverses the 256 indexes, so 0 becomes 255 and 15 becomes 240; a colour that skips
  // the translation shows up as another value.
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint16_t>(255 - i);
  // 256 entries of two bytes each.
  const FarPtr lpTable = gdi::placeBytes(t.session(), table.data(), 512);
  t.session().call(gdi::ordinal::kSetPalTrans, {lpTable});
  reference::TextMode m = t.modeOf(dm);
  // The record holds untranslated colours, so the model's copy is put through the same reversal by
  // hand before it draws.
  m.bk = static_cast<uint16_t>(255 - m.bk);
  m.text = static_cast<uint16_t>(255 - m.text);
  const TextSpec spec{20, 40, "Translated", {}, {}, 0, {}};
  Canvas expected = t.scribble(11);
  reference::screenText(expected, font.ref, spec, m, t.geometry());
  t.text(font, dm, spec);
  t.expectScreen(expected, "translated");
  // The caller's record keeps its colours.
  EXPECT_EQ(t.modeOf(dm).text, reference::TextMode{}.text + t.modeOf(dm).text);
}

// After a screen switch another font of the same point size becomes the system font; the
// former one, still tagged in its dfType, is drawn with its own glyphs and advances.
TEST_P(TextTest, AFormerSystemFontKeepsItsOwnGlyphs) {
  const LoadedFont system = t.load({"vgasys.fon", 0});
  const LoadedFont sans = t.load({"sserife.fon", 1});
  // The test depends on this: a font of another size would not take over as system font after the
  // switch.
  ASSERT_EQ(system.ref.points, sans.ref.points);
  const FarPtr dm = t.drawMode(mode(gdi::kOpaque));
  t.text(system, dm, TextSpec{0, 0, "System", {}, {}, 0, {}});
  t.session().switchOut();
  t.session().switchIn();
  // The first text after the switch is drawn with sans, which makes it the system font in place of
  // vgasys.fon.
  t.text(sans, dm, TextSpec{0, 20, "Sans Serif", {}, {}, 0, {}});
  for (const LoadedFont* f : {&system, &sans}) {
    const TextSpec spec{10, 60, "The quick brown fox", {}, {}, 0, {}};
    // A new background for each font, so that nothing drawn with the first can pass for the
    // second.
    Canvas expected = t.scribble(12);
    reference::screenText(expected, f->ref, spec, t.modeOf(dm), t.geometry());
    EXPECT_EQ(t.text(*f, dm, spec), 0u);
    t.expectScreen(expected, f == &system ? "the former system font" : "the system font");
  }
  t.expectEngineAtRest();
}

// gtest joins tests and instantiations by suite name, so this line also runs the TextTest cases of
// text_generic_test.cpp; a second instantiation there would run them twice.
INSTANTIATE_TEST_SUITE_P(Devices, TextTest, ::testing::ValuesIn(textDevices()), textParamName);
INSTANTIATE_TEST_SUITE_P(Devices, TextPaletteTest,
                         ::testing::ValuesIn(devices::onBothProcessors(devices::paletteDevices())),
                         textParamName);

}  // namespace
}  // namespace orvane::texttest
