#pragma once

#include <cstdint>

#include "driver/color/color_state.h"
#include "driver/core/data_segment.h"
#include "platform/api/platform.h"

// The S3 builds' colour model: the nearest reserved colour for a logical colour, and the
// logical colour of a device index.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint8_t redOf(uint32_t c) {
  return static_cast<uint8_t>(c);
}
inline constexpr uint8_t greenOf(uint32_t c) {
  return static_cast<uint8_t>(c >> 8);
}
inline constexpr uint8_t blueOf(uint32_t c) {
  return static_cast<uint8_t>(c >> 16);
}
inline constexpr uint8_t controlOf(uint32_t c) {
  return static_cast<uint8_t>(c >> 24);
}

inline constexpr uint32_t logicalColor(const Rgb& c) {
  return static_cast<uint32_t>(c.red) | static_cast<uint32_t>(c.green) << 8 |
         static_cast<uint32_t>(c.blue) << 16;
}

struct ColorMatch {
  uint8_t index;  // the physical colour's byte 0 (with the light flag in bit 4 at 4 bpp)
  uint8_t mono;   // 1: light, becomes white in monochrome
  uint8_t entry;  // which reserved colour
};

struct ColorMatchRGB {
  uint8_t index;
  uint8_t mono;
  uint32_t rgb;  // the chosen reserved colour, control byte 0
};

ColorMatch MatchColor(const DataSegment& ds, uint32_t color);
ColorMatchRGB MatchColorRGB(const DataSegment& ds, uint32_t color);
uint32_t IndexToRGB(const DataSegment& ds, uint8_t index);

// Whether a device index shows a reserved colour flagged light; palette entries count as dark.
bool IsLightIndex(const DataSegment& ds, uint8_t index);

// The far form of MatchColor for code in other segments: a logical colour in, the index byte
// in AL and the monochrome bit in AH.
uint32_t MatchColorFar(api::CallContext& ctx);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
