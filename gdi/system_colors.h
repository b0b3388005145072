#pragma once

#include <array>
#include <cstdint>

// The twenty colours Windows reserves in a palette device's hardware palette, as GDI knows
// them: entries 0-9 and 246-255 at 256 colours, and at 16 colours the eight dark and eight
// bright ones (all but the four in the middle). GDI keeps its own table, as Windows does,
// rather than reading the driver's: a check of the driver's colours against them then means
// something.
namespace orvane::gdi {

struct SystemColor {
  uint8_t red, green, blue;
};

inline constexpr int kSystemColorCount = 20;
inline constexpr std::array<SystemColor, kSystemColorCount> kSystemColors = {{
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0xC0, 0xDC, 0xC0}, {0xA4, 0xC8, 0xF0}, {0xFF, 0xFB, 0xF0}, {0xA0, 0xA0, 0xA4},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};

// The four that a 16-colour device does not have.
inline constexpr bool inSixteenColors(int i) {
  return i < 8 || i >= 12;
}

}  // namespace orvane::gdi
