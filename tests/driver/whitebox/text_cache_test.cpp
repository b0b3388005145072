// The glyph cache's rules on this build: what is uploaded when, where glyphs go, how the scratch
// band and the directories change, and that what the cache cannot hold is still drawn.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/core/data_segment.h"
#include "driver/module/data_segment_layout.h"
#include "gdi/blt.h"
#include "gdi/objects.h"
#include "tests/driver/text_test_support.h"

namespace orvane::driver {
namespace {

using api::FarPtr;
using reference::Rect;
using reference::TextSpec;
using texttest::FontChoice;
using texttest::LoadedFont;
using texttest::TextDevice;
using texttest::TextSession;

DataSegmentLayout& dataSegmentOf(system::Machine& m, uint16_t module) {
  const uint16_t sel = m.modules().byHandle(module)->dataSelector;
  return *reinterpret_cast<DataSegmentLayout*>(
      m.segments().span(FarPtr(sel, 0), sizeof(DataSegmentLayout)));
}

// The devices of this build: 8 and 4 bits per pixel on the S3 builds that have both.
std::vector<TextDevice> devicesOfThisBuild() {
  return devices::devicesOf(kBuild.name, [](const TextDevice& d) { return !d.halfMegabyte(); });
}

// The cache lies below the visible rows on the 4 and 8 bit builds, starting at x = 0. On the
// high-colour build it lies to the right of column 640, starting at row 0.
constexpr int kH = kBuild.screenHeight;
constexpr int kCacheLeft = kHiColor ? 640 : 0;
constexpr int kBandTop = kHiColor ? 0 : kH;

class TextCacheTest : public ::testing::TestWithParam<TextDevice> {
 protected:
  TextCacheTest() : t(GetParam()) {}
  DataSegmentLayout& ds() { return dataSegmentOf(t.session().machine(), t.session().module()); }
  TextState& text() { return ds().text; }

  FarPtr mode(int16_t bkMode = gdi::kOpaque) {
    gdi::DrawModeSettings m;
    m.bkMode = bkMode;
    m.textColor = 0x00800000;
    m.bkColor = 0x0000FFFF;
    return t.drawMode(m);
  }

  // Rows uploaded into the cache by the logged accesses: one-byte monochrome expansions whose
  // row lies in off-screen memory.
  static int uploadedRows(const std::vector<board::PortAccess>& log) {
    // The position registers keep their value between commands, so the last x and y written are
    // remembered and judged when a command arrives. Expansions onto the visible screen, as for a
    // glyph drawn straight from the font, are not counted. A result of 0 therefore means either
    // that everything was cached already or that nothing was cached at all.
    int x = 0, y = 0, rows = 0;
    for (const auto& a : log) {
      if (!a.isWrite()) continue;
      if (a.port == 0x86E8) x = a.value & 0x7FF;
      if (a.port == 0x82E8) y = a.value & 0x7FF;
      if (a.port == 0x9AE8 && a.value == 0x41B3) {
        const bool offScreen = kHiColor ? (x >= 640 && x < 1024 && y < 512) : (y >= kH && y < 1022);
        rows += offScreen;
      }
    }
    return rows;
  }

  // Returns how many glyph rows the call uploaded, which tests compare with `rowsOf` or with 0. A
  // null `dm` stands for the default opaque mode.
  int draw(const LoadedFont& f, const TextSpec& s, FarPtr dm = {}) {
    t.board().startAccessLog();
    t.text(f, dm.isNull() ? mode() : dm, s);
    return uploadedRows(t.board().takeAccessLog());
  }

  // Draws and checks the visible screen against the model.
  void drawAndCompare(const LoadedFont& f, const TextSpec& s, const std::string& what,
                      FarPtr dm = {}) {
    if (dm.isNull()) dm = mode();
    // The model draws onto the same scribbled background the device holds, so the comparison also
    // catches pixels changed outside the text.
    reference::Canvas expected = t.scribble(21);
    reference::screenText(expected, f.ref, s, t.modeOf(dm), t.geometry());
    t.text(f, dm, s);
    t.expectScreen(expected, what);
    t.expectEngineAtRest();
  }

  // The upload cost expected for a string on an empty directory: the font's height for each
  // distinct glyph, skipping those of zero width. "Heading" has seven distinct letters, so a
  // 40-row font costs 280 rows. Characters are read as unsigned so that codes above 127 do not
  // turn negative.
  static int rowsOf(const reference::RefFont& f, const std::string& s, bool distinct = true) {
    std::vector<bool> seen(256);
    int rows = 0;
    for (unsigned char c : s) {
      const int i = f.index(c);
      if (f.width(i) == 0 || (distinct && seen[static_cast<size_t>(i)])) continue;
      seen[static_cast<size_t>(i)] = true;
      rows += f.height;
    }
    return rows;
  }

