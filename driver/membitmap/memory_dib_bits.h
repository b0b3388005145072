#pragma once

#include <cstdint>

#include "platform/api/platform.h"

// MEMORYDIBBITS (ordinal 19): scans between a DIB of GDI's and a memory bitmap in the
// device's format, both ways; run-length-encoded DIBs go to the run-length routine.
//   MEMORYDIBBITS(lpBitmap, fGet, iStart, cScans, lpDIBits, lpBitmapInfo, lpDrawMode,
//                 lpTranslate) -> bmHeight when done, 0 when refused
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kMemoryDibBitsArgBytes = 26;

uint32_t MEMORYDIBBITS(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
