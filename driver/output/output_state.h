#pragma once

#include <cstdint>
#include <type_traits>

// What OUTPUT keeps in the data segment.
namespace orvane::driver {

// The polygon fill's edge records and row buckets, rebuilt by every polygon call. Screen
// switching keeps its copy of the DAC (768 bytes) in the first bytes of the same area: the two
// are never in use at once.
inline constexpr int kPolygonAreaBytes = 2600;
inline constexpr int kSavedDacBytes = 768;
static_assert(kSavedDacBytes <= kPolygonAreaBytes);

struct OutputState {
  // The scanline group: open from style 80 to style 81; ready once a solid scanline call of
  // the open group has set the engine up, so that later calls of the group only draw runs.
  uint16_t groupOpen;
  uint16_t groupReady;
  // The pattern row bytes of the span being sent.
  uint8_t patternStore[8];
  alignas(4) uint8_t polygonArea[kPolygonAreaBytes];

  uint8_t* savedDac() { return polygonArea; }
};
static_assert(std::is_trivially_copyable_v<OutputState> && std::is_standard_layout_v<OutputState>);

}  // namespace orvane::driver
