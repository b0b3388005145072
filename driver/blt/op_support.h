#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// Small pieces the engine operations share.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The 32768-colour build keeps the high byte of screen pixel x at engine column x + 1024.
inline constexpr int kHighByteColumn = 1024;
// First row of the brush pattern strip.
inline constexpr int kPatternStripRow = kHiColor ? 503 : 1014;

inline uint16_t mfValue(uint16_t index, int value) {
  return static_cast<uint16_t>(index | (value & 0x0FFF));
}

// Horizontal scissors back to the default clip.
inline void restoreClipColumns(Driver& d) {
  const RECT& c = d.ds.core.engineClipRect;
  d.engine.WaitQueue(2);
  d.engine.out(port::kMultifunction, mfValue(mf::kClipLeft, c.left));
  d.engine.out(port::kMultifunction, mfValue(mf::kClipRight, c.right - 1));
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
