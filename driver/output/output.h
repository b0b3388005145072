#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// OUTPUT(lpDestDev, style, count, lpPoints, lpPPen, lpPBrush, lpDrawMode, lpClipRect), 28
// bytes: lines and filled shapes. 1 when carried out (also when nothing needed drawing), 0
// while the display is not the driver's, FFFFh (-1) for a style GDI must simulate. Memory
// bitmaps take scanlines and polylines through the bound memory routines; the screen takes
// scanlines (with the scanline group, styles 80 and 81), polylines, rectangles and alternate
// polygons (the 32768-colour build: no polygons and no group). Every screen call that reaches
// its end leaves the engine clip at engineClipRect.
uint32_t OUTPUT(api::CallContext& ctx);

// PIXEL(lpDestDev, X, Y, PhysColor, lpDrawMode), 16 bytes: handed unchanged to the pixel
// routine bound for the depth (boundRoutines[2]).
uint32_t PIXEL(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