  TextSession t;
};

TEST_P(TextCacheTest, TheSystemFontIsLoadedWholeOnceAndTagged) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  // This is a pointer into the font in the machine's memory, not a copy, so `info[1]` read after
  // the first draw shows the tag the driver wrote there.
  const uint8_t* info = t.mem().span(sys.font, 2);
  EXPECT_EQ(text().systemFontLoaded, 0);
  // One letter is drawn, yet the rows of every glyph with a width are expected, because the system
  // font is uploaded whole rather than on demand.
  int all = 0;
  for (const auto& g : sys.ref.glyphs) all += g.width ? sys.ref.height : 0;
  EXPECT_EQ(draw(sys, TextSpec{0, 0, "A", {}, {}, 0, {}}), all);
  EXPECT_EQ(text().systemFontLoaded, 0xFF);
  EXPECT_EQ(text().systemFontReload, 0);
  EXPECT_EQ(info[1], kSystemFontTag);
  EXPECT_EQ(text().systemFontPoints, sys.ref.points);
  // The directory is indexed by distance from the font's first character, which is 32 here, so 'A'
  // is entry 33.
  const GlyphDirEntry& a = text().systemFontDir['A' - 32];
  EXPECT_EQ(a.width(), sys.ref.width('A' - 32));
  EXPECT_EQ(a.y >= kBandTop && a.y < kBandTop + 64, true);
  EXPECT_EQ(draw(sys, TextSpec{0, 20, "Anything at all", {}, {}, 0, {}}), 0);
  // The band is reset whole by the load.
  EXPECT_EQ(ds().core.scratchTop, kBuild.scratchTop);
  EXPECT_EQ(ds().core.scratchRows, kBuild.scratchRows);
  drawAndCompare(sys, TextSpec{5, 40, "System font, cached", {}, {}, 0, {}}, "system");
}

TEST_P(TextCacheTest, SmallFontsTakeTurnsBehindTheSystemFont) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  // The first font of at most 32 rows that is drawn takes the system font's role. The tests
  // therefore draw this one before any other small font, which would otherwise be tagged and
  // loaded whole.
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const SmallCachePos after = text().afterSystemFontPos;
  GlyphDirEntry systemDir[kSystemFontEntries];
  std::memcpy(systemDir, text().systemFontDir, sizeof systemDir);

  const LoadedFont a = t.load({"sserife.fon", 0});
  const LoadedFont b = t.load({"smalle.fon", 0});
  const std::string s = "Switching fonts";
  EXPECT_EQ(draw(a, TextSpec{0, 30, s, {}, {}, 0, {}}), rowsOf(a.ref, s));
  // Copied by value, because drawing the second font reuses the same directory and would change
  // the entry under a reference.
  const GlyphDirEntry first = text().smallFontDir[a.ref.index('S')];
  EXPECT_EQ(first.plane(), after.plane);
  EXPECT_EQ(draw(a, TextSpec{0, 30, s, {}, {}, 0, {}}), 0);
  EXPECT_EQ(draw(b, TextSpec{0, 50, s, {}, {}, 0, {}}), rowsOf(b.ref, s));
  // Only one small font is held at a time. Going back to the first costs its full upload again,
  // although it was complete two calls earlier.
  EXPECT_EQ(draw(a, TextSpec{0, 30, s, {}, {}, 0, {}}), rowsOf(a.ref, s));
  // Reloaded from the same place behind the system font.
  EXPECT_EQ(text().smallFontDir[a.ref.index('S')].x, first.x);
  EXPECT_EQ(std::memcmp(systemDir, text().systemFontDir, sizeof systemDir), 0);
  drawAndCompare(b, TextSpec{3, 70, s, {}, {}, 0, {}}, "second small font");
  drawAndCompare(sys, TextSpec{3, 90, "system still there", {}, {}, 0, {}}, "system");
}

