// SAVESCREENBITMAP through the exported entry: areas saved into the scratch band and restored
// pixel for pixel, tall areas in bands side by side, the refusals, and the loss of a saved area
// to a block transfer that needs its rows.
#include "tests/driver/blt_session.h"

namespace orvane::blttest {
namespace {

using driver::RECT;

constexpr uint16_t kSave = gdi::kSaveScreen;
constexpr uint16_t kRestore = gdi::kRestoreScreen;
constexpr uint16_t kDiscard = gdi::kDiscardScreen;

// The 32768-colour build keeps no save-under store: SaveScreenHiColorTest below.
class SaveScreenTest : public BltSessionTest {
 protected:
  uint16_t ssb(const RECT& r, uint16_t command) { return gdi::saveScreenBitmap(s, r, command); }
  // The scratch band: its first row and full height.
  int bandTop() const { return screenHeight() + 64; }
  int bandRows() const { return 1014 - bandTop(); }

  // Draws over the area as a menu would.
  void paintOver(const RECT& r) {
    gdi::BltCall c{s.pdevice(),
                   r.left,
                   r.top,
                   {},
                   0,
                   0,
                   static_cast<int16_t>(r.right - r.left),
                   static_cast<int16_t>(r.bottom - r.top),
                   gdi::rop::kWhiteness,
                   {},
                   {}};
    ASSERT_EQ(gdi::bitBlt(s, c), 1);
  }

