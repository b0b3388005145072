#pragma once

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

// The text entries GDI calls and the two routines ENABLE binds one of.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// EXTTEXTOUT(lpDevice, x, y, lpClipRect, lpString, count, lpFont, lpDrawMode, lpXform,
// lpCharWidths, lpOpaqueRect, options): hands the call to the bound routine. 40 bytes.
uint32_t EXTTEXTOUT(api::CallContext& ctx);
// STRBLT(lpDevice, x, y, lpClipRect, lpString, count, lpFont, lpDrawMode, lpXform): EXTTEXTOUT
// without widths, opaque rectangle or options. 30 bytes.
uint32_t STRBLT(api::CallContext& ctx);
// The routines for the 2.x (286) and the 3.0 (386) character-table layout, EXTTEXTOUT's
// arguments. Result: 0 after drawing, an extent (height high, width low) for count < 0, or
// 80000000h when the generic engine cannot run.
uint32_t EXTTEXTOUTR(api::CallContext& ctx);
uint32_t EXTTEXTOUTP(api::CallContext& ctx);

inline constexpr uint16_t kExtTextOutArgBytes = 40;
inline constexpr uint16_t kStrBltArgBytes = 30;

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