TEST_P(TextCacheTest, AGlyphReachingTheStripsEndStartsTheNextStrip) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const LoadedFont a = t.load({"sserife.fon", 0});
  // Drawing a letter first makes this the current small font. Otherwise the draw below would count
  // as a change of font and reset the position that the test is about to set by hand.
  draw(a, TextSpec{0, 30, "a", {}, {}, 0, {}});
  const int w = a.ref.width(a.ref.index('W'));
  SmallCachePos& pos = text().smallCachePos[1];
  // x + w = 1024 exactly: the strip is full.
  pos.x = static_cast<uint16_t>(1024 - w);
  pos.row = 0;
  pos.plane = 2;
  draw(a, TextSpec{0, 30, "W", {}, {}, 0, {}});
  const GlyphDirEntry& g = text().smallFontDir[a.ref.index('W')];
  EXPECT_EQ(g.x, kCacheLeft);
  // Strips are as high as the font on the high-colour build and 32 rows high on the others. The
  // plane stays the same, since only the strip changes.
  EXPECT_EQ(g.y, kBandTop + (kHiColor ? a.ref.height : 32));
  EXPECT_EQ(g.plane(), 2);
  // One pixel less and it still fits.
  pos.x = static_cast<uint16_t>(1023 - a.ref.width(a.ref.index('M')));
  pos.row = 0;
  draw(a, TextSpec{0, 30, "M", {}, {}, 0, {}});
  EXPECT_EQ(text().smallFontDir[a.ref.index('M')].x, 1023 - a.ref.width(a.ref.index('M')));
  drawAndCompare(a, TextSpec{10, 30, "WMa", {}, {}, 0, {}}, "after the strip change");
}

// A new small font that does not fit the rows the system font leaves in its plane starts at
// row 0 of the next plane; one that just fits stays in the rows left.
TEST_P(TextCacheTest, ANewSmallFontTooTallForTheRowsLeftStartsTheNextPlane) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const LoadedFont a = t.load({"sserife.fon", 0});
  const LoadedFont b = t.load({"smalle.fon", 0});
  for (const auto& [f, rowsLeft] : {std::pair{&a, a.ref.height - 1}, std::pair{&b, b.ref.height}}) {
    SCOPED_TRACE(::testing::Message()
                 << rowsLeft << " rows left for a font " << f->ref.height << " rows tall");
    text().afterSystemFontPos = SmallCachePos{static_cast<uint16_t>(kCacheLeft + 100),
                                              static_cast<uint16_t>(64 - rowsLeft), 1};
    draw(*f, TextSpec{0, 30, "W", {}, {}, 0, {}});
    const GlyphDirEntry& g = text().smallFontDir[f->ref.index('W')];
    if (rowsLeft < f->ref.height) {
      EXPECT_EQ(g.x, kCacheLeft);
      EXPECT_EQ(g.y, kBandTop);
      EXPECT_EQ(g.plane(), 2);
    } else {
      EXPECT_EQ(g.x, kCacheLeft + 100);
      EXPECT_EQ(g.y, kBandTop + 64 - rowsLeft);
      EXPECT_EQ(g.plane(), 1);
    }
    drawAndCompare(*f, TextSpec{10, 50, "WWa", {}, {}, 0, {}}, "after the plane change");
  }
}

// The band has room for four planes; what does not fit is drawn from the font.
TEST_P(TextCacheTest, AFullSmallBandDrawsTheRestUncached) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const LoadedFont a = t.load({"sserife.fon", 2});
  draw(a, TextSpec{0, 30, "a", {}, {}, 0, {}});
  SmallCachePos& pos = text().smallCachePos[1];
  // Puts the position near the end of the last strip of the last plane. Planes are single bits, 1,
  // 2, 4 and 8, so a glyph that does not fit in the 4 columns left has no strip or plane to move
  // on to.
  pos.x = 1020;
  pos.row = static_cast<uint16_t>(kHiColor ? 64 - a.ref.height : 32);
  pos.plane = 8;
  const std::string s = "Band full";
  draw(a, TextSpec{0, 30, s, {}, {}, 0, {}});
  // Width 0 marks an entry as not cached, which is what sends the glyph to be drawn from the font.
  // The plane may step once past the last one, from 8 to 16, but must not move further with each
  // glyph that fails to fit.
  EXPECT_EQ(text().smallFontDir[a.ref.index('B')].width(), 0);
  EXPECT_LE(text().smallCachePos[1].plane, 16);
  drawAndCompare(a, TextSpec{10, 40, s, {}, Rect{5, 35, 200, 70}, 2, {}}, "uncached rest");
}

