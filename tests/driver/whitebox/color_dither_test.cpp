/*
 * Checks the driver's Bayer thresholds, its monochrome intensity patterns and its colour dither,
 * partly against values from the reference code. The tests go from the parts to the whole: the
 * threshold matrix, the 8x8 patterns per level, the weighted colour entries, and last the 64 cells
 * those entries should fill. No session or device is started; the last test fills in a bare data
 * segment layout by hand.
 */
#include "driver/color/color_dither.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

#include "driver/color/brush_tables.h"
#include "driver/color/mono_dither.h"
#include "driver/module/data_segment_layout.h"
#include "tests/reference/color_reference.h"

namespace orvane::driver {
namespace {

TEST(BrushTablesTest, ThresholdsAreTheOrderEightBayerMatrix) {
  const auto bayer = reference::bayer8();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(kBayer8[y][x], bayer[y][x]) << x << "," << y;
}

TEST(IntensityDitherTest, EachLevelAddsOneWhitePixelToTheLast) {
  uint8_t previous[8] = {};
  for (int level = 0; level <= 64; ++level) {
    uint8_t rows[8];
    IntensityDither(level, rows);
    int ones = 0;
    for (int r = 0; r < 8; ++r) {
      ones += std::popcount(rows[r]);
      // Two checks work together: the bits of the level before are all still set, and the bit
      // count below equals the level. So each step adds exactly one pixel.
      EXPECT_EQ(rows[r] & previous[r], previous[r]) << "level " << level << " row " << r;
      previous[r] = rows[r];
    }
    EXPECT_EQ(ones, level);
  }
}

TEST(IntensityDitherTest, TableLevelsAndTheirDots) {
  struct Case {
    int level;
    uint8_t rows[8];
  };
  // Level 24 is four rows of AAh (16 pixels) and four of 44h or 11h (8 pixels). Level 33 adds the
  // single bit 40h to the 32-pixel checkerboard of AAh and 55h.
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {24, {0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}},
      // Entry 6's dot is (row 1, 10h): row 1, then row 5 with 01h, then row 1 with 01h.
      {25, {0xAA, 0x54, 0xAA, 0x11, 0xAA, 0x44, 0xAA, 0x11}},
      {26, {0xAA, 0x54, 0xAA, 0x11, 0xAA, 0x45, 0xAA, 0x11}},
      {27, {0xAA, 0x55, 0xAA, 0x11, 0xAA, 0x45, 0xAA, 0x11}},
      {33, {0xAA | 0x40, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
      {64, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    uint8_t rows[8];
    IntensityDither(c.level, rows);
    for (int r = 0; r < 8; ++r)
      EXPECT_EQ(rows[r], c.rows[r]) << "level " << c.level << " row " << r;
  }
  EXPECT_EQ(IntensityLevel(100, 100, 100), 25);
  EXPECT_EQ(IntensityLevel(255, 255, 255), 64);
  EXPECT_EQ(IntensityLevel(0, 0, 0), 0);
}

TEST(ColorDitherTest, WeightsArePositiveSumTo64AndFollowTheOrderKey) {
  // The rank of each colour code, indexed by code: code 4 has rank 1 and so comes before code 1
  // with rank 2. Code 7 has no rank and must not be returned. The strict comparison below also
  // rules out a code appearing twice.
  constexpr int kKey[16] = {0, 2, 3, 6, 1, 4, 5, -1, 8, 10, 11, 14, 9, 12, 13, 15};
  for (int r = 0; r < 256; r += 3)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 7) {
        DitherEntry e[4];
        const int n = ColorDitherEntries(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                         static_cast<uint8_t>(b), e);
        ASSERT_GE(n, 1);
        int sum = 0;
        for (int i = 0; i < n; ++i) {
          ASSERT_GT(e[i].weight, 0);
          ASSERT_NE(e[i].code, 7);
          if (i > 0) {
            ASSERT_LT(kKey[e[i - 1].code], kKey[e[i].code]);
          }
          sum += e[i].weight;
        }
        ASSERT_EQ(sum, 64) << r << "," << g << "," << b;
        const auto parts = reference::ditherParts(r, g, b);
        // The sizes must agree before the loop below indexes parts by n.
        ASSERT_EQ(static_cast<size_t>(n), parts.size()) << r << "," << g << "," << b;
        for (int i = 0; i < n; ++i) {
          ASSERT_EQ(e[i].code, parts[i].code) << r << "," << g << "," << b;
          ASSERT_EQ(e[i].weight, parts[i].weight) << r << "," << g << "," << b;
        }
      }
}

TEST(ColorDitherTest, EveryPixelComesFromAColourWithWeightAndEachTakesItsShare) {
  DataSegmentLayout layout{};
  DataSegment ds = partsOf(layout);
  ds.core.reservedColorCount = 20;
  ds.core.bitsPerPixel = 8;
  // Entries 0-9 take indices 0-9 and entries 10-19 take 246-255; entry 10 gives 236 + 10 = 246.
  for (int i = 0; i < 20; ++i)
    ds.color.reservedDacIndex[i] = static_cast<uint8_t>(i < 10 ? i : 236 + i);
  for (const auto& [r, g, b] :
       {std::tuple{64, 0, 0}, std::tuple{10, 200, 90}, std::tuple{250, 130, 20},
        std::tuple{200, 200, 40}, std::tuple{255, 220, 180}}) {
    DitherEntry e[4];
    const int n = ColorDitherEntries(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                     static_cast<uint8_t>(b), e);
    uint8_t cells[64];
    ColorDither(ds, static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b),
                cells);
    // The weights sum to 64, the number of cells, so when the codes have different indices, exact
    // counts leave no cell for a foreign colour.
    for (int i = 0; i < n; ++i) {
      const uint8_t index = reference::codeIndex(8, e[i].code);
      int count = 0;
      for (uint8_t c : cells) count += c == index;
      // Thresholds 0-63 each appear once: an entry gets exactly its weight in pixels.
      EXPECT_EQ(count, e[i].weight) << r << "," << g << "," << b;
    }
  }
}

}  // namespace
}  // namespace orvane::driver
