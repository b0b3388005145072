#pragma once

#include <cstdint>

#include "platform/api/platform.h"

// PHYSICALDIBBITS (ordinal 21): a band of a DIB's scans straight onto the screen, clipped, in
// one engine rectangle; run-length-encoded DIBs go to the run-length routine.
//   PHYSICALDIBBITS(lpDestDev, X, Y, iScan, cScans, lpClipRect, lpDrawMode, lpDIBits,
//                   lpBitmapInfo, lpTranslate) -> scans drawn, 0 when nothing is drawn
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kPhysicalDibBitsArgBytes = 32;

uint32_t PHYSICALDIBBITS(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
