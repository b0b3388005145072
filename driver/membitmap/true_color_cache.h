#pragma once

#include <cstdint>

#include "driver/core/driver.h"
#include "driver/membitmap/dib_state.h"

// The colour match of 24-bit pixels remembered across calls: an exact cache keyed by the whole
// colour (TrueColorCacheState), emptied whenever anything the match depends on has changed
// since its entries were made.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

class TrueColorCache {
 public:
  static constexpr uint32_t kSlots = 1u << 22;
  static constexpr int kSegments = static_cast<int>(kSlots * 2 / 0x10000);

  // Opens the cache for a call whose match depends on `inputs`. Without memory for it the
  // call goes uncached.
  TrueColorCache(Driver& d, const TrueColorInputs& inputs);

  // The set of a colour (key: blue | green << 8 | red << 16): its blue, green and low five bits
  // of red; the high three bits of red are left to the entries. Each set holds two entries side
  // by side, the one found or made last first.
  static uint32_t setOf(uint32_t key) { return key & (kSlots / 2 - 1); }
  static uint16_t entryOf(uint32_t key, uint8_t value) {
    return static_cast<uint16_t>((kFilled | key >> 21) << 8 | value);
  }

  // The device byte remembered for the colour, or -1.
  int find(uint32_t key) const {
    if (!open_) return -1;
    const uint32_t slot = 2 * setOf(key);
    const uint16_t* segment = segments_[slot >> 15];
    if (!segment && !(segment = resolve(slot >> 15))) return -1;
    const uint16_t* e = segment + (slot & 0x7FFF);
    const uint32_t want = kFilled | key >> 21;
    if ((e[0] >> 8) == want) return e[0] & 0xFF;
    if ((e[1] >> 8) == want) return e[1] & 0xFF;
    return -1;
  }
  void remember(uint32_t key, uint8_t value);

 private:
  static constexpr uint32_t kFilled = 0x80;

  // The host view of one of the block's segments, taken when a call first needs it.
  uint16_t* resolve(uint32_t segment) const;

  Driver& d_;
  TrueColorCacheState& state_;
  bool open_ = false;
  mutable uint16_t* segments_[kSegments] = {};
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
