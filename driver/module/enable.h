#pragma once

#include <cstdint>

#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// ENABLE(lpDevice, style, lpDeviceType, lpOutputFile, lpData): style != 0 fills the GDIINFO
// (110 bytes, returns 110); style 0 initialises the device and fills the PDEVICE (returns 1).
uint32_t ENABLE(api::CallContext& ctx);
// DISABLE(lpDevice): back to text mode.
uint32_t DISABLE(api::CallContext& ctx);

// Mode set, screen clear, DAC load, default clip; also run when the screen comes back.
void HardwareInit(Driver& d);

// First ordinals of the depth-specific routine sets.
inline constexpr uint16_t kRoutines8 = 200;
inline constexpr uint16_t kRoutines4 = 220;
inline constexpr uint16_t kExtTextOutReal = 240;
inline constexpr uint16_t kExtTextOutProtected = 241;

// Protected mode on an 80386 (the 32768-colour build: or an 80486), where EXTTEXTOUTP is bound
// and fonts come in the 3.0 layout.
inline bool protectedOn386(uint16_t winFlags) {
  constexpr uint16_t cpu =
      kHiColor ? (api::kWinFlagCpu386 | api::kWinFlagCpu486) : api::kWinFlagCpu386;
  return (winFlags & api::kWinFlagProtectedMode) && (winFlags & cpu);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
