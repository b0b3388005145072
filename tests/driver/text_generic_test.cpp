// The generic text engine (extents and monochrome bitmaps) and GETCHARWIDTH on every build with
// either routine bound, against the model's pen rules and FreeType's glyphs.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/driver/text_test_support.h"

namespace orvane::texttest {
namespace {

using reference::Rect;
using reference::TextSpec;

// Face 0 of the file, unscaled and uncut.
const FontChoice kSans8{"sserife.fon", 0};

// Three codes of a font whose widths are 5, 6 and 7.
std::string codesOfWidths(const RefFont& f, std::initializer_list<int> widths) {
  std::string s;
  // The first glyph of each wanted width is taken. A width the font lacks adds nothing, so the
  // string comes out shorter than the list and the caller has to check its size.
  for (int w : widths)
    for (int i = 0; i < static_cast<int>(f.glyphs.size()); ++i)
      if (f.glyphs[static_cast<size_t>(i)].width == w) {
        // Glyph i belongs to code first + i: in a font that starts at 32, glyph 33 is code 65,
        // 'A'.
        s.push_back(static_cast<char>(f.first + i));
        break;
      }
  return s;
}

FarPtr rawDrawMode(TextSession& t, const driver::DRAWMODE& dm) {
  return gdi::placeBytes(t.session(), &dm, sizeof dm);
}

// Widths of 5, 6 and 7 make 18. An extra of 2 goes to each character, the last included, so the
// second extent is 18 + 3 * 2 = 24. The record is placed again after CharacterExtra changes so
// that the second call sees the new value.
TEST_P(TextTest, ExtentOfFiveSixSevenIsEighteenAndWithExtraTwentyFour) {
  const LoadedFont font = t.load(kSans8);
  const std::string s = codesOfWidths(font.ref, {5, 6, 7});
  ASSERT_EQ(s.size(), 3u);
  driver::DRAWMODE dm{};
  // An extent comes back as one 32-bit value, height in the high word and width in the low word,
  // so the width can simply be added to this.
  const uint32_t height = static_cast<uint32_t>(font.ref.height) << 16;
  EXPECT_EQ(gdi::textExtent(t.session(), font.font, rawDrawMode(t, dm), s), height + 18);
  dm.CharacterExtra = 2;
  EXPECT_EQ(gdi::textExtent(t.session(), font.font, rawDrawMode(t, dm), s), height + 24);
}

struct ExtentCase {
  const char* name;
  reference::TextMode mode;  // bkMode, bk, text, extra, tBreakExtra, breakExtra, err, rem, count
  // Empty means that the call passes no widths at all.
  std::vector<int16_t> widths;
  const char* text;
};

// In the two Widths cases the pen moves backwards. The running sums of 9, 3, -20, 14 are 9, 12, -8
// and 6, so the pen passes left of the start but ends right of it, while 9, 9, -50 ends at -32.
const ExtentCase kExtents[] = {
    {"Plain", {1, 0, 0, 0, 0, 0, 0, 0, 0}, {}, "Extent of a plain string"},
    {"Extra", {1, 0, 0, 3, 0, 0, 0, 0, 0}, {}, "spaced out"},
    {"NegativeExtra", {1, 0, 0, -4, 0, 0, 0, 0, 0}, {}, "squeezed"},
    {"NegativeExtraPastTheGlyphs", {1, 0, 0, -30, 0, 0, 0, 0, 0}, {}, "wmw"},
    {"JustifiedPositive", {1, 0, 0, 0, 12, 2, 1, 2, 3}, {}, "a b c d"},
    {"JustifiedNegative", {1, 0, 0, 0, 12, 2, 1, -2, 3}, {}, "a b c d"},
    {"JustifiedAndExtra", {1, 0, 0, 1, 12, 4, -1, 1, 2}, {}, "one two three"},
    {"Widths", {1, 0, 0, 0, 0, 0, 0, 0, 0}, {9, 3, -20, 14}, "abcd"},
    {"WidthsNegativeLast", {1, 0, 0, 0, 0, 0, 0, 0, 0}, {9, 9, -50}, "abc"},
};

class TextExtentTest
    : public ::testing::TestWithParam<std::tuple<TextDevice, ExtentCase>> {
 protected:
  TextExtentTest() : t(std::get<0>(GetParam())) {}
  TextSession t;
};

TEST_P(TextExtentTest, FollowsThePenRules) {
  const ExtentCase& c = std::get<1>(GetParam());
  const LoadedFont font = t.load(kSans8);
  const FarPtr record = t.recordOf(c.mode);
  const reference::TextMode& m = c.mode;
  std::optional<std::vector<int16_t>> widths;
  // An empty list leaves the optional unset, which asks for the font's own advances instead of an
  // array of length zero.
  if (!c.widths.empty()) widths = c.widths;
  const reference::Laid laid = reference::layOut(font.ref, c.text, m, widths);
  gdi::TextOut call;
  call.text = c.text;
  call.font = font.font;
  call.drawMode = record;
  call.widths = widths;
  // A negative count asks for the extent instead of drawing; its size is the length of the text,
  // so "a b c d" gives -7.
  call.count = static_cast<int16_t>(-static_cast<int>(std::strlen(c.text)));
  // The halves are joined with OR, so laid.width has to be from 0 to 0xFFFF; a negative one would
  // set the high bits and cover the height.
  EXPECT_EQ(gdi::extTextOut(t.session(), call),
            static_cast<uint32_t>(font.ref.height) << 16 | static_cast<uint32_t>(laid.width));
  // The error term reached goes back into the record when the call justifies.
  EXPECT_EQ(t.mem().load<driver::DRAWMODE>(record).BreakErr,
            m.tBreakExtra ? laid.breakErr : m.breakErr);
}

INSTANTIATE_TEST_SUITE_P(Extents, TextExtentTest,
                         ::testing::Combine(::testing::ValuesIn(textDevices()),
                                            ::testing::ValuesIn(kExtents)),
                         [](const auto& info) {
                           return textName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

TEST_P(TextTest, ExtentsThatOverflowAre7FFFh) {
  const LoadedFont font = t.load(kSans8);
  driver::DRAWMODE dm{};
  const uint32_t height = static_cast<uint32_t>(font.ref.height) << 16;
  // Plain sums are unsigned 16-bit; anything else is a signed position.
  const std::string ws(7000, 'W');
  // The assertions on the width of 'W' hold for 10 to 16 pixels. With 11, 7000 characters make
  // 77000, past 16 bits, and 4000 make 44000, past 15 bits but within 16.
  ASSERT_GT(7000 * font.ref.width(font.ref.index('W')), 65535);
  EXPECT_EQ(gdi::textExtent(t.session(), font.font, rawDrawMode(t, dm), ws), height + 0x7FFF);
  const std::string half(4000, 'W');
  const uint32_t sum = 4000u * static_cast<uint32_t>(font.ref.width(font.ref.index('W')));
  ASSERT_GT(sum, 32767u);
  ASSERT_LE(sum, 65535u);
  EXPECT_EQ(gdi::textExtent(t.session(), font.font, rawDrawMode(t, dm), half), height + sum);
  // One pixel of extra is enough to leave the plain sum. The total is then a signed position, and
  // being past 32767 it is reported as 0x7FFF, even where it would fit in 16 unsigned bits.
  dm.CharacterExtra = 1;
  EXPECT_EQ(gdi::textExtent(t.session(), font.font, rawDrawMode(t, dm), half), height + 0x7FFF);
}

TEST_P(TextTest, AFontInTheOtherLayoutOrANullStringIsRefused) {
  // The bound routine decides which layout is right, so the wrong one is chosen as the opposite of
  // t.layout() and the test means the same on both processors.
  const LoadedFont wrong =
      t.load(kSans8, t.layout() == gdi::kLayout3 ? gdi::kLayout2 : gdi::kLayout3);
  driver::DRAWMODE dm{};
  const FarPtr record = rawDrawMode(t, dm);
  EXPECT_EQ(gdi::textExtent(t.session(), wrong.font, record, "abc"), 0x80000000u);
  const LoadedFont right = t.load(kSans8);
  gdi::TextOut call;
  call.font = right.font;
  call.drawMode = record;
  // The negative count makes this an extent call as well, with three characters claimed and no
  // string behind them.
  call.count = -3;
  call.nullString = true;
  EXPECT_EQ(gdi::extTextOut(t.session(), call), 0x80000000u);
  // The screen routine reads a wrong layout without faulting.
  EXPECT_EQ(t.text(wrong, t.drawMode({}), TextSpec{10, 10, "abc", {}, {}, 0, {}}), 0u);
  t.expectEngineAtRest();
}

// ---- monochrome bitmaps ----

struct MonoBitmap {
  // Points to the BITMAP record in the session's memory; a text call takes it as its destination.
  FarPtr header;
  // scansPerSegment is 0 when the bits lie in a single segment. Otherwise each segment holds that
  // many rows and the last one the remainder.
  int width, height, widthBytes, scansPerSegment;
  // One selector for each segment in row order, so scanOf finds a row without reading the record.
  std::vector<uint16_t> selectors;
};

MonoBitmap makeMono(TextSession& t, int width, int height, int scansPerSegment = 0) {
  // Rows are padded to whole 16-bit words: 120 pixels give (120 + 15) / 16 * 2 = 16 bytes and 200
  // give 26.
  MonoBitmap b{{}, width, height, (width + 15) / 16 * 2, scansPerSegment, {}};
  api::Kernel& k = t.session().machine().kernel();
  const uint32_t bytes = static_cast<uint32_t>(b.widthBytes * height);
  driver::BITMAP bm{};
  bm.bmWidth = static_cast<int16_t>(width);
  bm.bmHeight = static_cast<int16_t>(height);
  bm.bmWidthBytes = static_cast<int16_t>(b.widthBytes);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 1;
  if (scansPerSegment == 0) {
    const FarPtr bits = t.session().allocate(bytes);
    b.selectors.push_back(bits.selector());
    bm.bmBits = bits.raw();
  } else {
    // Rounded up so that a last, partly filled segment counts: 300 rows at 200 to a segment give
    // 499 / 200 = 2.
    const int segments = (height + scansPerSegment - 1) / scansPerSegment;
    // Each segment but the last takes a full 64K, however little its rows fill, because no row may
    // straddle two segments. For 300 rows of 256 bytes at 200 to a segment that is 65536 + 100 *
    // 256 = 91136. The rows of one segment must fit in 65536 bytes.
    const uint32_t total = static_cast<uint32_t>(
        (segments - 1) * 65536 + (height - (segments - 1) * scansPerSegment) * b.widthBytes);
    const FarPtr bits = k.GlobalLock(k.GlobalAlloc(api::kGlobalZeroInit, total));
    // Windows covers a block larger than 64K with consecutive selectors, here 8 apart.
    for (int s = 0; s < segments; ++s)
      b.selectors.push_back(static_cast<uint16_t>(bits.selector() + 8 * s));
    bm.bmBits = bits.raw();
    // The same step of 8 as between the selectors above; with bmScanSegment it leads from a row
    // number to the segment that holds it.
    bm.bmSegmentIndex = 8;
    bm.bmScanSegment = static_cast<int16_t>(scansPerSegment);
  }
  b.header = gdi::placeBytes(t.session(), &bm, sizeof bm);
  return b;
}

FarPtr scanOf(const MonoBitmap& b, int y) {
  if (b.scansPerSegment == 0)
    return FarPtr(b.selectors[0], static_cast<uint16_t>(y * b.widthBytes));
  // The offset counts from the row's own segment: at 200 rows of 256 bytes each, row 207 is in the
  // second segment at 7 * 256 = 1792.
  return FarPtr(b.selectors[static_cast<size_t>(y / b.scansPerSegment)],
                static_cast<uint16_t>((y % b.scansPerSegment) * b.widthBytes));
}

Canvas monoPixels(TextSession& t, const MonoBitmap& b) {
  Canvas c{b.width, b.height, std::vector<uint16_t>(static_cast<size_t>(b.width * b.height))};
  for (int y = 0; y < b.height; ++y) {
    const uint8_t* s = t.mem().span(scanOf(b, y), static_cast<uint32_t>(b.widthBytes));
    // The leftmost pixel is the highest bit of its byte: x 10 is in byte 1, shifted right by 7 - 2
    // = 5.
    for (int x = 0; x < b.width; ++x) c.set(x, y, (s[x / 8] >> (7 - x % 8)) & 1);
  }
  return c;
}

Canvas scribbleMono(TextSession& t, const MonoBitmap& b, uint32_t stream) {
  // A random background shows pixels that a transparent or clipped draw should have left alone,
  // which a blank one could hide. The same stream number gives the same bits again.
  std::mt19937 rng(stream);
  for (int y = 0; y < b.height; ++y) {
    uint8_t* s = t.mem().span(scanOf(b, y), static_cast<uint32_t>(b.widthBytes));
    // Padding bits past the width are scribbled too, but monoPixels doesn't read them, so they are
    // not compared.
    for (int i = 0; i < b.widthBytes; ++i) s[i] = static_cast<uint8_t>(rng());
  }
  return monoPixels(t, b);
}

void expectMono(TextSession& t, const MonoBitmap& b, const Canvas& expected,
                const std::string& what) {
  const Canvas now = monoPixels(t, b);
  // Six differences in all end both loops, so that a wholly different bitmap does not flood the
  // log.
  int shown = 0;
  for (int y = 0; y < b.height && shown < 6; ++y)
    for (int x = 0; x < b.width && shown < 6; ++x)
      if (now.get(x, y) != expected.get(x, y)) {
        ADD_FAILURE() << what << ": bit (" << x << ", " << y << ") is " << now.get(x, y);
        ++shown;
      }
}

struct MonoCase {
  const char* name;
  int width, height, scansPerSegment;
  // Physical colours: bit 0 is what a bitmap bit gets.
  reference::TextMode mode;  // bkMode, bk, text, extra, tBreakExtra, breakExtra, err, rem, count
  TextSpec spec;
};

// Option 2 fills the rectangle and 4 clips to it, as ETO_OPAQUE and ETO_CLIPPED do in Windows. In
// Huge the first segment holds rows 0 to 199, so text that starts at row 193 has seven rows there
// and the others in the second segment.
const MonoCase kMonoCases[] = {
    {"OpaqueZeroOn255", 200, 40, 0, {2, 0xFF, 0x00}, {3, 5, "Zero on 255", {}, {}, 0, {}}},
    {"Transparent", 200, 40, 0, {1, 0x00, 0x01}, {-3, -4, "Transparent text", {}, {}, 0, {}}},
    {"OpaqueOffTheLeftEdge", 120, 30, 0, {2, 0x00, 0x01}, {-5, -3, "Left edge cut", {}, {}, 0, {}}},
    {"OpaqueOverlappingCells",
     200,
     30,
     0,
     {2, 0x01, 0x00, -3},
     {6, 2, "crowded cells", {}, {}, 0, {}}},
    {"NullClipStopsAtTheBitmap",
     120,
     20,
     0,
     {2, 0x01, 0x00},
     {90, 10, "past the right edge and bottom", {}, {}, 0, {}}},
    {"OpaqueRectangle",
     160,
     40,
     0,
     {1, 0x01, 0x00},
     {10, 10, "boxed", Rect{0, 0, 150, 35}, Rect{5, 5, 140, 30}, 2, {}}},
    {"ClippedOption",
     160,
     40,
     0,
     {2, 0x00, 0x01},
     {0, 0, "WWWWWWWWWW", Rect{0, 0, 100, 100}, Rect{20, 3, 60, 9}, 4, {}}},
    {"ClippedWithoutOpaqueRectangleDrawsNothing",
     160,
     40,
     0,
     {2, 0x00, 0x01},
     {0, 0, "nothing", {}, {}, 4, {}}},
    {"SpacingAndWidths",
     300,
     30,
     0,
     {2, 0x01, 0x00, 2},
     {4, 4, "wide text", {}, {}, 0, std::vector<int16_t>{12, 3, 9, 20, 1, 7, 7, 8, 10}}},
    {"Justified", 300, 30, 0, {1, 0x00, 0x01, 0, 9, 3, 1, 2, 3}, {4, 8, "a b c d", {}, {}, 0, {}}},
    {"CountZeroOpaque", 64, 16, 0, {1, 0x01, 0x00}, {0, 0, "", {}, Rect{3, 2, 40, 11}, 2, {}}},
    {"Huge",
     2048,
     300,
     200,
     {2, 0x01, 0x00},
     {1900, 193, "Across the segments and off the right", {}, {}, 0, {}}},
};

class TextMonoTest : public ::testing::TestWithParam<std::tuple<TextDevice, MonoCase>> {
 protected:
  TextMonoTest() : t(std::get<0>(GetParam())) {}
  TextSession t;
};

TEST_P(TextMonoTest, DrawsWhatTheModelDraws) {
  const MonoCase& c = std::get<1>(GetParam());
  const LoadedFont font = t.load(kSans8);
  const MonoBitmap b = makeMono(t, c.width, c.height, c.scansPerSegment);
  const FarPtr record = t.recordOf(c.mode);
  // The canvas is the bitmap as it stands before the call. The model draws on this copy, so the
  // comparison covers the pixels to be changed as well as those to be kept.
  Canvas expected = scribbleMono(t, b, 5);
  reference::monoText(expected, font.ref, c.spec, t.modeOf(record));
  t.board().startAccessLog();
  EXPECT_EQ(t.text(font, record, c.spec, std::nullopt, b.header), 0u);
  EXPECT_TRUE(t.board().takeAccessLog().empty()) << "the engine has no part in it";
  expectMono(t, b, expected, c.name);
}

INSTANTIATE_TEST_SUITE_P(Mono, TextMonoTest,
                         ::testing::Combine(::testing::ValuesIn(textDevices()),
                                            ::testing::ValuesIn(kMonoCases)),
                         [](const auto& info) {
                           return textName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// Without characters the 286 routine still fills; the 386 one refuses a NULL string first.
TEST_P(TextTest, NullStringWithCountZeroFillsOnlyWithThe286Routine) {
  const LoadedFont font = t.load(kSans8);
  const MonoBitmap b = makeMono(t, 64, 16);
  driver::DRAWMODE dm{};
  dm.bkColor = 1;
  Canvas expected = scribbleMono(t, b, 9);
  gdi::TextOut call;
  call.dst = b.header;
  call.font = font.font;
  call.drawMode = rawDrawMode(t, dm);
  call.opaque = driver::RECT{2, 2, 30, 10};
  call.options = gdi::kEtoOpaque;
  call.nullString = true;
  // The layout tells which routine is bound: kLayout3 goes with the 386 one.
  const bool p386 = t.layout() == gdi::kLayout3;
  EXPECT_EQ(gdi::extTextOut(t.session(), call), p386 ? 0x80000000u : 0u);
  if (!p386) expected.fill(Rect{2, 2, 30, 10}, 1);
  // For the 386 routine the canvas is still as scribbled, so this also demands that the refused
  // call changes no bit.
  expectMono(t, b, expected, "NULL string");
}

// ---- GETCHARWIDTH ----

TEST_P(TextTest, CharWidthsOfACutFontAreItsTableAndItsDefault) {
  // Only codes 32 to 126 are kept, so a request for 0 to 255 runs past both ends of the table.
  const LoadedFont font = t.load(FontChoice{"sserife.fon", 0, 1, 1, 32, 126});
  uint32_t result = 0;
  EXPECT_EQ(gdi::getCharWidth(t.session(), font.font, 0, 255, &result),
            reference::charWidths(font.ref, 0, 255));
  EXPECT_EQ(result, 1u);
  const auto all = reference::charWidths(font.ref, 0, 255);
  EXPECT_EQ(std::count(all.begin(), all.begin() + 32, font.ref.width(font.ref.defaultChar)), 32);
  // Glyph indexes count from the first code, so 126 is index 94, the last one.
  EXPECT_EQ(gdi::getCharWidth(t.session(), font.font, 126, 126),
            std::vector<uint16_t>{static_cast<uint16_t>(font.ref.width(126 - 32))});
  EXPECT_EQ(gdi::getCharWidth(t.session(), font.font, 200, 200),
            std::vector<uint16_t>{static_cast<uint16_t>(font.ref.width(font.ref.defaultChar))});
  EXPECT_EQ(gdi::getCharWidth(t.session(), font.font, 40, 60),
            reference::charWidths(font.ref, 40, 60));
  // An inverted range writes nothing.
  EXPECT_EQ(gdi::getCharWidth(t.session(), font.font, 65, 64, &result),
            std::vector<uint16_t>{0xEEEE});
  // The first call left 1 here and the calls between pass no result, so the 0 comes from the
  // inverted range.
  EXPECT_EQ(result, 0u);
}

TEST_P(TextTest, CharWidthsOfAFixedPitchFontAreAllTheSame) {
  const LoadedFont font = t.load(FontChoice{"coure.fon", 0});
  // A nonzero pixWidth marks a fixed-pitch font; its 8 is then expected for all 256 codes, with or
  // without a glyph.
  ASSERT_EQ(font.ref.pixWidth, 8);
  EXPECT_EQ(gdi::getCharWidth(t.session(), font.font, 0, 255), std::vector<uint16_t>(256, 8));
}

// TextTest is instantiated once, in text_screen_test.cpp.

}  // namespace
}  // namespace orvane::texttest

namespace orvane::texttest {
namespace {

// GDI hands the font resource itself: a damaged one is read only as far as its segment goes.
class DamagedFontSegmentTest : public TextTest {
 protected:
  // The font's image in a segment of exactly `bytes` bytes (cut or padded with zeros).
  FarPtr fontIn(const gdi::RasterFont& f, uint32_t bytes,
                void (*damage)(std::vector<uint8_t>&) = nullptr) {
    std::vector<uint8_t> image = gdi::layoutFont(f, t.layout());
    if (damage) damage(image);
    // The image is laid out whole and cut afterwards, so its header still describes the full font
    // and may point past the segment's end.
    image.resize(bytes);
    const FarPtr seg = gdi::placeBytes(t.session(), image.data(), bytes);
    // The driver gets a pointer 0x42 bytes into the segment; a segment of 0x60 bytes leaves 0x1E
    // bytes from there on.
    return seg + 0x42;
  }
};

TEST_P(DamagedFontSegmentTest, OutsideItsSegmentNothingIsReadOrDrawn) {
  const gdi::RasterFont& font = TextSession::fileFont("sserife.fon", 0);
  const FarPtr dm = t.drawMode({});
  // Where the glyph table starts in each layout, counted from the start of the image and not from
  // the pointer fontIn returns.
  const uint32_t header = t.layout() == gdi::kLayout3 ? 0x94 : 0x76;
  struct Case {
    const char* name;
    uint32_t bytes;
  };
  // Shorter than FONTINFO; the table's start just past the end.
  for (const Case c : {Case{"no FONTINFO", 0x60}, Case{"no table", header - 1}}) {
    const FarPtr f = fontIn(font, c.bytes);
    LoadedFont lf{f, {}};
    t.board().startAccessLog();
    EXPECT_EQ(t.text(lf, dm, reference::TextSpec{10, 10, "abc", {}, {}, 0, {}}), 0u) << c.name;
    EXPECT_TRUE(t.board().takeAccessLog().empty()) << c.name;
    EXPECT_EQ(gdi::textExtent(t.session(), f, dm, "abc"), 0x80000000u) << c.name;
    // Starts at 1 so that the 0 expected below has to come from the call.
    uint32_t result = 1;
    gdi::getCharWidth(t.session(), f, 65, 70, &result);
    EXPECT_EQ(result, 0u) << c.name;
  }
}

TEST_P(DamagedFontSegmentTest, EntriesAndBitsPastTheEndAreEmptyAndBlank) {
  const gdi::RasterFont& font = TextSession::fileFont("sserife.fon", 0);
  const RefFont ref = reference::freeTypeFont(gdi::findFontFile("sserife.fon"), 0);
  const uint32_t header = t.layout() == gdi::kLayout3 ? 0x94 : 0x76;
  // Size of one table entry. The segment built from it is 0x94 + 32 * 6 = 340 bytes long, or 0x76
  // + 32 * 4 = 246.
  const uint32_t entry = t.layout() == gdi::kLayout3 ? 6 : 4;
  // The table holds entries for codes 32-63 only.
  const FarPtr f = fontIn(font, header + 32 * entry);
  driver::DRAWMODE dm{};
  const FarPtr record = gdi::placeBytes(t.session(), &dm, sizeof dm);
  const auto widths = gdi::getCharWidth(t.session(), f, 60, 66);
  EXPECT_EQ(widths[0], ref.width(60 - 32));
  EXPECT_EQ(widths[3], ref.width(63 - 32));
  // The range starts at 60, so entry 3 is code 63, the last one inside the segment, and entry 4 is
  // code 64, which reads as width 0.
  EXPECT_EQ(widths[4], 0);
  EXPECT_EQ(gdi::textExtent(t.session(), f, record, "?@A"),
            static_cast<uint32_t>(ref.height) << 16 | static_cast<uint32_t>(ref.width(63 - 32)));
  // The bits lie past the segment: the cells are drawn blank, the pen still moves.
  const LoadedFont lf{f, ref};
  gdi::DrawModeSettings s;
  s.bkMode = gdi::kOpaque;
  s.bkColor = 0x00FFFFFF;
  s.textColor = 0;
  const FarPtr opaque = t.drawMode(s);
  reference::Canvas expected = t.scribble(4);
  const reference::TextMode m = t.modeOf(opaque);
  // Opaque mode paints the background of a cell even when its glyph bits are out of reach. The two
  // cells are glyph 0 for the space and glyph 31 for '?', since 63 - 32 = 31.
  expected.fill(reference::Rect{10, 10, 10 + ref.width(0) + ref.width(31), 10 + ref.height}, m.bk);
  t.text(lf, opaque, reference::TextSpec{10, 10, " ?", {}, {}, 0, {}});
  t.expectScreen(expected, "blank cells");
  t.expectEngineAtRest();
}

TEST_P(DamagedFontSegmentTest, AFontWithoutRowsDrawsNothing) {
  // This has to be a copy: fileFont returns the one cached font that other tests in the process
  // share.
  gdi::RasterFont flat = TextSession::fileFont("sserife.fon", 0);
  flat.setField16(gdi::fnt::kPixHeight, 0);
  for (auto& g : flat.glyphs) g.bits.clear();
  const LoadedFont lf{gdi::loadFont(t.session(), flat, t.layout()), {}};
  gdi::DrawModeSettings s;
  s.bkMode = gdi::kOpaque;
  const FarPtr dm = t.drawMode(s);
  const reference::Canvas before = t.scribble(8);
  // Both ways of placing characters are tried, by the font's advances and by a widths array.
  for (const auto& spec :
       {reference::TextSpec{10, 10, "flat", {}, {}, 0, {}},
        reference::TextSpec{10, 10, "flat", {}, {}, 0, std::vector<int16_t>{3, 3, 3, 3}}})
    EXPECT_EQ(t.text(lf, dm, spec), 0u);
  t.expectScreen(before, "no rows");
  t.expectEngineAtRest();
  EXPECT_EQ(gdi::textExtent(t.session(), lf.font, dm, "flat") >> 16, 0u);
}

TEST_P(DamagedFontSegmentTest, ACountPastTheStringIsCutThere) {
  const LoadedFont font = t.load({"sserife.fon", 0});
  const FarPtr dm = t.drawMode({});
  gdi::TextOut call;
  call.text = "abc";
  call.font = font.font;
  call.drawMode = dm;
  // An extent for 200 characters where the string has three; the result has to equal that of the
  // three alone.
  call.count = -200;
  EXPECT_EQ(gdi::extTextOut(t.session(), call), gdi::textExtent(t.session(), font.font, dm, "abc"));
  call.count = 200;
  // Two widths for a string of three and a count of 200, so the list is shorter than both.
  call.widths = std::vector<int16_t>{5, 5};
  call.y = 10;
  EXPECT_EQ(gdi::extTextOut(t.session(), call), 0u);
  t.expectEngineAtRest();
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedFontSegmentTest,
                         ::testing::ValuesIn(textDevices()), textParamName);

}  // namespace
}  // namespace orvane::texttest
