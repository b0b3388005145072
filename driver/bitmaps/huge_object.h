#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/api/far_ptr.h"
#include "platform/api/memory_access.h"

// Objects GDI hands over that may run on across 64 KB segments (DIB bits, run-length
// streams): where they end, and how to walk them. The segments of such an object are
// __AHINCR selector units apart; only a full 64 KB segment can be followed by another.
namespace orvane::driver {

inline constexpr uint32_t kSegmentBytes = 0x10000;

// Whether `bytes` bytes at `offset` (taken wide, so that it cannot wrap) lie inside the one
// segment of `selector`.
inline bool SegmentHolds(api::MemoryAccess& mem, uint16_t selector, uint64_t offset,
                         uint64_t bytes) {
  if (bytes == 0) return true;
  const auto limit = mem.segmentLimit(selector);
  return limit && offset <= *limit && bytes - 1 <= *limit - offset;
}
inline bool SegmentHolds(api::MemoryAccess& mem, api::FarPtr p, uint32_t bytes) {
  return SegmentHolds(mem, p.selector(), p.offset(), bytes);
}

// How many of `wanted` bytes from p on lie inside the object, as the segment limits tell.
inline uint64_t ObjectBytesFrom(api::MemoryAccess& mem, uint16_t ahIncr, api::FarPtr p,
                                uint64_t wanted) {
  uint16_t selector = p.selector();
  uint32_t offset = p.offset();
  uint64_t found = 0;
  while (found < wanted) {
    const auto limit = mem.segmentLimit(selector);
    if (!limit || *limit < offset) break;
    const uint32_t room = *limit - offset + 1;
    found += room;
    if (offset + room < kSegmentBytes) break;  // the object ends inside this segment
    const auto next = static_cast<uint16_t>(selector + ahIncr);
    if (next < selector) break;
    selector = next;
    offset = 0;
  }
  return std::min(found, wanted);
}

inline bool ObjectHolds(api::MemoryAccess& mem, uint16_t ahIncr, api::FarPtr p, uint64_t bytes) {
  return ObjectBytesFrom(mem, ahIncr, p, bytes) == bytes;
}

// A byte position in such an object; the offset stays below 64 KB, the selector moving on
// by __AHINCR where it wraps.
class HugeCursor {
 public:
  HugeCursor(api::FarPtr p, uint16_t ahIncr)
      : selector_(p.selector()), offset_(p.offset()), ahIncr_(ahIncr) {}

  api::FarPtr at() const { return api::FarPtr(selector_, static_cast<uint16_t>(offset_)); }
  uint16_t selector() const { return selector_; }
  uint32_t offset() const { return offset_; }
  // Bytes advanced since the cursor was made.
  uint64_t position() const { return position_; }
  // Bytes left in the current segment.
  uint32_t segmentRoom() const { return kSegmentBytes - offset_; }

  void advance(uint32_t bytes) {
    position_ += bytes;
    const uint32_t to = offset_ + bytes;
    selector_ = static_cast<uint16_t>(selector_ + (to >> 16) * ahIncr_);
    offset_ = to & 0xFFFF;
  }

  // Calls f(hostBytes, count, position) for each piece of the next `bytes` bytes, one piece
  // per segment they touch; the cursor itself does not move.
  template <typename F>
  void forEachPiece(api::MemoryAccess& mem, uint32_t bytes, F f) const {
    HugeCursor c = *this;
    uint32_t done = 0;
    while (done < bytes) {
      const uint32_t n = std::min(bytes - done, c.segmentRoom());
      f(mem.span(c.at(), n), n, done);
      done += n;
      c.advance(n);
    }
  }

 private:
  uint16_t selector_;
  uint32_t offset_;
  uint16_t ahIncr_;
  uint64_t position_ = 0;
};

// Host views of an object whose first `bytes` bytes from a cursor's start are known to be
// there: one span for all of those bytes a segment holds, so that walking scan by scan costs
// one lookup per segment rather than one per scan.
class SegmentWindow {
 public:
  SegmentWindow(api::MemoryAccess& mem, uint64_t bytes) : mem_(mem), bytes_(bytes) {}

  // The n bytes at the cursor, which lie inside one segment.
  uint8_t* at(const HugeCursor& c, uint32_t n) {
    if (c.selector() != selector_ || c.offset() < first_ || c.offset() + n > end_) {
      const uint64_t left = bytes_ - c.position();
      selector_ = c.selector();
      first_ = c.offset();
      end_ = static_cast<uint32_t>(
          std::min<uint64_t>(kSegmentBytes, first_ + std::max<uint64_t>(left, n)));
      base_ = mem_.span(c.at(), end_ - first_);
    }
    return base_ + (c.offset() - first_);
  }

 private:
  api::MemoryAccess& mem_;
  uint64_t bytes_;
  uint16_t selector_ = 0;
  uint32_t first_ = 0, end_ = 0;
  uint8_t* base_ = nullptr;
};

}  // namespace orvane::driver
