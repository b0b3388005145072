// The first way of docs/embedding.md: the board alone as an emulator's device. The document's
// device is driven by the port trace of a real render (a fill, a copy, text), access by
// access through its port handlers and its video BIOS, and must show the render's picture.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "gdi/screenshot.h"
#include "tests/support/scratch.h"

// The document's code, as it stands there.
#include "board_device.inc"

namespace orvane {
namespace {

TEST(BoardDeviceTest, ARendersPortTraceThroughTheDocumentsDeviceShowsTheRendersPicture) {
  const std::string trace = testsupport::scratch("ports.txt");
  const std::string picture = testsupport::scratch("render.png");
  // The suite's board, the adversarial one, as the device below is.
  const std::string command = std::string(ORVANE_COMMAND) + " render --strict --script " +
                              ORVANE_SOURCE_DIR "/examples/board_drawing.orv --trace ports " +
                              trace + " -o " + picture + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  emulator::S3Device device(/*strict=*/true);
  std::vector<uint32_t> texture;
  int width = 0, height = 0;
  std::ifstream in(trace);
  std::string line;
  int accesses = 0, modeSets = 0, readsDiffering = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "mode") {
      std::string mode;
      words >> mode;
      const auto m = static_cast<uint16_t>(std::stoul(mode, nullptr, 16));
      ASSERT_TRUE(m == 3 ? device.videoBios(0x0003, 0) : device.videoBios(0x4F02, m)) << line;
      ++modeSets;
      continue;
    }
    if (first.empty() || !std::isdigit(static_cast<unsigned char>(first[0]))) continue;
    std::string port, direction, value;
    int bits = 0;
    words >> port >> direction >> bits >> value;
    const auto p = static_cast<uint16_t>(std::stoul(port, nullptr, 16));
    const auto v = static_cast<uint16_t>(std::stoul(value, nullptr, 16));
    ++accesses;
    if (direction == "out") {
      if (bits == 8)
        device.out8(p, static_cast<uint8_t>(v));
      else
        device.out16(p, v);
    } else {
      const uint16_t got = bits == 8 ? device.in8(p) : device.in16(p);
      readsDiffering += got != v;
    }
    // A host frame now and then, as the emulator would present them.
    if (accesses % 4096 == 0) device.present(texture, width, height);
  }
  device.present(texture, width, height);
  EXPECT_GT(accesses, 1000);
  EXPECT_EQ(modeSets, 2);  // the banner's text mode, then the driver's 205h
  EXPECT_EQ(readsDiffering, 0);
  EXPECT_TRUE(device.board().violations().empty());

  const board::Frame expected = gdi::readPng(picture);
  ASSERT_EQ(width, expected.width);
  ASSERT_EQ(height, expected.height);
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const board::Rgb c = expected.at(x, y);
      const uint32_t want = static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b;
      differing += texture[static_cast<size_t>(y) * width + x] != want;
    }
  EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace orvane
