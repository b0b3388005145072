#pragma once

#include <cstdint>

#include "driver/bitmaps/memory_bitmap.h"
#include "driver/builds/this_build.h"
#include "driver/color/object_layout.h"

// The two sets of memory routines: the one for the 8-bit ordinals (in the 32768-colour build,
// its 16-bit layout) and the one for the 4-bit ordinals. Each takes monochrome bitmaps and its
// own colour format, and reads the physical objects of its layout.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

enum class RoutineSet : uint8_t { Eight, Four };

template <RoutineSet kSet>
struct SetTraits {
  static constexpr BitmapFormat colorFormat = kSet == RoutineSet::Four ? BitmapFormat::Four
                                              : kHiColor               ? BitmapFormat::Sixteen
                                                                       : BitmapFormat::Eight;
  static constexpr uint8_t formats = formatBit(BitmapFormat::Mono) | formatBit(colorFormat);
  static constexpr const ObjectLayout& layout =
      colorFormat == BitmapFormat::Sixteen ? kLayout15 : kS3Layout;
};

// A 4-bit colour index in both nibbles of a byte.
inline uint8_t bothNibbles(uint16_t index) {
  return static_cast<uint8_t>((index & 0x0F) * 0x11);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
