#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// SCANLR(lpDestDev: far, x: word, y: word, PhysColor: dword, style: word), 14 bytes: searches
// row y from column x (included) towards column 0 (style bit 1) or the last column for the
// first pixel equal to the colour (style bit 0) or different from it. The result is that
// pixel's column, FFFFh when none up to the edge meets the condition, 8000h when (x, y) lies
// outside, the bitmap has another format, or the screen is not the driver's now. On the screen
// the row is read in one engine command into UPDATECOLORS' line buffer, so the large glyphs
// kept beside it are given up.
inline constexpr uint16_t kScanLRArgBytes = 14;

uint32_t SCANLR(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
