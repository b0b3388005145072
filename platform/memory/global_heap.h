#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "platform/api/far_ptr.h"
#include "platform/memory/memory.h"

namespace orvane::memory {

// GlobalAlloc and friends over the descriptor table. A handle is the selector of the object's
// first segment; objects never move, so locking only counts. Each object owns exactly the run
// of selectors it maps now (one while discarded): discard, reallocation and free release those
// and nothing else, so a selector reused by another object is never touched.
class GlobalHeap {
 public:
  // What the heap will hand out in one object.
  static constexpr uint32_t kMaxObjectBytes = 16u << 20;
  // Fill of memory allocated without the zero-init flag: never rely on it.
  static constexpr uint8_t kUninitialisedFill = 0xCD;

  struct Object {
    uint16_t flags = 0;
    uint32_t bytes = 0;
    uint16_t selectorCount = 0;  // selectors owned, from the handle on, 8 apart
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
  // GlobalReAlloc in place: the object (discarded or not) takes `bytes`, keeping its handle and
  // its bytes up to the shorter size; new bytes are zero with kGlobalZeroInit in `flags`.
  // 0 bytes discards a moveable object nobody holds. Returns the handle, or 0 (nothing
  // changed) for a stale handle or when the selectors a larger object needs are taken.
  uint16_t reAlloc(uint16_t handle, uint32_t bytes, uint16_t flags);

  // The handle of the object owning `selector` (any of its selectors), if any.
  std::optional<uint16_t> owner(uint16_t selector) const;

  // The next `count` allocations fail, as they would on a full heap; with `after`, only once
  // that many more have succeeded.
  void failNextAllocations(int count, int after = 0) {
    failures_ = count;
    failAfter_ = after;
  }

  std::optional<Object> object(uint16_t handle) const;
  size_t liveObjects() const { return objects_.size(); }

  // The objects and the allocation failures still to come; the bytes are the memory's.
  struct Snapshot {
    std::map<uint16_t, Object> objects;
    int failures = 0, failAfter = 0;
  };
  Snapshot snapshot() const { return {objects_, failures_, failAfter_}; }
  void restore(const Snapshot& s) {
    objects_ = s.objects;
    failures_ = s.failures;
    failAfter_ = s.failAfter;
  }

 private:
  Object* find(uint16_t handle);
  // Lets go of everything but the handle's own selector, which stays taken and empty.
  void release(uint16_t handle, Object& o);

  Memory& memory_;
  std::map<uint16_t, Object> objects_;
  int failures_ = 0;
  int failAfter_ = 0;
};

}  // namespace orvane::memory
