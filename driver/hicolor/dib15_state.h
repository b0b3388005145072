#pragma once

#include <array>
#include <cstdint>

#include "driver/builds/this_build.h"

// The 32768-colour build's DIB working storage in the data segment.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// T16 and L: the pixel value RGBToColor15 gives each colour-table entry, and its light flag.
struct SetTables15 {
  std::array<uint16_t, 256> pixel;
  std::array<uint8_t, 256> light;
};

inline constexpr int kPrivateStackBytes = 3070;
// The run-length code's span: 1024 16-bit values, or 2048 monochrome ones.
inline constexpr int kSpanBufferBytes = 2048;

struct HiColorDibState {
  // DEVICEBITMAPBITS' private stack: the call's tables live here, so none of its working data
  // goes on GDI's stack. Neither it nor the span buffer is re-entrant.
  union PrivateStack {
    SetTables15 tables;
    uint8_t bytes[kPrivateStackBytes];
  } privateStack;
  alignas(2) uint8_t spanBuffer[kSpanBufferBytes];
};
static_assert(sizeof(SetTables15) <= kPrivateStackBytes);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
