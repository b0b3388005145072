#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/api/far_ptr.h"
#include "platform/memory/memory.h"

namespace orvane::memory {

// GlobalAlloc and friends over the descriptor table. A handle is the selector of the object's
// first segment; objects never move, so locking only counts.
class GlobalHeap {
 public:
  // What the heap will hand out in one object.
  static constexpr uint32_t kMaxObjectBytes = 16u << 20;
  // Fill of memory allocated without the zero-init flag: never rely on it.
  static constexpr uint8_t kUninitialisedFill = 0xCD;

  struct Object {
    uint16_t flags = 0;
    uint32_t bytes = 0;
    uint16_t selectorCount = 0;
    uint16_t lockCount = 0;
    bool wired = false;
    bool fixed = false;
    bool discarded = false;
  };

  explicit GlobalHeap(Memory& memory) : memory_(memory) {}

  uint16_t alloc(uint16_t flags, uint32_t bytes);
  FarPtr lock(uint16_t handle);
  bool unlock(uint16_t handle);    // true while still locked
  uint16_t free(uint16_t handle);  // 0 when freed, else the handle
  FarPtr wire(uint16_t handle);
  void fix(uint16_t handle);
  // Throws away a discardable object that nobody holds locked; its handle stays valid.
  bool discard(uint16_t handle);

  // The next `count` allocations fail, as they would on a full heap; with `after`, only once
  // that many more have succeeded.
  void failNextAllocations(int count, int after = 0) {
    failures_ = count;
    failAfter_ = after;
  }

  std::optional<Object> object(uint16_t handle) const;
  size_t liveObjects() const { return objects_.size(); }

 private:
  Object* find(uint16_t handle);

  Memory& memory_;
  std::map<uint16_t, Object> objects_;
  int failures_ = 0;
  int failAfter_ = 0;
};

}  // namespace orvane::memory
