#include "driver/membitmap/true_color_cache.h"

#include <cstring>

#include "driver/bitmaps/huge_object.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint32_t kBlockBytes = TrueColorCache::kSlots * 2;
constexpr uint32_t kPageSlots = 2048;
constexpr uint32_t kSegmentSlots = 0x8000;

}  // namespace

TrueColorCache::TrueColorCache(Driver& d, const TrueColorInputs& inputs)
    : d_(d), state_(d.ds.dib.trueColorCache) {
  TrueColorCacheState& c = state_;
  if (c.block == 0) {
    const uint16_t handle = d.kernel.GlobalAlloc(api::kGlobalFixed | api::kGlobalZeroInit, kBlockBytes);
    if (handle == 0) return;
    // Fixed and kept for as long as the module is loaded: its selector is the handle's.
    const api::FarPtr at = d.kernel.GlobalLock(handle);
    if (at.isNull()) {
      d.kernel.GlobalFree(handle);
      return;
    }
    c.block = at.selector();
    c.valid = 0;
    std::memset(c.filledPages, 0, sizeof c.filledPages);
  }
  open_ = true;
  if (c.valid && std::memcmp(&c.inputs, &inputs, sizeof inputs) == 0) return;
  // Something the answers depend on has changed: every remembered one goes.
  for (uint32_t page = 0; page < kSlots / kPageSlots; ++page) {
    if (!(c.filledPages[page / 64] >> (page % 64) & 1)) continue;
    const uint32_t slot = page * kPageSlots;
    uint16_t* segment = segments_[slot / kSegmentSlots];
    if (!segment && !(segment = resolve(slot / kSegmentSlots))) {
      open_ = false;
      c.valid = 0;
      return;
    }
    std::memset(segment + slot % kSegmentSlots, 0, kPageSlots * 2);
  }
  std::memset(c.filledPages, 0, sizeof c.filledPages);
  c.inputs = inputs;
  c.valid = 1;
}

uint16_t* TrueColorCache::resolve(uint32_t segment) const {
  const auto selector =
      static_cast<uint16_t>(state_.block + segment * d_.kernel.ahIncr());
  if (!SegmentHolds(d_.mem, selector, 0, kSegmentBytes)) return nullptr;
  segments_[segment] =
      reinterpret_cast<uint16_t*>(d_.mem.span(api::FarPtr(selector, 0), kSegmentBytes));
  return segments_[segment];
}

void TrueColorCache::remember(uint32_t key, uint8_t value) {
  if (!open_) return;
  const uint32_t slot = 2 * setOf(key);
  uint16_t* segment = segments_[slot >> 15];
  if (!segment && !(segment = resolve(slot >> 15))) return;
  // The newest first; the older entry of the set moves to the second place, and the one there
  // goes.
  uint16_t* e = segment + (slot & 0x7FFF);
  e[1] = e[0];
  e[0] = entryOf(key, value);
  const uint32_t page = slot / kPageSlots;
  state_.filledPages[page / 64] |= uint64_t{1} << (page % 64);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
