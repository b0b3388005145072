#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "gdi/objects.h"
#include "gdi/session.h"
#include "tests/driver/device_matrix.h"

namespace orvane::colortest {

using ColorDevice = devices::Device;
using devices::deviceName;

inline system::MachineConfig configOf(const ColorDevice& d) {
  return d.config();
}

// A device started as Windows starts it.
class ColorDeviceTest : public ::testing::TestWithParam<ColorDevice> {
 protected:
  ColorDeviceTest() : s(GetParam().build, configOf(GetParam())) {}
  int bpp() const { return GetParam().bpp; }
  api::MemoryAccess& mem() { return s.machine().memory(); }

  // A monochrome bitmap header for the colour calls that ask which device a colour is for.
  api::FarPtr monochromeBitmap() {
    gdi::BitmapImage image;
    image.width = 8;
    image.height = 1;
    image.widthBytes = 2;
    image.bits = {0, 0};
    return gdi::createBitmap(s, image);
  }

  gdi::Session s;
};

inline uint32_t rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

}  // namespace orvane::colortest