// A menu's save-under area sits at the top of the band, where the large strip goes.
TEST_P(TextCacheTest, ALargeFontLosesTheSaveUnderAreaAndTheSystemFontResetsTheBand) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const RECT menu{100, 100, 300, 200};
  const uint16_t saved = gdi::saveScreenBitmap(t.session(), menu, gdi::kSaveScreen);
  if constexpr (kHiColor) {
    EXPECT_EQ(saved, 0) << "drv32k keeps no save-under store";
  } else {
    ASSERT_EQ(saved, 1);
    // The area is 100 rows high, from 100 to 200, and those rows are taken off the top of the
    // band.
    EXPECT_EQ(ds().core.scratchTop, kBuild.scratchTop + 100);
  }
  const LoadedFont big = t.load({"sserife.fon", 2, 1, 2});
  draw(big, TextSpec{0, 60, "Heading", {}, {}, 0, {}});
  EXPECT_EQ(ds().saveScreen.ssbState & ssb_state::kLost, ssb_state::kLost);
  EXPECT_EQ(ds().core.scratchBandFlags & kSsbOwnsRows, 0);
  EXPECT_EQ(gdi::saveScreenBitmap(t.session(), menu, gdi::kRestoreScreen), 0);
  // A lost area can no longer be restored, yet discarding it still reports success where a save
  // was made.
  EXPECT_EQ(gdi::saveScreenBitmap(t.session(), menu, gdi::kDiscardScreen), kHiColor ? 0 : 1);
  // Loading the system font again (after a new hardware initialisation) resets the band.
  text().systemFontLoaded = 0;
  // Sets the two flags by hand to the state in which the next small font drawn is loaded as the
  // system font again.
  text().systemFontReload = 1;
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  EXPECT_EQ(ds().saveScreen.ssbState, 0);
  EXPECT_EQ(ds().core.scratchTop, kBuild.scratchTop);
  EXPECT_EQ(ds().core.scratchRows, kBuild.scratchRows);
}

TEST_P(TextCacheTest, ALargeFontTakesTheTopOfTheScratchBand) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const LoadedFont big = t.load({"sserife.fon", 2, 1, 2});
  // The figures below depend on this height: with 768 screen rows the band starts at 832 with 182
  // rows, and 40 rows for the strip leave 872 and 142.
  ASSERT_EQ(big.ref.height, 40);
  const std::string s = "Heading";
  EXPECT_EQ(draw(big, TextSpec{0, 60, s, {}, {}, 0, {}}), rowsOf(big.ref, s));
  EXPECT_EQ(text().largeFontDir[big.ref.index('H')].y, kBuild.scratchTop);
  EXPECT_EQ(ds().core.scratchTop, kBuild.scratchTop + 40);
  EXPECT_EQ(ds().core.scratchRows, kBuild.scratchRows - 40);
  EXPECT_EQ(ds().core.scratchBandFlags, kLargeGlyphsInBand);
  if constexpr (kBuild.screenHeight == 768 && !kHiColor) {
    EXPECT_EQ(ds().core.scratchTop, 872);
    EXPECT_EQ(ds().core.scratchRows, 142);
  }
  EXPECT_EQ(draw(big, TextSpec{0, 60, s, {}, {}, 0, {}}), 0);
  // Someone else took the band: the strip is loaded again.
  ds().core.scratchBandFlags = 0;
  // The flag alone decides whether the strip still counts as valid. With it cleared, every glyph
  // is uploaded again, although the directory had entries for all of them.
  EXPECT_EQ(draw(big, TextSpec{0, 60, s, {}, {}, 0, {}}), rowsOf(big.ref, s));
  drawAndCompare(big, TextSpec{4, 100, s, {}, {}, 0, {}}, "large");
}

