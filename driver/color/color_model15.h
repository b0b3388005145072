#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "driver/color/brush_origin.h"
#include "driver/core/driver.h"

// The 32768-colour build's colour model as colour's code calls it: COLORINFO's conversions
// and REALIZEOBJECT's pens and brushes. drv32k's room (hicolor/color15.cpp,
// hicolor/pen_brush15.cpp) defines these; colour only declares them, so the model plugs in
// from above.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// A physical colour: 5 bits each of red (bits 14-10), green (9-5) and blue (4-0).
struct Color15 {
  uint16_t pixel;
  uint8_t blue;   // the 5-bit blue value; no routine reads it
  uint8_t light;  // 1: becomes white in monochrome

  // The four bytes of the physical colour GDI keeps.
  uint32_t physical() const {
    return static_cast<uint32_t>(pixel) | static_cast<uint32_t>(blue) << 16 |
           static_cast<uint32_t>(light) << 24;
  }
};

Color15 RGBToColor15(uint8_t red, uint8_t green, uint8_t blue);
inline Color15 RGBToColor15(uint32_t logical) {
  return RGBToColor15(static_cast<uint8_t>(logical), static_cast<uint8_t>(logical >> 8),
                      static_cast<uint8_t>(logical >> 16));
}
uint32_t Color15ToRGB(uint16_t pixel);
bool IsLight15(uint16_t pixel);

// Physical pens and brushes of the 32768-colour build (5 and 151 bytes).
void RealizePen15(Driver& d, const LOGPEN& pen, uint8_t* out);
// The brush styles in the 32768-colour layout (see RealizeBrushOf).
struct HiColorBrushes {
  static void solid(Driver& d, uint32_t color, uint8_t kind, uint8_t* out, BrushOrigin origin);
  static void hatched(Driver& d, uint32_t color, int hatch, api::FarPtr lpBackground, uint8_t* out,
                      BrushOrigin origin);
  static bool pattern(Driver& d, api::FarPtr lpBitmap, uint8_t* out, BrushOrigin origin);
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
