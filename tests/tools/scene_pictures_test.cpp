// The built-in scene's pictures as BMP files other readers take: Pillow for the uncompressed
// ones, ImageMagick for the RLE8 logo; each shows its drawing.
#include "tools/orvane/scene_pictures.h"

#include <gtest/gtest.h>

#include "tests/oracles/image_oracles.h"

namespace orvane::tools {
namespace {

TEST(ScenePictures, ReadersSeeTheDrawings) {
  const gdi::Dib tile = wallpaperTile();
  const oracle::Pixels t = oracle::pillow(gdi::bmpBytes(tile));
  ASSERT_EQ(t.width, 16);
  ASSERT_EQ(t.height, 16);
  EXPECT_EQ(t.at(0, 0), (std::array<uint8_t, 3>{0x00, 0x80, 0x80}));  // teal ground
  EXPECT_EQ(t.at(3, 7), (std::array<uint8_t, 3>{0x00, 0xFF, 0xFF}));  // the cyan diamond
  EXPECT_EQ(t.at(7, 7), (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));  // its white middle

  const gdi::Dib l = logo();
  EXPECT_EQ(l.header().biCompression, driver::kBiRle8);
  const oracle::Pixels p = oracle::imageMagick(gdi::bmpBytes(l));
  ASSERT_EQ(p.width, 80);
  ASSERT_EQ(p.height, 24);
  EXPECT_EQ(p.at(0, 0), (std::array<uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(p.at(8, 2), (std::array<uint8_t, 3>{0x00, 0x00, 0xFF}));   // the ring
  EXPECT_EQ(p.at(19, 4), (std::array<uint8_t, 3>{0xFF, 0x00, 0x00}));  // R
  EXPECT_EQ(p.at(40, 4), (std::array<uint8_t, 3>{0x00, 0xFF, 0x00}));  // the top of the A
  EXPECT_EQ(p.at(46, 4), (std::array<uint8_t, 3>{0xFF, 0x00, 0xFF}));  // N
  EXPECT_EQ(p.at(1, 18), (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));  // the bar's frame

  const oracle::Pixels g = oracle::pillow(gdi::bmpBytes(gradient()));
  ASSERT_EQ(g.width, 192);
  ASSERT_EQ(g.height, 96);
  EXPECT_EQ(g.at(0, 95), (std::array<uint8_t, 3>{0, 0, 0}));         // bottom left
  EXPECT_EQ(g.at(191, 0), (std::array<uint8_t, 3>{255, 255, 255}));  // top right
  EXPECT_EQ(g.at(191, 95)[0], 255);
  EXPECT_EQ(g.at(0, 0)[1], 255);
}

}  // namespace
}  // namespace orvane::tools
