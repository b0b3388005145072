#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "driver/output/pixel_args.h"
#include "platform/api/platform.h"

// Set or get one pixel, on the screen or in a memory bitmap. PIXEL hands its arguments over
// unchanged to the one of these that boundRoutines[2] holds:
//   (lpDestDev: far, X: word, Y: word, PhysColor: dword, lpDrawMode: far; null to read),
// 16 bytes. A read returns the pixel's value; a write returns 0 (the 32768-colour build: 1);
// a point outside the bitmap or the screen, a bitmap of another format, or the screen while
// the display is not the driver's returns 80000000h and touches nothing.
//   PIXEL8 (202): 8-bit and monochrome bitmaps; in the 32768-colour build its 16-bit
//                 two-plane bitmaps and monochrome ones.
//   PIXEL4 (222): 4-bit and monochrome bitmaps.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint32_t PIXEL8(api::CallContext& ctx);
uint32_t PIXEL4(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
