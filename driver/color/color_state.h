#pragma once

#include <array>
#include <cstdint>

// The system colours and the palette's working tables.
namespace orvane::driver {

inline constexpr int kReservedColorsMax = 20;
inline constexpr uint8_t kLightFlag = 0x10;

struct Rgb {
  uint8_t red, green, blue;
};

// The twenty system colours with their light flags, in table order; in 16 colours the depth
// decision drops entries 8-11.
inline constexpr std::array<Rgb, kReservedColorsMax> kReservedColors = {{
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0xC0, 0xDC, 0xC0}, {0xA4, 0xC8, 0xF0}, {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};
inline constexpr std::array<uint8_t, kReservedColorsMax> kReservedLightFlags = {
    0, 0, 0, 0, 0, 0, 0, kLightFlag, kLightFlag, kLightFlag, kLightFlag, kLightFlag,
    0, 0, kLightFlag, kLightFlag, 0, kLightFlag, kLightFlag, kLightFlag};

struct ColorState {
  Rgb reservedColors[kReservedColorsMax];
  uint8_t reservedLightFlags[kReservedColorsMax];
  // The DAC index of each reserved colour, as the hardware initialisation loaded them.
  uint8_t reservedDacIndex[kReservedColorsMax];
  uint8_t reservedDacCount;
  // What the driver last wrote to each DAC component (6-bit values).
  uint8_t dacShadow[768];
  uint8_t paletteTranslate[256];
  uint8_t paletteInverse[256];
};

}  // namespace orvane::driver