TEST_P(TextCacheTest, AFifthStripEvictsTheLeastRecentlyUsedPlane) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const LoadedFont big = t.load({"sserife.fon", 1, 6, 3});  // 48 rows, glyphs some 50 wide
  // Both names refer to live driver state, so the loop condition sees the plane order and the
  // position as each draw leaves them. `order[0]` is the most recently used plane, and a nonzero
  // `order[3]` means that all four are in use.
  const uint8_t* order = text().largePlaneOrder;
  const LargeCachePos& pos = text().largeCachePos;
  // New glyphs one call at a time, until all four planes are used and the next one does not fit.
  int code = 33;
  for (; code < 256; ++code) {
    const int w = big.ref.width(big.ref.index(code));
    if (w == 0) continue;
    // Stops before drawing, so `code` is left at the first glyph that fits in no free space. The
    // assertion after the loop makes sure it ended here and not by running out of characters.
    if (order[3] != 0 && pos.x + w >= 1024) break;
    draw(big, TextSpec{0, 60, std::string(1, static_cast<char>(code)), {}, {}, 0, {}});
  }
  ASSERT_LT(code, 256);
  // Using the first glyph again makes its plane the most recent.
  draw(big, TextSpec{0, 60, "!", {}, {}, 0, {}});
  EXPECT_EQ(order[0], text().largeFontDir[big.ref.index('!')].plane());
  // Taken by value before the next draw, which moves this plane from the end of the order to its
  // front.
  const uint8_t victim = order[3];
  ASSERT_NE(victim, order[0]);
  // Only the new glyph is uploaded. The others on the evicted plane are dropped from the directory
  // and not loaded again until they are used.
  EXPECT_EQ(draw(big, TextSpec{0, 60, std::string(1, static_cast<char>(code)), {}, {}, 0, {}}),
            big.ref.height);
  const GlyphDirEntry& placed = text().largeFontDir[big.ref.index(code)];
  EXPECT_EQ(placed.plane(), victim);
  EXPECT_EQ(placed.x, kCacheLeft);
  EXPECT_EQ(order[0], victim);
  int onVictim = 0;
  for (const GlyphDirEntry& g : text().largeFontDir)
    onVictim += g.width() != 0 && g.plane() == victim;
  EXPECT_EQ(onVictim, 1) << "the evicted plane's glyphs are gone from the directory";
  // A string too long for four strips evicts its own glyphs; those are drawn from the font.
  std::string all;
  for (int c = 33; c < 127; ++c) all.push_back(static_cast<char>(c));
  // The doubled string has 188 characters at some 50 pixels each. Starting at -3000 puts roughly
  // the first 60 off the left edge, so the screen shows glyphs from well inside the string, after
  // planes have been reused.
  drawAndCompare(big, TextSpec{-3000, 100, all + all, {}, {}, 0, {}}, "evicting its own glyphs");
  drawAndCompare(big, TextSpec{5, 100, all.substr(60), {}, {}, 0, {}}, "evicting its own glyphs");
}

// Only where a font taller than the band still fits the screen's test.
constexpr int kTallerThanTheBand = kBuild.scratchRows + 1;  // 183 in drv1024
class TextCacheTallFontTest : public TextCacheTest {};

TEST_P(TextCacheTallFontTest, FontsTallerThanTheBandAreDrawnFromTheFont) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const int rows = kTallerThanTheBand;
  FontChoice tall{"vgasys.fon", 0, 1, 1, 65, 70};
  // Scale 16 rows up past the band; cut to a few codes so the font stays under 64 KB.
  tall.sy = (rows + 15) / 16;
  const LoadedFont f = t.load(tall);
  ASSERT_GT(f.ref.height, kBuild.scratchRows);
  EXPECT_EQ(draw(f, TextSpec{0, 0, "ABC", {}, {}, 0, {}}), 0);
  drawAndCompare(f, TextSpec{20, 10, "ABCDEF", {}, {}, 0, {}}, "uncached");
}

TEST_P(TextCacheTest, AFirstFontOver32RowsIsNotTheSystemFont) {
  // At 40 rows this font is too tall for the system font's role, so the role stays open until the
  // first small font is drawn below, even though that one comes second.
  const LoadedFont big = t.load({"sserife.fon", 2, 1, 2});
  draw(big, TextSpec{0, 0, "Big first", {}, {}, 0, {}});
  EXPECT_EQ(text().systemFontLoaded, 0);
  EXPECT_NE(t.mem().span(big.font, 2)[1], kSystemFontTag);
  const LoadedFont small = t.load({"sserife.fon", 0});
  draw(small, TextSpec{0, 50, "small second", {}, {}, 0, {}});
  EXPECT_EQ(text().systemFontLoaded, 0xFF);
  EXPECT_EQ(t.mem().span(small.font, 2)[1], kSystemFontTag);
  drawAndCompare(big, TextSpec{0, 60, "Big again", {}, {}, 0, {}}, "large after");
}

