/*
 * Translates between logical and physical colours, the direction set by whether an output pointer
 * is given. High-colour builds go through the 15-bit model and ignore the device argument. The
 * others keep a direct index or match against the reserved colours, store two bytes, and then
 * reduce the returned colour to black or white for a one-plane, one-bit device.
 */
#include "driver/color/color_info.h"

#include "driver/color/color_match.h"
#include "driver/color/color_model15.h"
#include "driver/color/physical_objects.h"
#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

bool isMonochromeDevice(Driver& d, api::FarPtr lpDevice) {
  // No device given: the colour is for the screen.
  if (lpDevice.isNull()) return false;
  const uint8_t* planesAndBits = d.mem.span(lpDevice + 8, 2);
  return planesAndBits[0] == 1 && planesAndBits[1] == 1;
}

uint32_t toPhysical(Driver& d, api::FarPtr lpDevice, uint32_t color, api::FarPtr lpPColor) {
  uint8_t* physical = d.mem.span(lpPColor, 2);
  uint32_t result;
  if (color & kDirectIndexBit) {
    // An index survives the trip to the physical colour and back.
    physical[0] = static_cast<uint8_t>(color);
    physical[1] = static_cast<uint8_t>(color >> 8);
    result = color;
  } else {
    const ColorMatchRGB m = MatchColorRGB(d.ds, color);
    physical[0] = m.index;
    physical[1] = m.mono;
    result = m.rgb;
  }
  // Only the returned colour changes here, not the stored bytes. The control byte is kept, so
  // 0x00C0C0C0 with the light bit set comes back as 0x00FFFFFF.
  if (isMonochromeDevice(d, lpDevice))
    result = (result & 0xFF000000u) | ((physical[1] & 1) ? 0x00FFFFFFu : 0);
  return result;
}

}  // namespace

uint32_t COLORINFO(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const api::FarPtr lpDevice = args.farPtr();
  const uint32_t dwColorIn = args.dword();
  const api::FarPtr lpPColor = args.farPtr();
  Driver d(ctx);

  if constexpr (kHiColor) {
    if (lpPColor.isNull()) return Color15ToRGB(static_cast<uint16_t>(dwColorIn));
    const Color15 c = RGBToColor15(dwColorIn);
    d.mem.store(lpPColor, c.physical());
    return Color15ToRGB(c.pixel);
  } else {
    if (lpPColor.isNull()) return IndexToRGB(d.ds, static_cast<uint8_t>(dwColorIn));
    return toPhysical(d, lpDevice, dwColorIn, lpPColor);
  }
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
