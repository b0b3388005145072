#pragma once

#include <cstdint>

#include "driver/color/color_state.h"
#include "driver/core/records.h"

// The DIB code's part of the data segment: what it hands other modules and entries by far
// pointer.
namespace orvane::driver {

#pragma pack(push, 1)
// What the colour match of 24-bit pixels depends on, besides the colour: GDI's routine and the
// translate table it is handed (at 256 colours), the palette the driver loaded, and the
// reserved colours with their DAC indices and light flags (MatchColor at 16 colours).
struct TrueColorInputs {
  uint32_t routine;    // far pointer to GDI's routine 449; 0 at 16 colours
  uint32_t translate;  // lpTranslate as passed
  uint16_t translateBytes;
  uint8_t translateTable[512];  // its first translateBytes bytes
  uint8_t dacShadow[768];
  Rgb reservedColors[kReservedColorsMax];
  uint8_t reservedLightFlags[kReservedColorsMax];
  uint8_t reservedDacIndex[kReservedColorsMax];
  uint8_t reservedColorCount;
  uint8_t bitsPerPixel;
};
#pragma pack(pop)

// The answers of the colour match for 24-bit pixels, kept across calls in a block of global
// memory the DIB code allocates on first need and keeps while the module is loaded: an entry
// of 2^22 entries in sets of two (a set for each blue, green and low five bits of red), each
// holding the high three bits of red it answers for and the device byte. They hold while
// `inputs` do.
struct TrueColorCacheState {
  uint16_t block;  // the cache's selector, 0 while there is none
  uint8_t valid;   // the entries were worked out from `inputs`
  // Pages (4 KB, 2048 slots) holding entries, so that emptying the cache clears only those.
  uint64_t filledPages[32];
  TrueColorInputs inputs;
};

struct DibState {
  // GetModuleHandle's argument when the 24-bit paths fetch GDI's colour routine.
  char gdiModuleName[4] = {'G', 'D', 'I', 0};
  // The drawing mode a monochrome bitmap is staged with before it is encoded: black text,
  // white background, whatever the caller's drawing mode says.
  DRAWMODE monoStagingDrawMode;
  // The screen as the destination of that staging.
  BITMAP screenDevice;
  TrueColorCacheState trueColorCache;
};

}  // namespace orvane::driver
