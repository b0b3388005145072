#pragma once

#include <cstdint>

#include "driver/core/driver.h"
#include "driver/core/win_flags.h"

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

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
