#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// The colour match of 24-bit pixels remembered across calls: an exact cache keyed by the whole
// colour (TrueColorCacheState), emptied whenever anything the match depends on has changed
// since its entries were made.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

class TrueColorCache {
 public:
  static constexpr uint32_t kSlots = 1u << 20;
  static constexpr int kSegments = static_cast<int>(kSlots * 2 / 0x10000);

  // Opens the cache for a call whose match depends on `inputs`. Without memory for it the
  // call goes uncached.
  TrueColorCache(Driver& d, const TrueColorInputs& inputs);

  // key: blue | green << 8 | red << 16. The device byte remembered for the colour, or -1.
  int find(uint32_t key) const {
    if (!open_) return -1;
    const uint32_t slot = key & (kSlots - 1);
    const uint16_t e = segments_[slot >> 15][slot & 0x7FFF];
    return (e >> 8) == (kFilled | key >> 20) ? (e & 0xFF) : -1;
  }
  void remember(uint32_t key, uint8_t value);

 private:
  static constexpr uint32_t kFilled = 0x80;

  TrueColorCacheState& state_;
  bool open_ = false;
  uint16_t* segments_[kSegments] = {};
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
