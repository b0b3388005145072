#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "gdi/objects.h"
#include "gdi/session.h"

namespace orvane::colortest {

struct ColorDevice {
  const char* name;
  const char* build;
  bool want256;
  int bpp;  // 4 or 8; 16 for the 32768-colour build
};

// Names the device in failure messages.
inline void PrintTo(const ColorDevice& d, std::ostream* os) {
  *os << d.name;
}

inline const ColorDevice kS3Devices[] = {
    {"drv1024_256", "drv1024", true, 8},   {"drv1024_16", "drv1024", false, 4},
    {"drv1024l_256", "drv1024l", true, 8}, {"drv800_16", "drv800", false, 4},
    {"drv800_256", "drv800", true, 8},     {"drv640", "drv640", false, 8},
};
inline const ColorDevice kHiColorDevice[] = {{"drv32k", "drv32k", true, 16}};

inline system::MachineConfig configOf(const ColorDevice& d) {
  system::MachineConfig c;
  c.board.want256Colors = d.want256;
  return c;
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

inline std::string deviceName(const ::testing::TestParamInfo<ColorDevice>& info) {
  return info.param.name;
}

inline uint32_t rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b) << 16;
}

}  // namespace orvane::colortest
