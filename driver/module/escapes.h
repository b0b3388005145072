#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

// Entries answered with fixed data, and entries exported only because the interface has them.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kEscapeGetColorTable = 5;
inline constexpr uint16_t kEscapeQuerySupport = 8;

uint32_t CONTROL(api::CallContext& ctx);     // lpDevice, function, lpInData, lpOutData
uint32_t ENUMOBJ(api::CallContext& ctx);     // lpDevice, style, lpCallback, lpClientData
uint32_t ENUMDFONTS(api::CallContext& ctx);  // lpDevice, lpFaceName, lpCallback, lpClientData
uint32_t DEVICEMODE(api::CallContext& ctx);  // hWnd, hInstance, lpDeviceName, lpOutput
// DEVICEBITMAP, SETATTRIBUTE, FASTBORDER, CREATEBITMAP, SPARE2, SPARE3: always 0.
uint32_t Unsupported(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
