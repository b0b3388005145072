/*
 * Checks the pens and brushes that the driver builds when asked to realize a logical object, byte
 * by byte, at 4, 8 and 16 bits per pixel. A case builds a logical record, passes it through the
 * session to the driver, and compares the returned bytes with literal values or with a separate
 * reference model of colours, dithers and intensity. RealizeEntryTest covers sizes, deletes and
 * refusals on both record layouts, while the other two fixtures take one layout apiece. The brush
 * cases share one pattern: a monochrome 8 x 8 view and a colour view, which are checked separately
 * because origin and hatch affect them differently.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "tests/driver/color_test_support.h"
#include "tests/reference/color_reference.h"

namespace orvane::colortest {
namespace {

using api::CallArg;
using api::FarPtr;
using driver::LOGBRUSH;
using driver::LOGPEN;

// The hatches as the product description draws them: monochrome view, then colour view.
constexpr uint8_t kHatchMono[6][8] = {
    {0xFF, 0, 0, 0, 0, 0, 0, 0},
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};
// Differs from the monochrome table in hatches 0, 1 and 4, whose lines run through row 4 and bit
// 08h here instead of row 0 and bit 80h. The diagonals are the same in both, so a mix-up of the
// tables shows up only in those three.
constexpr uint8_t kHatchColor[6][8] = {
    {0, 0, 0, 0, 0xFF, 0, 0, 0},
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},
};

// Counts the 1 bits of an 8-row pattern, 0 to 64. Which bit value draws white depends on the
// brush, so callers use either this count or 64 minus it.
int ones(const uint8_t* rows) {
  int n = 0;
  for (int r = 0; r < 8; ++r) n += std::popcount(rows[r]);
  return n;
}

// Rows moved down by y and each turned right by x bits.
std::array<uint8_t, 8> rotatedRows(const uint8_t* rows, int x, int y) {
  // The masks make any offset work modulo 8, negative ones included: x = -5 turns by 3. With x =
  // 3, 81h becomes 10h | 1020h, and the final mask leaves 30h. When x is a multiple of 8 the left
  // shift is by 8 and is masked away, so the row is unchanged.
  std::array<uint8_t, 8> out{};
  for (int r = 0; r < 8; ++r) {
    const unsigned v = rows[r];
    out[(r + y) & 7] = static_cast<uint8_t>(((v >> (x & 7)) | (v << (8 - (x & 7)))) & 0xFF);
  }
  return out;
}

// Does no range check: at + 8 must not pass the end of the record. The highest offset used on an
// 87-byte brush is 79, which reads exactly its last eight bytes.
std::array<uint8_t, 8> rowsAt(const std::vector<uint8_t>& b, int at) {
  std::array<uint8_t, 8> r{};
  std::memcpy(r.data(), b.data() + at, 8);
  return r;
}

// Copies into std::array so that EXPECT_EQ compares the contents; two plain arrays would be
// compared by address.
std::array<uint8_t, 8> toArray(const uint8_t (&rows)[8]) {
  std::array<uint8_t, 8> r{};
  std::memcpy(r.data(), rows, 8);
  return r;
}

// The first field selects the kind of brush: 0 solid, 1 hollow, 2 hatched. The hatch number in the
// last field matters only for the third.
LOGBRUSH solid(uint32_t color) {
  return {0, color, 0};
}
LOGBRUSH hollow(uint32_t color) {
  return {1, color, 0};
}
LOGBRUSH hatched(int hatch, uint32_t color) {
  return {2, color, static_cast<int16_t>(hatch)};
}

// Goes straight to the driver's entry point, so a case can pass null pointers and odd kinds. Kind
// 1 is a pen, 2 a brush and 3 a font; a null out asks for the record size instead of a record.
uint32_t realizeCall(gdi::Session& s, int16_t kind, FarPtr in, FarPtr out, uint32_t origin = 0) {
  return s.call(gdi::ordinal::kRealizeObject, {s.pdevice(), kind, in, out, CallArg::dword(origin)});
}

// The calls and results that do not depend on the object, for both record layouts.
class RealizeEntryTest : public ColorDeviceTest {
 protected:
  uint32_t penBytes() const { return bpp() == 16 ? 5 : 3; }
  uint32_t brushBytes() const { return bpp() == 16 ? 151 : 87; }
};

TEST_P(RealizeEntryTest, SizeQueriesDeletesAndUnknownKinds) {
  const FarPtr garbage = s.allocate(16);
  // Read as a style, this fill is 7777h, far above the highest brush style accepted. The size must
  // still come back, so it can depend on the kind alone.
  std::memset(mem().span(garbage, 16), 0x77, 16);
  for (const FarPtr in : {FarPtr{}, garbage}) {
    EXPECT_EQ(realizeCall(s, 1, in, {}), penBytes());
    EXPECT_EQ(realizeCall(s, 2, in, {}), brushBytes());
    EXPECT_EQ(realizeCall(s, 3, in, {}), 0u);
  }
  const FarPtr out = s.allocate(256);
  // A negative kind is a delete and answers 1 whatever its number, even -100, which matches no
  // kind of object.
  for (const int16_t kind : {-1, -2, -3, -100}) EXPECT_EQ(realizeCall(s, kind, garbage, out), 1u);
  for (const int16_t kind : {0, 4, 5, 100}) EXPECT_EQ(realizeCall(s, kind, garbage, out), 0u);
  // No fonts, and nothing from no object.
  EXPECT_EQ(realizeCall(s, 3, garbage, out), 0u);
  EXPECT_EQ(realizeCall(s, 1, {}, out), 0u);
  EXPECT_EQ(realizeCall(s, 2, {}, out), 0u);
  // The test itself does not clear the buffer, so this counts on allocate giving zeroed memory. It
  // covers every call above that had an output pointer: deletes, unknown kinds, fonts and null
  // inputs.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(mem().span(out, 256)[i], 0) << i;
}

TEST_P(RealizeEntryTest, BrushStylesAboveThreeAreRefusedAndWriteNothing) {
  for (const uint16_t style : {4, 5, 6, 0xFFFF}) {
    const gdi::PhysicalObject o = gdi::realizeBrush(s, {style, rgb(255, 0, 0), 0});
    // The size is reported even for a refused style, so only the result of 0 tells a caller that
    // there is no brush.
    EXPECT_EQ(o.size, brushBytes());
    EXPECT_EQ(o.result, 0u) << style;
    for (uint8_t b : o.bytes) ASSERT_EQ(b, 0) << style;
  }
}

TEST_P(RealizeEntryTest, OnlyTheS3BuildsRefuseBeforeTheDeviceIsEnabled) {
  // A second session, separate from the fixture's s, which is already started. The pen and the
  // output buffer must come from this session's memory, since the call below runs on its machine.
  gdi::Session early(GetParam().build, configOf(GetParam()), gdi::Startup::LoadOnly);
  early.requestGdiInfo();
  const FarPtr pen = early.allocate(sizeof(LOGPEN));
  early.machine().memory().store(pen, LOGPEN{0, {1, 1}, rgb(255, 0, 0)});
  const FarPtr out = early.allocate(8);
  // The 16-bit build answers as usual, with 5 bytes and then success. The S3 builds give 0 to both
  // the size query and the real request.
  const uint32_t expectedSize = bpp() == 16 ? penBytes() : 0;
  EXPECT_EQ(early.call(gdi::ordinal::kRealizeObject,
                       {early.pdevice(), int16_t{1}, pen, FarPtr{}, CallArg::dword(0)}),
            expectedSize);
  EXPECT_EQ(early.call(gdi::ordinal::kRealizeObject,
                       {early.pdevice(), int16_t{1}, pen, out, CallArg::dword(0)}),
            bpp() == 16 ? 1u : 0u);
}

// Parameters are named by device name alone, without the processor. A list holding the same device
// on an 80386 and a 286 would therefore register duplicate test names.
INSTANTIATE_TEST_SUITE_P(S3, RealizeEntryTest, ::testing::ValuesIn(devices::s3Devices()), deviceName);
INSTANTIATE_TEST_SUITE_P(HiColor, RealizeEntryTest, ::testing::ValuesIn(devices::hiColorDevices()),
                         deviceName);

// The S3 builds' 3-byte pens and 87-byte brushes.
class RealizeS3Test : public ColorDeviceTest {
 protected:
  // Expected colours come from the reference model and not from the driver, at the depth of the
  // device under test: the index to draw with, whether it counts as light, and the colour shown.
  reference::Physical physical(int r, int g, int b) {
    return reference::physicalOf(bpp(), r, g, b);
  }
  uint8_t indexOf(int r, int g, int b) { return physical(r, g, b).index; }
  // Sets one palette entry through the driver: the first index, a count of 1, and a 4-byte record
  // of red, green, blue and zero. The change lasts for the rest of the test, as each test has its
  // own session.
  void setPalette(int index, int r, int g, int b) {
    const FarPtr p = s.allocate(4);
    const uint8_t entry[4] = {static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                              static_cast<uint8_t>(b), 0};
    mem().store(p, entry);
    s.call(gdi::ordinal::kSetPalette, {static_cast<uint16_t>(index), uint16_t{1}, p});
  }
};

TEST_P(RealizeS3Test, PensAreSolidOnePixelPensOfTheNearestColour) {
  struct Case {
    uint16_t style;
    int16_t width;
    uint32_t color;
  };
  // Styles 1 to 4, 6 and even 77 must come out as 0, and only 5 keeps its number. The widths 0, 3,
  // 7 and 9 must leave no trace in the three bytes.
  const Case cases[] = {{0, 1, rgb(255, 0, 0)},     {1, 1, rgb(255, 0, 0)},
                        {2, 7, rgb(192, 220, 192)}, {3, 0, rgb(20, 20, 200)},
                        {4, 3, rgb(255, 255, 0)},   {5, 1, rgb(255, 255, 255)},
                        {6, 9, rgb(100, 100, 100)}, {77, 1, rgb(0, 0, 0)}};
  for (const Case& c : cases) {
    const gdi::PhysicalObject o = gdi::realizePen(s, {c.style, {c.width, 0}, c.color});
    ASSERT_EQ(o.size, 3u);
    EXPECT_EQ(o.result, 1u);
    // Red is the low byte and blue the third. The last shift needs no mask because these colours
    // have a zero control byte; a colour with a high byte set must not be split this way.
    const reference::Physical p = physical(c.color & 0xFF, (c.color >> 8) & 0xFF, c.color >> 16);
    EXPECT_EQ(o.bytes[0], c.style == 5 ? 5 : 0) << c.style;
    EXPECT_EQ(o.bytes[1], p.index) << c.style;
    EXPECT_EQ(o.bytes[2], p.mono ? 0xFF : 0x00) << c.style;
  }
  // A direct index goes through as it is, and counts as dark.
  const gdi::PhysicalObject o = gdi::realizePen(s, {0, {1, 0}, 0xFF0000F3u});
  // F3h is kept whole at 4 bits per pixel too, although only 16 colours exist there.
  EXPECT_EQ(o.bytes, (std::vector<uint8_t>{0, 0xF3, 0}));
}

TEST_P(RealizeS3Test, ExactColourFillsTheWholeBrush) {
  // (128, 0, 0) is the dark red of entry 1, DAC index 1 in both depths.
  const gdi::PhysicalObject o = gdi::realizeBrush(s, solid(rgb(128, 0, 0)));
  ASSERT_EQ(o.size, 87u);
  EXPECT_EQ(o.result, 1u);
  EXPECT_EQ(o.bytes[0], 0);
  EXPECT_EQ(o.bytes[1], 1);
  // The index fills 72 bytes, 12 to 83: the 64 pixels and then part of the fields behind them.
  // Byte 78 lies inside that run but holds the flag 80h, so it must be written after the fill or
  // left out of it. The last three bytes, 84 to 86, stay zero.
  for (int i = 12; i < 84; ++i) EXPECT_EQ(o.bytes[i], i == 78 ? 0x80 : 0x01) << i;
  EXPECT_EQ(o.bytes[10], 0xFF);
  EXPECT_EQ(o.bytes[11], 0x00);
  for (int i = 84; i < 87; ++i) EXPECT_EQ(o.bytes[i], 0) << i;
  EXPECT_EQ(ones(&o.bytes[2]), reference::intensityLevel(128, 0, 0));

  // Every reserved colour of the device, light flag included at 4 bits per pixel.
  for (const auto& r : reference::reservedColors(bpp())) {
    const auto& c = r.color;
    const gdi::PhysicalObject e = gdi::realizeBrush(s, solid(rgb(c.r, c.g, c.b)));
    const uint8_t index = indexOf(c.r, c.g, c.b);
    EXPECT_EQ(e.bytes[1], index);
    for (int i = 12; i < 84; ++i) ASSERT_EQ(e.bytes[i], i == 78 ? 0x80 : index) << i;
    EXPECT_EQ(ones(&e.bytes[2]), reference::intensityLevel(c.r, c.g, c.b));
  }
}

TEST_P(RealizeS3Test, NearGreyBecomesBlackAndWhite) {
  const gdi::PhysicalObject o = gdi::realizeBrush(s, solid(rgb(100, 100, 100)));
  EXPECT_EQ(o.bytes[0], 4);
  EXPECT_EQ(o.bytes[1], 0);  // not written
  EXPECT_EQ(o.bytes[10], 0xFF);
  EXPECT_EQ(o.bytes[11], 0x00);
  EXPECT_EQ(o.bytes[78], 0);
  // Level 25: 0 bits draw white, 25 of them.
  EXPECT_EQ(64 - ones(&o.bytes[2]), 25);
  // Level 24's rows plus the dot of entry 6 (row 1, 10h), inverted.
  EXPECT_EQ(rowsAt(o.bytes, 2),
            (std::array<uint8_t, 8>{0x55, 0xAB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE}));
  for (int i = 12; i < 76; ++i) ASSERT_EQ(o.bytes[i], 0) << i;
}

TEST_P(RealizeS3Test, ColourDitherMixesReservedColoursByTheBayerOrder) {
  // (64, 0, 0): half black, half dark red, black where the threshold is below 32.
  const auto bayer = reference::bayer8();
  const gdi::PhysicalObject o = gdi::realizeBrush(s, solid(rgb(64, 0, 0)));
  EXPECT_EQ(o.bytes[0], 5);
  // The nearest single index is stored even though the pixels are a mix of two colours.
  EXPECT_EQ(o.bytes[1], indexOf(64, 0, 0));
  EXPECT_EQ(o.bytes[78], 0);
  EXPECT_EQ(o.bytes[10], 0xFF);
  EXPECT_EQ(o.bytes[11], 0x00);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(o.bytes[12 + y * 8 + x], bayer[y][x] < 32 ? 0 : 1);

  const int levels[] = {0, 30, 64, 100, 128, 129, 160, 200, 250, 255};
  for (int r : levels)
    for (int g : levels)
      for (int b : {0, 64, 129, 255}) {
        const gdi::PhysicalObject d = gdi::realizeBrush(s, solid(rgb(r, g, b)));
        const reference::Physical p = physical(r, g, b);
        // Two groups take other paths: colours the device shows exactly become solid brushes, and
        // colours with three equal components become black and white. They are still realized, but
        // not compared with the colour dither.
        if (p.shown == rgb(r, g, b) || (r == g && g == b)) continue;
        ASSERT_EQ(d.bytes[0], 5) << r << "," << g << "," << b;
        const auto codes = reference::ditherCodes(r, g, b);
        // The reference gives 64 depth-independent codes in row order, and codeIndex turns each
        // into the index this device uses, so one table serves both depths.
        for (int i = 0; i < 64; ++i)
          ASSERT_EQ(d.bytes[12 + i], reference::codeIndex(bpp(), codes[i]))
              << r << "," << g << "," << b << " pixel " << i;
        EXPECT_EQ(ones(&d.bytes[2]), reference::intensityLevel(r, g, b));
      }
}

TEST_P(RealizeS3Test, OriginRotatesBothViews) {
  for (const uint32_t color : {rgb(64, 0, 0), rgb(30, 200, 90), rgb(100, 100, 100)}) {
    const gdi::PhysicalObject at0 = gdi::realizeBrush(s, solid(color));
    // Offsets count modulo 8: (-5, 11) must act as (3, 3), and (8, -8) is a whole period each way
    // and must change nothing.
    for (const driver::POINT origin :
         {driver::POINT{3, 5}, driver::POINT{-5, 11}, driver::POINT{8, -8}}) {
      const gdi::PhysicalObject at = gdi::realizeBrush(s, solid(color), 0, origin);
      EXPECT_EQ(rowsAt(at.bytes, 2), rotatedRows(&at0.bytes[2], origin.x, origin.y));
      std::array<uint8_t, 64> view0{}, view{};
      std::memcpy(view0.data(), &at0.bytes[12], 64);
      std::memcpy(view.data(), &at.bytes[12], 64);
      EXPECT_EQ(view, reference::rotated(view0, origin.x, origin.y));
    }
  }
}

TEST_P(RealizeS3Test, HollowDiffersOnlyInItsKind) {
  // One colour for each path through the solid brush code: exact match, black and white, colour
  // dither, and direct palette index.
  for (const uint32_t color : {rgb(128, 0, 0), rgb(100, 100, 100), rgb(64, 0, 0), 0x01000005u}) {
    gdi::PhysicalObject a = gdi::realizeBrush(s, solid(color));
    gdi::PhysicalObject b = gdi::realizeBrush(s, hollow(color));
    EXPECT_EQ(b.bytes[0], 1) << std::hex << color;
    // Kind 1 replaces the 0, 4 or 5 a solid brush would have. Clearing it in both records lets the
    // rest be compared whole.
    a.bytes[0] = b.bytes[0] = 0;
    EXPECT_EQ(a.bytes, b.bytes) << std::hex << color;
  }
}

TEST_P(RealizeS3Test, PaletteIndexBrushTakesItsMonochromeViewFromThePalette) {
  // The index has to exist at the device's depth: 23h needs the 256-entry palette, while 5 fits in
  // 16 colours.
  const int index = bpp() == 8 ? 0x23 : 5;
  setPalette(index, 200, 100, 50);
  const gdi::PhysicalObject o = gdi::realizeBrush(s, solid(0x01000000u | index));
  EXPECT_EQ(o.bytes[0], 0);
  EXPECT_EQ(o.bytes[1], index);
  for (int i = 12; i < 84; ++i) ASSERT_EQ(o.bytes[i], i == 78 ? 0x80 : index) << i;
  // What the DAC holds: six bits a component.
  EXPECT_EQ(ones(&o.bytes[2]), reference::intensityLevel(200, 100, 48));
  // Bit 4 of the control byte does not count.
  EXPECT_EQ(gdi::realizeBrush(s, solid(0x11000000u | index)).bytes, o.bytes);
}

TEST_P(RealizeS3Test, HatchesKeepTheirRowsAndAlignOnlyTheMonochromeView) {
  struct Colours {
    uint32_t fore, back;
  };
  for (const Colours c :
       {Colours{rgb(255, 0, 0), rgb(0, 0, 255)}, Colours{rgb(255, 255, 0), rgb(255, 255, 255)}}) {
    const uint8_t fore = indexOf(c.fore & 0xFF, (c.fore >> 8) & 0xFF, c.fore >> 16);
    const reference::Physical back = physical(c.back & 0xFF, (c.back >> 8) & 0xFF, c.back >> 16);
    const bool foreLight = physical(c.fore & 0xFF, (c.fore >> 8) & 0xFF, c.fore >> 16).mono;
    for (int h = 0; h < 6; ++h) {
      const driver::POINT origin{3, 5};
      const gdi::PhysicalObject o = gdi::realizeBrush(s, hatched(h, c.fore), c.back, origin);
      ASSERT_EQ(o.result, 1u);
      EXPECT_EQ(o.bytes[0], 4);
      EXPECT_EQ(o.bytes[1], 0);
      // Bytes 10 and 11 hold the background and hatch colours as indexes; bytes 76 and 77 hold the
      // same pair as monochrome values, in the same order.
      EXPECT_EQ(o.bytes[11], fore);
      EXPECT_EQ(o.bytes[10], back.index);
      EXPECT_EQ(o.bytes[77], foreLight ? 0xFF : 0x00);
      EXPECT_EQ(o.bytes[76], back.mono ? 0xFF : 0x00);
      EXPECT_EQ(o.bytes[78], 0);
      // With origin (3, 5), the line of hatch 0 moves from row 0 to row 5 in the monochrome view.
      // The colour rows at 79 stay as in the table, with that line still in row 4.
      EXPECT_EQ(rowsAt(o.bytes, 2), rotatedRows(kHatchMono[h], 3, 5)) << h;
      EXPECT_EQ(rowsAt(o.bytes, 79), toArray(kHatchColor[h])) << h;
      // The pixels are the colour rows expanded, leftmost pixel from the top bit, and ignore the
      // origin too. For hatch 1, row value 08h has bit 3 set, so the hatch colour is at x = 7 - 3
      // = 4.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          ASSERT_EQ(o.bytes[12 + y * 8 + x], (kHatchColor[h][y] >> (7 - x)) & 1 ? fore : back.index)
              << h << " " << x << "," << y;
    }
  }
}

TEST_P(RealizeS3Test, HatchNumbersPastTheTableMakeSolidBrushes) {
  for (const uint32_t color : {rgb(128, 0, 0), rgb(64, 0, 0)}) {
    const gdi::PhysicalObject expected = gdi::realizeBrush(s, solid(color), 0, {2, 1});
    // -1 must count as past the table and not as an index before it. The blue background has no
    // effect, but the origin still applies, which is why both sides use (2, 1).
    for (const int h : {6, 7, 1000, -1})
      EXPECT_EQ(gdi::realizeBrush(s, hatched(h, color), rgb(0, 0, 255), {2, 1}).bytes,
                expected.bytes)
          << h;
  }
}

TEST_P(RealizeS3Test, MonochromePatternBitmaps) {
  gdi::BitmapImage image;
  image.width = 8;
  image.height = 8;
  image.widthBytes = 2;
  // Rows are two bytes apart for only eight pixels, so the second byte is padding. EEh in the
  // first row would show if padding were read as pixels.
  image.bits = {0x81, 0xEE, 0x42, 0, 0x24, 0, 0x18, 0, 0xF0, 0, 0x0F, 0, 0xAA, 0, 0x55, 0};
  const uint8_t rows[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55};
  const gdi::PhysicalObject o =
      gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, image)), 0, {1, 2});
  ASSERT_EQ(o.result, 1u);
  EXPECT_EQ(o.bytes[0], 2);
  EXPECT_EQ(o.bytes[1], 0);
  EXPECT_EQ(rowsAt(o.bytes, 2), rotatedRows(rows, 1, 2));
  EXPECT_EQ(o.bytes[10], 0xFF);
  EXPECT_EQ(o.bytes[11], 0x00);
  EXPECT_EQ(o.bytes[76], 0xFF);
  EXPECT_EQ(o.bytes[77], 0x00);
  // 40h is specific to monochrome patterns: exact solid colours have 80h here, and hatches,
  // dithers and colour patterns have 0.
  EXPECT_EQ(o.bytes[78], 0x40);
  for (int i = 12; i < 76; ++i) ASSERT_EQ(o.bytes[i], 0) << i;

  // 3 x 2 pixels, one byte a row and nothing more: the bits repeat across the cell.
  image.width = 3;
  image.height = 2;
  image.widthBytes = 1;
  image.bits = {0xA0, 0x5F};  // 101, 010 (the bits past the width are not pixels)
  const gdi::PhysicalObject small =
      gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, image)));
  ASSERT_EQ(small.result, 1u);
  // 10110110 and 01001001
  EXPECT_EQ(rowsAt(small.bytes, 2),
            (std::array<uint8_t, 8>{0xB6, 0x49, 0xB6, 0x49, 0xB6, 0x49, 0xB6, 0x49}));
}

TEST_P(RealizeS3Test, ColourPatternBitmapsInTheDeviceFormat) {
  // Pixels of light and dark reserved colours and, at 8 bits, palette entries (dark).
  std::array<uint8_t, 64> pixels{};
  std::array<int, 64> light{};
  const auto table = reference::reservedColors(bpp());
  for (int i = 0; i < 64; ++i) {
    // Every fifth pixel, i = 0 to 60, uses entries 20 to 80. Their light flags keep the initial 0,
    // so the monochrome view must be black there.
    if (bpp() == 8 && i % 5 == 0) {
      pixels[i] = static_cast<uint8_t>(20 + i);
      continue;
    }
    // The step of 7 takes neighbouring pixels from different table entries, so a shifted row or
    // swapped nibbles would be noticed.
    const auto& r = table[(i * 7) % table.size()];
    pixels[i] = r.dacIndex;
    light[i] = r.color.light;
  }
  gdi::BitmapImage image;
  image.planes = 1;
  image.bitsPixel = static_cast<uint8_t>(bpp());
  image.widthBytes = bpp() == 8 ? 8 : 4;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // At 4 bits the left pixel goes in the high nibble, so pixels 3 and 9 make the byte 39h. Odd
      // x adds nothing because its pixel went in with the one before it.
      if (bpp() == 8)
        image.bits.push_back(pixels[y * 8 + x]);
      else if (x % 2 == 0)
        image.bits.push_back(static_cast<uint8_t>(pixels[y * 8 + x] << 4 | pixels[y * 8 + x + 1]));
    }
  const gdi::PhysicalObject o =
      gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, image)), 0, {6, 3});
  ASSERT_EQ(o.result, 1u);
  EXPECT_EQ(o.bytes[0], 5);
  EXPECT_EQ(o.bytes[1], 1);
  EXPECT_EQ(o.bytes[10], 0xFF);
  EXPECT_EQ(o.bytes[11], 0x00);
  EXPECT_EQ(o.bytes[76], 0xFF);
  EXPECT_EQ(o.bytes[77], 0x00);
  EXPECT_EQ(o.bytes[78], 0);
  const auto view = reference::rotated(pixels, 6, 3);
  const auto lightView = reference::rotated(light, 6, 3);
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(o.bytes[12 + i], view[i]) << i;
    // The monochrome bit follows the light flag of the pixel with no dithering, and it is rotated
    // by the same origin as the colour pixels.
    ASSERT_EQ((o.bytes[2 + i / 8] >> (7 - i % 8)) & 1, lightView[i]) << i;
  }

  // 5 x 3 pixels repeat; each row holds only its own pixels.
  image.width = 5;
  image.height = 3;
  // Five 4-bit pixels need two and a half bytes, so a row takes three and the last low nibble is
  // filled with 0.
  image.widthBytes = bpp() == 8 ? 5 : 3;
  image.bits.clear();
  std::array<uint8_t, 15> small{};
  for (int i = 0; i < 15; ++i) small[i] = table[(i * 3) % table.size()].dacIndex;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint8_t p = small[y * 5 + x];
      if (bpp() == 8)
        image.bits.push_back(p);
      else if (x % 2 == 0)
        image.bits.push_back(static_cast<uint8_t>(p << 4 | (x + 1 < 5 ? small[y * 5 + x + 1] : 0)));
    }
  const gdi::PhysicalObject r =
      gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, image)));
  ASSERT_EQ(r.result, 1u);
  // Neither 5 nor 3 divides 8, so the last repeat is cut off: columns 5 to 7 show pixels 0 to 2
  // again, and rows 6 and 7 show rows 0 and 1.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(r.bytes[12 + y * 8 + x], small[(y % 3) * 5 + x % 5]) << x << "," << y;
}

TEST_P(RealizeS3Test, PatternBitmapsTheDeviceCannotTakeAreRefused) {
  gdi::BitmapImage wrongDepth;
  wrongDepth.bitsPixel = bpp() == 8 ? 4 : 8;
  wrongDepth.widthBytes = 8;
  wrongDepth.bits.assign(64, 1);
  // Each image starts as a copy of the one before and puts its bad field right before spoiling
  // another, so depth, zero width and plane count are tested one at a time.
  gdi::BitmapImage empty = wrongDepth;
  empty.bitsPixel = static_cast<uint8_t>(bpp());
  empty.width = 0;
  gdi::BitmapImage planes = empty;
  planes.width = 8;
  planes.planes = 3;
  for (const gdi::BitmapImage& image : {wrongDepth, empty, planes}) {
    const gdi::PhysicalObject o =
        gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, image)));
    EXPECT_EQ(o.result, 0u);
    for (uint8_t b : o.bytes) ASSERT_EQ(b, 0);
  }
  EXPECT_EQ(gdi::realizeBrush(s, gdi::patternBrush(FarPtr{})).result, 0u);
}

INSTANTIATE_TEST_SUITE_P(S3, RealizeS3Test, ::testing::ValuesIn(devices::s3Devices()), deviceName);

// The 32768-colour build's 5-byte pens and 151-byte brushes.
class Realize15Test : public ColorDeviceTest {
 protected:
  // Words in the record are low byte first and may start at odd offsets such as 1 and 13, so they
  // are put together from bytes.
  static uint16_t word(const std::vector<uint8_t>& b, int at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
  }
};

TEST_P(Realize15Test, Pens) {
  // Pure red is 31 << 10 = 7C00h, stored as 00h, 7Ch. As on the S3 builds, style 2 and width 5 are
  // dropped; the invisible style 5 is kept, and its colour and light byte are still filled in.
  const gdi::PhysicalObject red = gdi::realizePen(s, {2, {5, 0}, rgb(255, 0, 0)});
  EXPECT_EQ(red.bytes, (std::vector<uint8_t>{0, 0x00, 0x7C, 0, 0x00}));
  const gdi::PhysicalObject none = gdi::realizePen(s, {5, {1, 0}, rgb(255, 255, 0)});
  EXPECT_EQ(none.bytes, (std::vector<uint8_t>{5, 0xE0, 0x7F, 0, 0xFF}));
}

TEST_P(Realize15Test, SolidBrushesDrawOnePixelValue) {
  struct Case {
    uint32_t color;
    uint16_t pixel;
    bool light;
    int whites;
  };
  // Components lose their low three bits: 100, 150 and 200 become 12, 18 and 25, and 12 << 10 | 18
  // << 5 | 25 = 3259h. The grey gives 12 three times, 318Ch.
  const Case cases[] = {
      {rgb(100, 100, 100), 0x318C, false, 25},
      {rgb(255, 255, 255), 0x7FFF, true, 64},
      {rgb(0, 0, 0), 0, false, 0},
      {rgb(100, 150, 200), 0x3259, true, reference::intensityLevel(100, 150, 200)}};
  for (const Case& c : cases) {
    for (const uint16_t style : {0, 1}) {
      const gdi::PhysicalObject o = gdi::realizeBrush(s, {style, c.color, 0});
      ASSERT_EQ(o.size, 151u);
      ASSERT_EQ(o.result, 1u);
      EXPECT_EQ(o.bytes[0], style);
      EXPECT_EQ(word(o.bytes, 1), c.pixel);
      EXPECT_EQ(o.bytes[3], 0);
      EXPECT_EQ(o.bytes[4], c.light ? 0xFF : 0x00);
      // Only the monochrome view is dithered at this depth. The level is the number of 1 bits even
      // for grey, unlike the S3 black and white brush, where it is the number of zeros.
      EXPECT_EQ(ones(&o.bytes[5]), c.whites) << std::hex << c.color;
      EXPECT_EQ(word(o.bytes, 13), 0x7FFF);
      EXPECT_EQ(word(o.bytes, 17), 0);
      EXPECT_EQ(o.bytes[149], 0xFF);
      EXPECT_EQ(o.bytes[150], 0x00);
      // The 128 bytes of pixel pattern stay empty, because one pixel value at byte 1 describes the
      // whole brush.
      for (int i = 21; i < 149; ++i) ASSERT_EQ(o.bytes[i], 0) << i;
    }
  }
  // The monochrome view is aligned to the origin like the S3 builds'.
  const gdi::PhysicalObject at0 = gdi::realizeBrush(s, solid(rgb(100, 100, 100)));
  const gdi::PhysicalObject at = gdi::realizeBrush(s, solid(rgb(100, 100, 100)), 0, {3, 5});
  EXPECT_EQ(rowsAt(at.bytes, 5), rotatedRows(&at0.bytes[5], 3, 5));
}

TEST_P(Realize15Test, HatchedBrushes) {
  for (int h = 0; h < 6; ++h) {
    const gdi::PhysicalObject o =
        gdi::realizeBrush(s, hatched(h, rgb(255, 255, 0)), rgb(100, 150, 200), {3, 5});
    ASSERT_EQ(o.result, 1u);
    EXPECT_EQ(o.bytes[0], 4);
    for (int i : {1, 2, 3, 4}) EXPECT_EQ(o.bytes[i], 0) << i;
    EXPECT_EQ(rowsAt(o.bytes, 5), rotatedRows(kHatchMono[h], 3, 5)) << h;
    // The background comes first, at 13, and the hatch colour at 17. Bytes 149 and 150 give their
    // light flags in the same order; the blue and red pair further down makes both of them 0.
    EXPECT_EQ(word(o.bytes, 13), 0x3259);
    EXPECT_EQ(word(o.bytes, 17), 0x7FE0);
    EXPECT_EQ(o.bytes[149], 0xFF);
    EXPECT_EQ(o.bytes[150], 0xFF);
  }
  const gdi::PhysicalObject dark = gdi::realizeBrush(s, hatched(0, rgb(255, 0, 0)), rgb(0, 0, 255));
  EXPECT_EQ(word(dark.bytes, 13), 0x001F);
  EXPECT_EQ(dark.bytes[149], 0x00);
  EXPECT_EQ(dark.bytes[150], 0x00);
  // Past the table: a solid brush of the hatch colour.
  EXPECT_EQ(gdi::realizeBrush(s, hatched(6, rgb(255, 0, 0)), rgb(0, 0, 255)).bytes,
            gdi::realizeBrush(s, solid(rgb(255, 0, 0))).bytes);
}

TEST_P(Realize15Test, PatternBrushes) {
  gdi::BitmapImage mono;
  mono.width = 8;
  mono.height = 8;
  mono.widthBytes = 2;
  mono.bits = {0x81, 0, 0x42, 0, 0x24, 0, 0x18, 0, 0xF0, 0, 0x0F, 0, 0xAA, 0, 0x55, 0};
  const uint8_t rows[8] = {0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55};
  const gdi::PhysicalObject m =
      gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, mono)), 0, {3, 5});
  EXPECT_EQ(m.bytes[0], 2);
  EXPECT_EQ(rowsAt(m.bytes, 5), rotatedRows(rows, 3, 5));
  EXPECT_EQ(word(m.bytes, 13), 0x7FFF);
  EXPECT_EQ(word(m.bytes, 17), 0);
  EXPECT_EQ(m.bytes[149], 0xFF);
  EXPECT_EQ(m.bytes[150], 0x00);
  for (int i : {1, 2, 3, 4}) EXPECT_EQ(m.bytes[i], 0) << i;

  // 3 x 2 pixels of the 16-bit format: a scan line is 3 low bytes (padded to 4), then 4 high.
  const uint16_t pixels[6] = {0x7FFF, 0x7C00, 0x001F, 0x4210, 0x3DEF, 0x7FE0};
  gdi::BitmapImage color;
  color.width = 3;
  color.height = 2;
  color.widthBytes = 4;
  color.planes = 2;
  color.bitsPixel = 8;
  // Row 0 becomes FF 00 1F 00 and then 7F 7C 00 00. widthBytes counts only one of these halves, so
  // a full scan line is widthBytes times the two planes, 8 bytes.
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) color.bits.push_back(x < 3 ? pixels[y * 3 + x] & 0xFF : 0);
    for (int x = 0; x < 4; ++x) color.bits.push_back(x < 3 ? pixels[y * 3 + x] >> 8 : 0);
  }
  const gdi::PhysicalObject c =
      gdi::realizeBrush(s, gdi::patternBrush(gdi::createBitmap(s, color)), 0, {3, 5});
  ASSERT_EQ(c.result, 1u);
  EXPECT_EQ(c.bytes[0], 5);
  EXPECT_EQ(word(c.bytes, 1), 0x001F);
  EXPECT_EQ(c.bytes[4], 0);
  EXPECT_EQ(word(c.bytes, 13), 0x7FFF);
  EXPECT_EQ(word(c.bytes, 17), 0);
  EXPECT_EQ(c.bytes[149], 0xFF);
  EXPECT_EQ(c.bytes[150], 0x00);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The origin is undone first and the 3 x 2 repeat applied after. The order matters because 3
      // does not divide 8: at x = 0, (0 - 3) & 7 = 5 and 5 % 3 = 2, while moving the bitmap itself
      // by 3 would give column 0.
      const uint16_t p = pixels[((y - 5) & 7) % 2 * 3 + ((x - 3) & 7) % 3];
      // A brush row is 16 bytes, eight low bytes and then eight high ones, the same split as in
      // the bitmap but without padding.
      EXPECT_EQ(c.bytes[21 + y * 16 + x], p & 0xFF) << x << "," << y;
      EXPECT_EQ(c.bytes[21 + y * 16 + 8 + x], p >> 8) << x << "," << y;
      // A set bit marks a light pixel, judged on its 15-bit value, so this view can be checked
      // from the same p as the colour bytes.
      EXPECT_EQ((c.bytes[5 + y] >> (7 - x)) & 1, reference::light15(p) ? 1 : 0) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(HiColor, Realize15Test, ::testing::ValuesIn(devices::hiColorDevices()), deviceName);

}  // namespace
}  // namespace orvane::colortest
