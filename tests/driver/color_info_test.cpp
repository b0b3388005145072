#include <gtest/gtest.h>

#include "tests/driver/color_test_support.h"
#include "tests/reference/color_reference.h"

namespace orvane::colortest {
namespace {

using api::FarPtr;

class ColorInfoTest : public ColorDeviceTest {};

// Logical colours with the physical colour and result the product description gives for them.
TEST_P(ColorInfoTest, DescribedColoursAndTies) {
  struct Case {
    uint32_t color;
    uint16_t physical8, physical4;  // bytes 0 and 1 at 8 and at 4 bits per pixel
    uint32_t result8, result4;
  };
  const Case cases[] = {
      // Pure red is entry 13 of twenty, DAC index 249; of sixteen, entry 9.
      {rgb(255, 0, 0), 249, 9, 0x000000FF, 0x000000FF},
      // The grey matches entry 12 exactly.
      {rgb(128, 128, 128), 248, 8, 0x00808080, 0x00808080},
      // Entry 8 exists only in twenty colours; sixteen take light grey, light bit in bit 4.
      {rgb(192, 220, 192), 0x0108, 0x0117, 0x00C0DCC0, 0x00C0C0C0},
      // Ties go to the higher entry: black and dark red; black and dark blue; four dark ones.
      {rgb(64, 0, 0), 1, 1, 0x00000080, 0x00000080},
      {rgb(0, 0, 64), 4, 4, 0x00800000, 0x00800000},
      {rgb(64, 64, 0), 3, 3, 0x00008080, 0x00008080},
      // Dark cyan ties with the light grey-blue of entry 11, which sixteen colours lack.
      {rgb(60, 172, 210), 0x01F7, 6, 0x00A4A0A0, 0x00808000},
      {rgb(255, 255, 255), 0x01FF, 0x011F, 0x00FFFFFF, 0x00FFFFFF},
  };
  const bool eight = bpp() == 8;
  for (const Case& c : cases) {
    const gdi::ColorInfoResult r = gdi::colorInfo(s, c.color);
    EXPECT_EQ(r.physical, eight ? c.physical8 : c.physical4) << std::hex << c.color;
    EXPECT_EQ(r.result, eight ? c.result8 : c.result4) << std::hex << c.color;
  }
}

TEST_P(ColorInfoTest, EveryColourGoesToTheNearestReservedColour) {
  for (int r = 0; r < 256; r += 17)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 17) {
        const reference::Physical p = reference::physicalOf(bpp(), r, g, b);
        const gdi::ColorInfoResult got = gdi::colorInfo(s, rgb(r, g, b));
        ASSERT_EQ(got.physical, static_cast<uint32_t>(p.index | p.mono << 8))
            << r << "," << g << "," << b;
        ASSERT_EQ(got.result, p.shown) << r << "," << g << "," << b;
      }
}

TEST_P(ColorInfoTest, DirectIndexSurvivesTheRoundTrip) {
  // Bytes 2 and 3 of the physical colour are GDI's.
  const FarPtr physical = s.allocate(4);
  for (const uint32_t color : {0xFF000064u, 0x80001234u, 0x810000F7u}) {
    mem().store<uint32_t>(physical, 0xA5A5A5A5u);
    EXPECT_EQ(s.call(gdi::ordinal::kColorInfo, {s.pdevice(), api::CallArg::dword(color), physical}),
              color);
    EXPECT_EQ(mem().load<uint32_t>(physical), 0xA5A50000u | (color & 0xFFFF)) << std::hex << color;
  }
}

TEST_P(ColorInfoTest, MonochromeTargetsGetBlackOrWhite) {
  const FarPtr mono = monochromeBitmap();
  struct Case {
    uint32_t color, result;
  };
  const Case cases[] = {
      {rgb(255, 255, 0), 0x00FFFFFF},
      {rgb(192, 192, 192), 0x00FFFFFF},
      {rgb(255, 0, 0), 0},
      {rgb(10, 10, 10), 0},
      // A direct index keeps its control byte; green byte 00 is its monochrome bit.
      {0xFF000064u, 0xFF000000u},
      {0xFF0001F0u, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    const gdi::ColorInfoResult onMono = gdi::colorInfo(s, c.color, mono);
    const gdi::ColorInfoResult onScreen = gdi::colorInfo(s, c.color);
    EXPECT_EQ(onMono.result, c.result) << std::hex << c.color;
    EXPECT_EQ(onMono.physical, onScreen.physical) << std::hex << c.color;
  }
}

TEST_P(ColorInfoTest, PhysicalToLogical) {
  const auto table = reference::reservedColors(bpp());
  const int max = bpp() == 8 ? 255 : 15;
  const int n = static_cast<int>(table.size());
  for (int i = 0; i < 256; ++i) {
    const int index = i & max;
    uint32_t expected;
    if (index < n / 2)
      expected = reference::rgb(table[index].color);
    else if (index > max - n / 2)
      expected = reference::rgb(table[index - (max + 1 - n)].color);
    else
      expected = 0xFF000000u | index;
    // Only byte 0 counts; at 4 bits the light flag in bit 4 is masked off.
    EXPECT_EQ(gdi::colorInfoToLogical(s, 0xABCD0000u | i), expected) << i;
  }
  if (bpp() == 8) {
    EXPECT_EQ(gdi::colorInfoToLogical(s, 100), 0xFF000064u);
    EXPECT_EQ(gdi::colorInfoToLogical(s, 250), 0x0000FF00u);
  }
}

INSTANTIATE_TEST_SUITE_P(S3, ColorInfoTest, ::testing::ValuesIn(devices::s3Devices()), deviceName);

class ColorInfo15Test : public ColorDeviceTest {};

TEST_P(ColorInfo15Test, ConversionTable) {
  struct Case {
    uint32_t color;
    uint16_t pixel;
    uint8_t blue, light;
    uint32_t result;
  };
  const Case cases[] = {
      {rgb(100, 150, 200), 0x3259, 0x19, 1, 0x00C89060},
      {rgb(5, 0, 0), 0x0400, 0, 0, 0x00000008},
      {rgb(3, 3, 3), 0, 0, 0, 0},
      {rgb(4, 4, 4), 0x0421, 1, 0, 0x00080808},
      {rgb(7, 7, 7), 0x0421, 1, 0, 0x00080808},
      {rgb(8, 8, 8), 0x0421, 1, 0, 0x00080808},
      {rgb(255, 255, 254), 0x7FFF, 0x1F, 1, 0x00FFFFFF},
      {rgb(248, 248, 248), 0x7FFF, 0x1F, 1, 0x00FFFFFF},
      {rgb(255, 255, 255), 0x7FFF, 0, 1, 0x00FFFFFF},
      {rgb(0, 0, 0), 0, 0, 0, 0},
      {rgb(128, 128, 128), 0x4210, 0x10, 1, 0x00808080},
      {rgb(120, 120, 120), 0x3DEF, 0x0F, 0, 0x00787878},
      {rgb(255, 0, 0), 0x7C00, 0, 0, 0x000000F8},
      {rgb(255, 255, 0), 0x7FE0, 0, 1, 0x0000F8F8},
      {rgb(0, 0, 255), 0x001F, 0x1F, 0, 0x00F80000},
      // The control byte means nothing here.
      {0x01000000u | rgb(100, 150, 200), 0x3259, 0x19, 1, 0x00C89060},
      {0xFF000000u | rgb(255, 0, 0), 0x7C00, 0, 0, 0x000000F8},
  };
  const FarPtr mono = monochromeBitmap();
  for (const Case& c : cases) {
    const uint32_t physical = c.pixel | c.blue << 16 | static_cast<uint32_t>(c.light) << 24;
    const gdi::ColorInfoResult r = gdi::colorInfo(s, c.color);
    EXPECT_EQ(r.physical, physical) << std::hex << c.color;
    EXPECT_EQ(r.result, c.result) << std::hex << c.color;
    // A monochrome bitmap gets the same answer as the screen.
    EXPECT_EQ(gdi::colorInfo(s, c.color, mono).result, c.result) << std::hex << c.color;
  }
}

TEST_P(ColorInfo15Test, EveryColourFollowsTheFiveBitRule) {
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 7)
      for (int b : {0, 3, 4, 7, 8, 9, 127, 200, 254, 255}) {
        const uint16_t pixel = reference::pixel15(r, g, b);
        const uint8_t blue = pixel == 0x7FFF && b == 255 && r == 255 && g == 255 ? 0 : pixel & 31;
        const uint32_t expected = pixel | static_cast<uint32_t>(blue) << 16 |
                                  static_cast<uint32_t>(reference::light15(pixel)) << 24;
        ASSERT_EQ(gdi::colorInfo(s, rgb(r, g, b)).physical, expected) << r << "," << g << "," << b;
      }
}

TEST_P(ColorInfo15Test, PhysicalToLogicalUsesTheLowWordOnly) {
  EXPECT_EQ(gdi::colorInfoToLogical(s, 0x7FFF), 0x00FFFFFFu);
  EXPECT_EQ(gdi::colorInfoToLogical(s, 0x7C00), 0x000000F8u);
  EXPECT_EQ(gdi::colorInfoToLogical(s, 0xABCD7C00u), 0x000000F8u);
  EXPECT_EQ(gdi::colorInfoToLogical(s, 0), 0u);
  EXPECT_EQ(gdi::colorInfoToLogical(s, 0x3259), 0x00C89060u);
  // Bit 15 is not part of the colour.
  EXPECT_EQ(gdi::colorInfoToLogical(s, 0xB259), 0x00C89060u);
}

INSTANTIATE_TEST_SUITE_P(HiColor, ColorInfo15Test, ::testing::ValuesIn(devices::hiColorDevices()), deviceName);

}  // namespace
}  // namespace orvane::colortest
