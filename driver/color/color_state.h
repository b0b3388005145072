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
    0,          0,          0, 0, 0,          0,          0, kLightFlag, kLightFlag, kLightFlag,
    kLightFlag, kLightFlag, 0, 0, kLightFlag, kLightFlag, 0, kLightFlag, kLightFlag, kLightFlag};

inline constexpr int kPenCopyBytes = 3;
inline constexpr int kDrawModeCopyBytes = 32;
inline constexpr int kBrushCopyBytes = 87;

// Bits of ColorState::translationFlags; bit 1 belongs to the block transfers, which clear it
// while they move device pixels that must not be translated.
inline constexpr uint8_t kXlatActive = 0x01;
// Colour transfers of the next block transfer may be translated; the block transfers set it
// again after every call.
inline constexpr uint8_t kXlatTransfers = 0x02;

struct ColorState {
  Rgb reservedColors[kReservedColorsMax];
  uint8_t reservedLightFlags[kReservedColorsMax];
  // The DAC index of each reserved colour, as the hardware initialisation loaded them.
  uint8_t reservedDacIndex[kReservedColorsMax];
  uint8_t reservedDacCount;
  // What the driver last wrote to each DAC component (6-bit values); while a DOS program has
  // the screen, what GDI set is kept here only.
  uint8_t dacShadow[768];
  // One bit an entry: set while away, to be put into the DAC on the way back.
  uint8_t dacPending[32];
  uint8_t paletteXlat[256];
  uint8_t paletteXlatInverse[256];
  uint8_t translationFlags;
  uint8_t dacRetries;
  uint8_t startupPaletteReads;
  // Translated copies handed to the drawing entries; each call overwrites the last copy.
  uint8_t penCopy[kPenCopyBytes];
  uint8_t drawModeCopy[kDrawModeCopyBytes];
  uint8_t brushCopy[kBrushCopyBytes];
};

}  // namespace orvane::driver
