#pragma once

#include <cstdint>

#include "platform/api/platform.h"

// DEVICEBITMAPBITS (ordinal 19, the 32768-colour build's in place of MEMORYDIBBITS): scans
// between a DIB of GDI's and a 16-bit (two planes a scan) or monochrome memory bitmap, both
// ways; run-length-encoded DIBs go to the run-length routine.
//   DEVICEBITMAPBITS(lpBitmap, fGet, iStart, cScans, lpDIBits, lpBitmapInfo, lpDrawMode,
//                    lpTranslate) -> the scans converted (high word 0), 0 when refused
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kDeviceBitmapBitsArgBytes = 26;

uint32_t DEVICEBITMAPBITS(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
