/*
 * Keeps the bookkeeping for global memory objects, while Memory holds the descriptors and the
 * bytes. Each object is recorded under its first selector, and its selectorCount must match the
 * run it holds in the descriptor table, because free, release and owner all work from that count.
 * Locking, wiring and fixing change only the record; they decide whether an object may be
 * discarded.
 */
#include "platform/memory/global_heap.h"

#include "platform/api/kernel.h"

namespace orvane::memory {

namespace {

uint16_t selectorCountFor(uint32_t bytes) {
  return static_cast<uint16_t>(Memory::selectorsFor(bytes));
}

// Selector k of a run: with selectors 8 apart, handle 0x40 and k = 2 give 0x50.
uint16_t selectorAt(uint16_t handle, uint32_t k) {
  return static_cast<uint16_t>(handle + k * Memory::kSelectorStep);
}

uint8_t fillFor(uint16_t flags) {
  return (flags & api::kGlobalZeroInit) ? 0 : GlobalHeap::kUninitialisedFill;
}

}  // namespace

uint16_t GlobalHeap::alloc(uint16_t flags, uint32_t bytes) {
  // After failNextAllocations(2, 1) the first call goes on as usual and the next two return 0.
  if (failures_ > 0) {
    if (failAfter_ > 0) {
      --failAfter_;
    } else {
      --failures_;
      return 0;
    }
  }
  if (bytes > kMaxObjectBytes) return 0;
  if (bytes == 0) {
    // A moveable object of no bytes is born discarded; a fixed one cannot exist.
    if (!(flags & api::kGlobalMoveable)) return 0;
    // The object needs a handle although it has no bytes, so it takes one selector that maps
    // nothing; reAlloc can give it memory later.
    const uint16_t selector = memory_.reserve();
    if (selector == 0) return 0;
    objects_[selector] = Object{flags, 0, 1, 0, false, false, true};
    return selector;
  }
  const uint16_t selector = memory_.allocateHuge(bytes, fillFor(flags));
  if (selector == 0) return 0;
  objects_[selector] = Object{flags, bytes, selectorCountFor(bytes), 0, false, false, false};
  return selector;
}

GlobalHeap::Object* GlobalHeap::find(uint16_t handle) {
  auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : &it->second;
}

std::optional<uint16_t> GlobalHeap::owner(uint16_t selector) const {
  // Objects are keyed by their first selector and own a run upwards from it.
  auto it = objects_.upper_bound(selector);
  // Stepping back from the first key above selector gives the nearest object at or below it. For
  // an object at 0x40 with three selectors, 0x50 belongs to it, while 0x58 lies past the run and
  // 0x44 is not on a selector step.
  if (it == objects_.begin()) return std::nullopt;
  --it;
  const uint32_t end = selectorAt(it->first, it->second.selectorCount);
  if (selector >= end || (selector - it->first) % Memory::kSelectorStep != 0) return std::nullopt;
  return it->first;
}

std::optional<GlobalHeap::Object> GlobalHeap::object(uint16_t handle) const {
  auto it = objects_.find(handle);
  if (it == objects_.end()) return std::nullopt;
  return it->second;
}

FarPtr GlobalHeap::lock(uint16_t handle) {
  Object* o = find(handle);
  if (!o || o->discarded) return {};
  ++o->lockCount;
  return FarPtr(handle, 0);
}

bool GlobalHeap::unlock(uint16_t handle) {
  Object* o = find(handle);
  if (!o) return false;
  // The count stops at 0, so a surplus unlock does no harm to later locks.
  if (o->lockCount > 0) --o->lockCount;
  return o->lockCount > 0;
}

uint16_t GlobalHeap::free(uint16_t handle) {
  Object* o = find(handle);
  if (!o) return handle;
  for (uint32_t k = 0; k < o->selectorCount; ++k) memory_.free(selectorAt(handle, k));
  // Erasing destroys the record o points to, so it comes after the loop that reads selectorCount.
  objects_.erase(handle);
  return 0;
}

FarPtr GlobalHeap::wire(uint16_t handle) {
  Object* o = find(handle);
  if (!o || o->discarded) return {};
  // Unlocking lowers the count but leaves this flag set, so discard keeps refusing the object.
  o->wired = true;
  ++o->lockCount;
  return FarPtr(handle, 0);
}

void GlobalHeap::fix(uint16_t handle) {
  if (Object* o = find(handle)) o->fixed = true;
}

bool GlobalHeap::discard(uint16_t handle) {
  Object* o = find(handle);
  if (!o || o->discarded || !(o->flags & api::kGlobalDiscardable) || o->lockCount > 0 || o->wired ||
      o->fixed)
    return false;
  release(handle, *o);
  return true;
}

void GlobalHeap::release(uint16_t handle, Object& o) {
  // Starts at 1 to spare the handle's own selector.
  for (uint32_t k = 1; k < o.selectorCount; ++k) memory_.free(selectorAt(handle, k));
  // The handle stays valid, so its selector stays taken but maps nothing.
  memory_.empty(handle);
  o.selectorCount = 1;
  o.bytes = 0;
  o.discarded = true;
}

uint16_t GlobalHeap::reAlloc(uint16_t handle, uint32_t bytes, uint16_t flags) {
  Object* o = find(handle);
  if (!o) return 0;
  if (bytes == 0) {
    // The moveable flag is enough here, whereas discard asks for the discardable one.
    if (!(o->flags & api::kGlobalMoveable) || o->lockCount > 0 || o->wired || o->fixed) return 0;
    if (!o->discarded) release(handle, *o);
    return handle;
  }
  // The record is updated only after the resize succeeds, so a failure leaves the object as it
  // was. The flags argument just picks the fill for new bytes; the object's stored flags stay.
  if (bytes > kMaxObjectBytes ||
      !memory_.resizeHuge(handle, o->selectorCount, bytes, fillFor(flags)))
    return 0;
  o->bytes = bytes;
  o->selectorCount = selectorCountFor(bytes);
  o->discarded = false;
  return handle;
}

}  // namespace orvane::memory
