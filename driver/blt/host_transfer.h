#pragma once

#include <cstdint>

#include "driver/blt/blt_state.h"
#include "driver/core/driver.h"

// Colour pixels between a memory bitmap in the device's format and video memory, through the
// engine's pixel-data port. The driver reaches them only through boundRoutines[0] (write) and
// boundRoutines[1] (read), which ENABLE binds for the depth in use.
//
// Far calling convention (arguments pushed in this order, removed by the routine, no result):
//   WRITESCREENCOLOR8/4(mix: word, lpSourceBitmap: far BITMAP*, lpRequest: far HostTransfer*)
//   READSCREENCOLOR8/4(lpScan: far pointer to the first destination scan at column 0,
//                      bmWidthBytes: word, lpRequest: far HostTransfer*)
// Both are 10 argument bytes. The request's scansLeft is counted down in place.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kHostTransferArgBytes = 10;

uint32_t WRITESCREENCOLOR8(api::CallContext& ctx);
uint32_t READSCREENCOLOR8(api::CallContext& ctx);
uint32_t WRITESCREENCOLOR4(api::CallContext& ctx);
uint32_t READSCREENCOLOR4(api::CallContext& ctx);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