// The directory has room for 224 characters; a system font with more draws the rest from the font.
TEST_P(TextCacheTest, SystemFontCharactersPast224AreDrawnFromTheFont) {
  gdi::RasterFont f = TextSession::fileFont("vgasys.fon", 0);
  // 32 more codes in front: 0-31, each a copy of 'A'.
  const auto glyphA = f.glyphs['A' - 32];
  f.glyphs.insert(f.glyphs.begin(), 32, glyphA);
  f.setField8(gdi::fnt::kFirstChar, 0);
  // The default and break characters are stored relative to the first character. Moving the first
  // character down by 32 means adding 32 to both, or they would name different glyphs.
  f.setField8(gdi::fnt::kDefaultChar, static_cast<uint8_t>(f.defaultChar() + 32));
  f.setField8(gdi::fnt::kBreakChar, static_cast<uint8_t>(f.breakChar() + 32));
  LoadedFont lf;
  lf.font = gdi::loadFont(t.session(), f, t.layout());
  // The model's font is read separately and given the same 32 extra glyphs, so that both sides
  // index alike.
  lf.ref = reference::freeTypeFont(gdi::findFontFile("vgasys.fon"), 0);
  reference::RefGlyph a = lf.ref.glyphs['A' - 32];
  lf.ref.glyphs.insert(lf.ref.glyphs.begin(), 32, a);
  lf.ref.first = 0;
  lf.ref.defaultChar += 32;
  lf.ref.breakChar += 32;
  draw(lf, TextSpec{0, 0, "x", {}, {}, 0, {}});
  EXPECT_EQ(text().systemFontLoaded, 0xFF);
  // With the first character at 0, a code is its own directory index. 0x05, 'z' and '!' fall
  // inside the 224 entries, while 0xE0 (224), 0xF0 and 0xFF lie past the end, so one string mixes
  // both ways of drawing.
  drawAndCompare(lf, TextSpec{10, 30, "\x05z\xE0\xF0\xFF!", {}, {}, 0, {}}, "past 224");
}

TEST_P(TextCacheTest, LargeFontsWhileStagingAreDrawnFromTheFont) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const LoadedFont big = t.load({"sserife.fon", 2, 1, 2});
  // Set by hand to stand for staging in progress. The large strip shares the scratch band with
  // staging, so nothing may be uploaded there meanwhile.
  text().textStagingActive = 1;
  EXPECT_EQ(draw(big, TextSpec{0, 60, "Staging", {}, {}, 0, {}}), 0);
  drawAndCompare(big, TextSpec{0, 60, "Staging", {}, {}, 0, {}}, "uncached while staging");
  text().textStagingActive = 0;
}

// Text into a colour bitmap is staged in the scratch band, which loses what it held.
TEST_P(TextCacheTest, StagingAColourBitmapGivesUpTheLargeStrip) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const LoadedFont big = t.load({"sserife.fon", 2, 1, 2});
  const std::string s = "Strip";
  draw(big, TextSpec{0, 60, s, {}, {}, 0, {}});
  ASSERT_EQ(ds().core.scratchBandFlags, kLargeGlyphsInBand);
  gdi::BitmapImage image;
  image.width = 64;
  image.height = 16;
  image.planes = kHiColor ? 2 : 1;
  image.bitsPixel = static_cast<uint8_t>(kHiColor ? 8 : GetParam().bpp);
  // A row of 64 pixels takes 64 bytes at 8 bits per pixel and 32 bytes at 4. The high-colour
  // bitmap holds two such 8-bit planes.
  image.widthBytes = static_cast<int16_t>(64 * image.bitsPixel / 8);
  image.bits.assign(static_cast<size_t>(image.widthBytes * image.planes * 16), 0);
  const FarPtr bitmap = gdi::createBitmap(t.session(), image);
  const RECT menu{10, 10, 90, 40};
  const uint16_t saved = gdi::saveScreenBitmap(t.session(), menu, gdi::kSaveScreen);
  t.text(sys, mode(), TextSpec{2, 2, "bitmap", {}, {}, 0, {}}, std::nullopt, bitmap);
  EXPECT_EQ(ds().core.scratchBandFlags, 0);
  // A save made before is lost.
  EXPECT_EQ(saved, kHiColor ? 0 : 1);
  EXPECT_EQ(gdi::saveScreenBitmap(t.session(), menu, gdi::kRestoreScreen), 0);
  EXPECT_EQ(text().textStagingActive, 0);
  // The strip was given up, so the five distinct letters are uploaded afresh: 5 × 40 = 200 rows.
  EXPECT_EQ(draw(big, TextSpec{0, 60, s, {}, {}, 0, {}}), rowsOf(big.ref, s));
}

