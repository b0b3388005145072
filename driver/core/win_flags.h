#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/kernel.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Protected mode on an 80386 (the 32768-colour build: or an 80486), where EXTTEXTOUTP is bound
// and fonts come in the 3.0 layout.
inline bool protectedOn386(uint16_t winFlags) {
  constexpr uint16_t cpu =
      kHiColor ? (api::kWinFlagCpu386 | api::kWinFlagCpu486) : api::kWinFlagCpu386;
  return (winFlags & api::kWinFlagProtectedMode) && (winFlags & cpu);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