  // Band k of the area lies at columns k * w of the band's rows.
  ::testing::AssertionResult bandHolds(const PlainScreen& saved, const RECT& r) {
    const PlainScreen now = screen();
    const int w = r.right - r.left, h = r.bottom - r.top;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int k = y / bandRows();
        const int bx = k * w + x, by = bandTop() + y % bandRows();
        if (now.get(bx, by) != saved.get(r.left + x, r.top + y))
          return ::testing::AssertionFailure()
                 << "area pixel (" << x << ", " << y << ") is not at (" << bx << ", " << by << ")";
      }
    return ::testing::AssertionSuccess();
  }
};

TEST_P(SaveScreenTest, SavedPixelsComeBackExactly) {
  const PlainScreen before = scribbleScreen(1);
  const RECT r{37, 50, 237, 150};
  ASSERT_EQ(ssb(r, kSave), 1);
  EXPECT_TRUE(bandHolds(before, r));
  EXPECT_EQ(ssb(r, kSave), 0) << "one area at a time";
  paintOver(r);
  ASSERT_EQ(ssb(r, kRestore), 1);
  PlainScreen expected = before;
  EXPECT_TRUE(screenIs(expected));
  EXPECT_EQ(ssb(r, kRestore), 0) << "restored once";
  // The rows are back: the next area starts at the top of the band again.
  const PlainScreen now = screen();
  const RECT next{0, 0, 10, static_cast<int16_t>(bandRows())};
  ASSERT_EQ(ssb(next, kSave), 1);
  EXPECT_TRUE(bandHolds(now, next));
  EXPECT_TRUE(board().violations().empty());
}

// Taller than the band: bands of the band's height side by side (on drv1024 300 x 400 goes as
// 182, 182 and 36 rows at columns 0, 300 and 600).
TEST_P(SaveScreenTest, TallAreasGoInBandsSideBySide) {
  const PlainScreen before = scribbleScreen(2);
  const int h = std::min(400, screenHeight() - 10);
  const RECT r{10, 5, 310, static_cast<int16_t>(5 + h)};
  ASSERT_EQ(ssb(r, kSave), 1);
  EXPECT_TRUE(bandHolds(before, r));
  paintOver(r);
  ASSERT_EQ(ssb(r, kRestore), 1);
  PlainScreen expected = before;
  EXPECT_TRUE(screenIs(expected));
}

TEST_P(SaveScreenTest, AreasWhoseBandsDoNotFitSideBySideFail) {
  scribbleScreen(3);
  const auto tall = static_cast<int16_t>(2 * bandRows() + 1);  // three bands
  EXPECT_EQ(ssb(RECT{0, 0, 400, tall}, kSave), 0) << "1200 columns";
  EXPECT_EQ(ssb(RECT{0, 0, 1025, static_cast<int16_t>(bandRows() + 1)}, kSave), 0);
  EXPECT_EQ(ssb(RECT{0, 0, 341, tall}, kSave), 1) << "1023 columns";
  if (screenHeight() == 768) {
    EXPECT_EQ(ssb(RECT{0, 0, 341, tall}, kDiscard), 1);
    EXPECT_EQ(ssb(RECT{0, 0, 400, 400}, kSave), 0);
  }
}

TEST_P(SaveScreenTest, RestoreNeedsTheSameRectangle) {
  const PlainScreen before = scribbleScreen(4);
  const RECT r{100, 100, 180, 140};
  ASSERT_EQ(ssb(r, kSave), 1);
  for (const RECT& other : {RECT{101, 100, 180, 140}, RECT{100, 99, 180, 140},
                            RECT{100, 100, 181, 140}, RECT{100, 100, 180, 139}})
    EXPECT_EQ(ssb(other, kRestore), 0);
  paintOver(r);
  ASSERT_EQ(ssb(r, kRestore), 1) << "the area stayed saved";
  PlainScreen expected = before;
  EXPECT_TRUE(screenIs(expected));

  // A discard gives the rows back; nothing is restorable after it.
  ASSERT_EQ(ssb(r, kSave), 1);
  EXPECT_EQ(ssb(RECT{0, 0, 1, 1}, kRestore), 0);
  EXPECT_EQ(ssb(r, kDiscard), 1);
  EXPECT_EQ(ssb(r, kRestore), 0);
  EXPECT_EQ(ssb(r, kSave), 1) << "a new save after the discard";
}

TEST_P(SaveScreenTest, RefusalsAndDiscardingNothing) {
  EXPECT_EQ(ssb(RECT{0, 0, 10, 10}, kDiscard), 1) << "nothing saved";
  EXPECT_EQ(ssb(RECT{0, 0, 10, 10}, 3), 0);
  EXPECT_EQ(ssb(RECT{0, 0, 10, 10}, 0xFFFF), 0);
  EXPECT_EQ(ssb(RECT{0, 0, 10, 10}, kRestore), 0) << "nothing saved";
  EXPECT_EQ(ssb(RECT{20, 20, 10, 30}, kSave), 0) << "an inverted rectangle";
  EXPECT_EQ(s.call(gdi::ordinal::kSaveScreenBitmap, {FarPtr{}, kSave}), 0u);
  EXPECT_EQ(ssb(RECT{5, 5, 5, 9}, kSave), 1) << "an empty area";
  EXPECT_EQ(ssb(RECT{5, 5, 5, 9}, kRestore), 1);
}

// A block transfer through the temporary that needs more rows than are free takes the saved
// area's rows back; the area is then lost. One that fits leaves it alone.
TEST_P(SaveScreenTest, ABlockTransferThatNeedsTheRowsLosesTheSavedArea) {
  const PatternBrush brush = distinctPatternBrush(5);
  Bitmap colour = randomBitmap(64, 480, bpp(), 6);
  PlainScreen before = scribbleScreen(7);
  const RECT r{300, 200, 400, 300};  // 100 rows of the band
  auto dpsona = [&](int rows) {
    gdi::BltCall c{s.pdevice(), 20,          10, colour.gdi.header,
                   0,           0,           40, static_cast<int16_t>(rows),
                   0x00020C89,  brush.brush, {}};
    return gdi::bitBlt(s, c);
  };
  ASSERT_EQ(ssb(r, kSave), 1);
  ASSERT_EQ(dpsona(bandRows() - 100), 1);  // fits in the free rows
  PlainScreen afterBlt = screen();
  paintOver(r);
  ASSERT_EQ(ssb(r, kRestore), 1);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) setPixel(afterBlt, x, y, pixel(before, x, y));
  EXPECT_TRUE(screenIs(afterBlt));

  ASSERT_EQ(ssb(r, kSave), 1);
  ASSERT_EQ(dpsona(bandRows() - 99), 1);  // one row more than is free
  EXPECT_EQ(ssb(r, kRestore), 0);
  EXPECT_EQ(ssb(r, kDiscard), 1);
  EXPECT_EQ(ssb(r, kSave), 1);
}

INSTANTIATE_TEST_SUITE_P(Devices, SaveScreenTest, ::testing::ValuesIn(devices::saveUnderDevices()),
                         deviceName);

TEST(SaveScreenHiColorTest, EveryCommandAnswersZero) {
  gdi::Session s("drv32k");
  for (uint16_t command : {kSave, kRestore, kDiscard})
    EXPECT_EQ(gdi::saveScreenBitmap(s, RECT{0, 0, 10, 10}, command), 0) << command;
}

}  // namespace
}  // namespace orvane::blttest
