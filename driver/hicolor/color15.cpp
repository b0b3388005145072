/*
 * Turns 8-bit RGB into 15-bit pixels with a monochrome light flag, and pixels back into RGB.
 */
#include "driver/hicolor/color15.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

Color15 RGBToColor15(uint8_t red, uint8_t green, uint8_t blue) {
  if (red == 0 && green == 0 && blue == 0) return {0, 0, 0};
  // Exact white gets blue 0 here; the general path would give 31.
  if (red == 0xFF && green == 0xFF && blue == 0xFF) return {0x7FFF, 0, 1};
  const uint16_t pixel = RGBToPixel15(red, green, blue);
  return {pixel, FiveBits(blue), static_cast<uint8_t>(IsLight15(pixel) ? 1 : 0)};
}

uint32_t Color15ToRGB(uint16_t pixel) {
  const uint16_t v = pixel & 0x7FFF;
  if (v == 0) return 0;
  // Times 8 stops at 248, so white needs its own case to reach 255.
  if (v == 0x7FFF) return 0x00FFFFFF;
  const uint32_t r = ((v >> 10) & 31) * 8, g = ((v >> 5) & 31) * 8, b = (v & 31) * 8;
  return r | g << 8 | b << 16;
}

bool IsLight15(uint16_t pixel) {
  // The sum runs from 0 to 93: pure green (31) is dark, yellow (62) light.
  return (pixel & 31) + ((pixel >> 5) & 31) + ((pixel >> 10) & 31) >= 46;
}

uint32_t RGBToColor15Far(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  return RGBToColor15(args.dword()).physical();
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