// The generic engine's working area does not fit: it refuses and draws nothing.
TEST_P(TextCacheTest, TheGenericEngineRefusesWhenTheStackIsShort) {
  const LoadedFont f = t.load({"sserife.fon", 0});
  const FarPtr dm = mode();
  gdi::BitmapImage image;
  image.width = 64;
  image.height = 16;
  image.widthBytes = 8;
  image.bits.assign(8 * 16, 0x5A);
  const FarPtr bitmap = gdi::createBitmap(t.session(), image);
  memory::TaskStack& stack = t.session().machine().taskStack();
  const uint16_t limit = stack.limitWord();
  // Raises the limit to 300 bytes below the current stack pointer, leaving the engine too little
  // room for its working area. The old limit is kept and put back at the end, where the same
  // extent call must succeed.
  stack.setLimitWord(static_cast<uint16_t>(stack.sp() - 300));
  EXPECT_EQ(gdi::textExtent(t.session(), f.font, dm, "short"), 0x80000000u);
  EXPECT_EQ(t.text(f, dm, TextSpec{2, 2, "short", {}, {}, 0, {}}, std::nullopt, bitmap),
            0x80000000u);
  const uint8_t* bits = t.mem().span(FarPtr::fromRaw(t.mem().load<BITMAP>(bitmap).bmBits), 128);
  // The bitmap was filled with 0x5A over 8 bytes × 16 rows. All 128 bytes must still hold it, so
  // the refusal has to come before any pixel is written.
  EXPECT_EQ(std::count(bits, bits + 128, 0x5A), 128);
  EXPECT_EQ(stack.lowWaterWord(), stack.limitWord()) << "a failure marks the low-water word";
  stack.setLimitWord(limit);
  EXPECT_EQ(gdi::textExtent(t.session(), f.font, dm, "short") >> 16,
            static_cast<uint32_t>(f.ref.height));
}

TEST_P(TextCacheTest, WhileSwitchedAwayOnlyExtentsAreAnswered) {
  const LoadedFont f = t.load({"sserife.fon", 0});
  const FarPtr dm = mode();
  ds().core.deviceEnabled = 0;
  t.board().startAccessLog();
  // While the device is disabled, screen text returns 0 and must not touch a single port, reads
  // included.
  EXPECT_EQ(t.text(f, dm, TextSpec{10, 10, "away", {}, {}, 0, {}}), 0u);
  EXPECT_TRUE(t.board().takeAccessLog().empty());
  const uint32_t extent = gdi::textExtent(t.session(), f.font, dm, "away");
  if constexpr (kHiColor)
    EXPECT_EQ(extent, 0u);
  else
    EXPECT_EQ(extent >> 16, static_cast<uint32_t>(f.ref.height));
  // Character widths come back on every build, even where the extent above is 0.
  EXPECT_EQ(gdi::getCharWidth(t.session(), f.font, 65, 65)[0], f.ref.width(65 - 32));
  ds().core.deviceEnabled = 1;
}

// The register programming of the Part's protocol: the set-up, one block copy a glyph with the
// read mask written only when the plane changes, the default clip at the end.
TEST_P(TextCacheTest, CachedGlyphsAreOneBlockCopyEach) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  // Loads the whole system font beforehand, so the log taken below holds block copies and no
  // uploads.
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const FarPtr dm = mode(gdi::kTransparent);
  // The colours go to the registers as GDI realized them: byte 0 (the low byte in drv32k's
  // first pass).
  const auto record = t.mem().load<DRAWMODE>(dm);
  t.board().startAccessLog();
  t.text(sys, dm, TextSpec{100, 50, "AAB", {}, {}, 0, {}});
  std::vector<std::pair<uint16_t, uint16_t>> w;
  for (const auto& a : t.board().takeAccessLog())
    if (a.isWrite() && a.port != 0xE2E8) w.emplace_back(a.port, a.value);
  const int h = sys.ref.height;
  const GlyphDirEntry& a = text().systemFontDir['A' - 32];
  const GlyphDirEntry& b = text().systemFontDir['B' - 32];
  using W = std::pair<uint16_t, uint16_t>;
  std::vector<W> expected = {
      // The clip (the visible screen), then the set-up.
      {0xBEE8, 0x2000},
      {0xBEE8, 0x1000},
      {0xBEE8, static_cast<uint16_t>(0x4000 | (kBuild.screenWidth - 1))},
      {0xBEE8, static_cast<uint16_t>(0x3000 | (kBuild.screenHeight - 1))},
      {0xA2E8, static_cast<uint16_t>(record.bkColor & 0xFF)},
      {0xA6E8, static_cast<uint16_t>(record.TextColor & 0xFF)},
      {0xB6E8, 0x03},
      {0xBAE8, 0x27},
      {0xBEE8, 0xA0C0},
      {0xBEE8, static_cast<uint16_t>(h - 1)},
  };
  // `mask` says whether the glyph's plane differs from that of the glyph before it. Position and
  // size are written for each glyph, with the width given as one less than the pixel count.
  auto glyph = [&](const GlyphDirEntry& g, int pen, bool mask) {
    expected.push_back({0x8EE8, static_cast<uint16_t>(pen)});
    expected.push_back({0x8AE8, 50});
    expected.push_back({0x96E8, static_cast<uint16_t>(g.width() - 1)});
    if (mask) expected.push_back({0xAEE8, g.plane()});
    expected.push_back({0x86E8, g.x});
    expected.push_back({0x82E8, g.y});
    expected.push_back({0x9AE8, 0xC0B3});
  };
  glyph(a, 100, true);
  glyph(a, 100 + a.width(), false);
  // The pen has moved by two widths of 'A'. The plane write is expected only if 'B' happens to lie
  // in another plane, so the test does not depend on where the cache put the two.
  glyph(b, 100 + 2 * a.width(), b.plane() != a.plane());
  ASSERT_GE(w.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(w[i], expected[i]) << "write " << i;
  // The end: the default clip.
  const std::vector<W> end = {{0xBEE8, 0x2000},
                              {0xBEE8, 0x1000},
                              {0xBEE8, kHiColor ? 0x47FF : 0x43FF},
                              {0xBEE8, kHiColor ? 0x31FE : 0x33FD}};
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(std::vector<W>(w.end() - 4, w.end()), end);
}

