#include "gdi/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gdi/session.h"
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
  while (p.in16(0x9AE8) & 0x0200) {
  }
  p.out16(0xA6E8, 249);
  p.out16(0xBAE8, 0x27);
  p.out16(0xBEE8, 0xA000);
  p.out16(0x86E8, 10);
  p.out16(0x82E8, 20);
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

}  // namespace
}  // namespace orvane::gdi
