#include "gdi/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gdi/session.h"
#include "tests/oracles/image_oracles.h"
#include "tests/support/scratch.h"

namespace orvane::gdi {
namespace {

std::filesystem::path scratch(const char* name) {
  return testsupport::scratch(name);
}

TEST(ScreenshotTest, EnabledScreenRoundTripsThroughPng) {
  Session s("drv640");
  // Draw a red rectangle with the engine as the driver would: replace mix, colour 249.
  auto& p = s.machine().ports();
  // Waits for the engine's busy bit to clear before its registers are written.
  while (p.in16(0x9AE8) & 0x0200) {
  }
  p.out16(0xA6E8, 249);
  p.out16(0xBAE8, 0x27);
  p.out16(0xBEE8, 0xA000);
  p.out16(0x86E8, 10);
  p.out16(0x82E8, 20);
  // The sizes sent are one less than drawn: 99 and 49 fill columns 10 to 109 and rows 20 to 69.
  p.out16(0x96E8, 99);
  p.out16(0xBEE8, 49);
  p.out16(0x9AE8, 0x40B3);
  const board::Frame frame = s.machine().board().frame();
  const auto path = scratch("screen.png");
  writePng(frame, path.string());
  const board::Frame back = readPng(path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 480);
  EXPECT_EQ(back.bytes, frame.bytes);
  EXPECT_EQ(back.at(10, 20), (board::Rgb{255, 0, 0}));
  EXPECT_EQ(back.at(109, 69), (board::Rgb{255, 0, 0}));
  EXPECT_EQ(back.at(110, 69), (board::Rgb{0, 0, 0}));
  EXPECT_TRUE(s.machine().board().violations().empty());
}

TEST(ScreenshotTest, ErrorsAreReported) {
  EXPECT_THROW(writePng(board::Frame{}, scratch("empty.png").string()), std::runtime_error);
  board::Frame one{1, 1, {1, 2, 3}};
  EXPECT_THROW(writePng(one, "/nonexistent-dir/x.png"), std::runtime_error);
  const auto junk = scratch("junk.png");
  std::ofstream(junk) << "not a png";
  EXPECT_THROW(readPng(junk.string()), std::runtime_error);
  std::filesystem::remove(junk);
}

// A frame of `colors` colours in bands and a sprinkle, so that runs and single pixels both
// occur; over 256 colours every pixel is its own.
board::Frame frameOf(int width, int height, int colors) {
  board::Frame f{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int k = colors > 256 ? (y * width + x) % colors : ((x / 7) * 31 + y * 3 + (x * y) % 5) % colors;
      f.set(x, y, {static_cast<uint8_t>(k * 37), static_cast<uint8_t>(k * 91 >> 2), static_cast<uint8_t>(k)});
    }
  return f;
}

void expectSamePixels(const board::Frame& f, const oracle::Pixels& p, const char* reader) {
  ASSERT_EQ(p.width, f.width) << reader;
  ASSERT_EQ(p.height, f.height) << reader;
  int wrong = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const board::Rgb c = f.at(x, y);
      if (p.at(x, y) != std::array<uint8_t, 3>{c.r, c.g, c.b} && wrong++ < 3)
        ADD_FAILURE() << reader << " reads (" << x << ", " << y << ") differently";
    }
  EXPECT_EQ(wrong, 0) << reader;
}

TEST(ScreenshotTest, PalettePngsAsFewBitsAsTheColoursNeedAndRgbBeyond) {
  // IHDR's bit depth and colour type sit at bytes 24 and 25 of every PNG.
  struct Case {
    int colors, bits, colorType;
  };
  for (const Case& c : {Case{1, 1, 3}, Case{2, 1, 3}, Case{3, 2, 3}, Case{16, 4, 3}, Case{17, 8, 3},
                        Case{256, 8, 3}, Case{257, 8, 2}, Case{5000, 8, 2}}) {
    SCOPED_TRACE(c.colors);
    // An odd width: packed rows end inside a byte.
    const board::Frame f = frameOf(77, 61, c.colors);
    const std::vector<uint8_t> png = encodePng(f);
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], c.bits);
    EXPECT_EQ(png[25], c.colorType);
    expectSamePixels(f, oracle::pillow(png, ".png"), "Pillow");
    expectSamePixels(f, oracle::imageMagick(png, ".png"), "ImageMagick");
  }
}

TEST(ScreenshotTest, ScreensOfEveryDepthReadBackTheSame) {
  struct Case {
    const char* build;
    bool want256;
    int bits, colorType;
  };
  for (const Case& c : {Case{"drv800", false, 4, 3}, Case{"drv640", true, 8, 3},
                        Case{"drv32k", true, 8, 2}}) {
    SCOPED_TRACE(c.build);
    system::MachineConfig config;
    config.board.want256Colors = c.want256;
    Session s(c.build, config);
    // Every pixel value the depth has, side by side along the rows (drv32k: 640 x 480 of
    // them), drawn into video memory as the engine would leave it.
    board::S3Board& b = s.machine().board();
    auto vram = b.videoMemory();
    for (int y = 0; y < b.gridHeight(); ++y)
      for (int x = 0; x < b.gridWidth() * b.gridBitsPerPixel() / 8; ++x)
        vram[static_cast<size_t>(y) * b.gridWidth() * b.gridBitsPerPixel() / 8 + x] =
            static_cast<uint8_t>(x * 7 + y * 13 + (x >> 10) * y * 5);
    const board::Frame f = b.frame();
    const std::vector<uint8_t> png = encodePng(f);
    EXPECT_EQ(png[24], c.bits);
    EXPECT_EQ(png[25], c.colorType);
    expectSamePixels(f, oracle::pillow(png, ".png"), "Pillow");
  }
}

}  // namespace
}  // namespace orvane::gdi