// A glyph's upload: host bits select ones or zeros in one plane, one command a row.
TEST_P(TextCacheTest, AGlyphIsUploadedIntoOnePlaneARowACommand) {
  const LoadedFont sys = t.load({"vgasys.fon", 0});
  draw(sys, TextSpec{0, 0, "x", {}, {}, 0, {}});
  const LoadedFont a = t.load({"sserife.fon", 0});
  t.board().startAccessLog();
  // 'Q' is the first character drawn in this font, so exactly one upload comes at the head of the
  // log. The drawing that follows it is not checked here.
  t.text(a, mode(), TextSpec{10, 10, "Q", {}, {}, 0, {}});
  std::vector<board::PortAccess> log = t.board().takeAccessLog();
  std::vector<std::pair<uint16_t, uint16_t>> w;
  std::vector<uint8_t> bytes;
  for (const auto& x : log) {
    if (!x.isWrite()) continue;
    if (x.port == 0xE2E8)
      bytes.push_back(static_cast<uint8_t>(x.value));
    else
      w.emplace_back(x.port, x.value);
  }
  const GlyphDirEntry& g = text().smallFontDir[a.ref.index('Q')];
  const int h = a.ref.height, width = g.width();
  size_t i = kHiColor ? 4 : 0;  // the 32768-colour build's upload clip comes first
  using W = std::pair<uint16_t, uint16_t>;
  const std::vector<W> setUp = {{0xBEE8, 0x0000},    {0xBEE8, 0xA080},
                                {0xB6E8, 0x01},      {0xBAE8, 0x02},
                                {0xAAE8, g.plane()}, {0x96E8, static_cast<uint16_t>(width - 1)}};
  for (const W& e : setUp) EXPECT_EQ(w[i++], e);
  // The position is written again for every row, with y one further down each time, because each
  // row is a command of its own.
  for (int r = 0; r < h; ++r) {
    EXPECT_EQ(w[i++], (W{0x86E8, g.x}));
    EXPECT_EQ(w[i++], (W{0x82E8, static_cast<uint16_t>(g.y + r)}));
    EXPECT_EQ(w[i++], (W{0x9AE8, 0x41B3}));
  }
  // After the glyph the write mask must open to all planes again, or later drawing would reach
  // only the glyph's plane. With 4 bits per pixel there are only four planes to open.
  EXPECT_EQ(
      w[i++],
      (W{0xAAE8, static_cast<uint16_t>(kHiColor ? 0xFF : (GetParam().bpp == 4 ? 0x0F : 0xFF))}));
  // The bytes: row r of each 8-pixel column, left column first, as FreeType reads the glyph.
  const reference::RefGlyph& rg = a.ref.glyph(a.ref.index('Q'));
  // A glyph 11 wide takes two bytes a row. Pixel 10 is in column 1 with k = 2, which is bit 5,
  // since the leftmost pixel is the highest bit. The padding bits after the last pixel are not
  // checked.
  const int columns = (width + 7) / 8;
  ASSERT_GE(bytes.size(), static_cast<size_t>(h * columns));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < columns; ++c)
      for (int k = 0; k < 8 && c * 8 + k < width; ++k)
        EXPECT_EQ((bytes[static_cast<size_t>(r * columns + c)] >> (7 - k)) & 1,
                  rg.at(c * 8 + k, r) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, TextCacheTest, ::testing::ValuesIn(devicesOfThisBuild()),
                         devices::deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, TextCacheTallFontTest,
                         ::testing::ValuesIn(kTallerThanTheBand <= 480 ? devicesOfThisBuild()
                                                                       : std::vector<TextDevice>{}),
                         devices::deviceName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(TextCacheTallFontTest);

}  // namespace
}  // namespace orvane::driver
