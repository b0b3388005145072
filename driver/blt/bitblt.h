#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// BITBLT: every block transfer GDI asks for whose destination is the screen or a memory
// bitmap in the device's format. Transfers that involve the screen go to EngineBlt in strips
// no wider than the screen; memory-to-memory transfers to ColourFastPath or CompiledBlt.
//   BITBLT(lpDstDev, dstX, dstY, lpSrcDev, srcX, srcY, width, height, rop: dword, lpBrush,
//          lpDrawMode) -> 1 done (also when nothing needed drawing), 0 refused; 32 bytes.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kBitBltArgBytes = 32;

uint32_t BITBLT(api::CallContext& ctx);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
