#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "driver/color/color_model15.h"
#include "platform/api/platform.h"

// The 32768-colour build's colours: 5 bits each of red (bits 14-10), green (9-5) and blue
// (4-0), worked out by arithmetic instead of a palette. What colour's code calls of it is
// declared in color/color_model15.h; this room defines it.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// A component's five bits: c shifted right by 3, except that 4-7 become 1 so very dark
// components still show.
constexpr uint8_t FiveBits(uint8_t c) {
  if (c >= 8) return static_cast<uint8_t>(c >> 3);
  return c >= 4 ? 1 : 0;
}

// The pixel value RGBToColor15 gives, alone: black and white need no case of their own here.
constexpr uint16_t RGBToPixel15(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint16_t>(FiveBits(red) << 10 | FiveBits(green) << 5 | FiveBits(blue));
}

// The far form for code in other segments: a logical colour in, the physical colour out.
uint32_t RGBToColor15Far(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
