#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// STRETCHBLT (the 32768-colour build only): a source rectangle onto a destination rectangle
// of another size, pixels repeated or dropped, either axis mirrored when the signs of its two
// extents differ. The source is scaled into a band buffer a band of rows at a time, and each
// band goes to the driver's own BITBLT with the caller's raster operation, brush and DRAWMODE.
//   STRETCHBLT(lpDstDev, dstX, dstY, dstWidth, dstHeight, lpSrcDev, srcX, srcY, srcWidth,
//              srcHeight, rop: dword, lpBrush, lpDrawMode, lpClipRect)
//   -> 0 drawn (also for a zero extent, and while the device is disabled if the screen takes
//      part), FFFFh when GDI must stretch itself; 40 bytes.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kStretchBltArgBytes = 40;
inline constexpr uint16_t kStretchRefused = 0xFFFF;
// The widest band row: the row buffer holds two planes of this many bytes.
inline constexpr int kMaxStretchWidth = 640;
inline constexpr uint32_t kStretchBandBytes = 65535;

uint32_t STRETCHBLT(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
