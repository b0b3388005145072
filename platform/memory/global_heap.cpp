#include "platform/memory/global_heap.h"

#include "platform/api/kernel.h"

namespace orvane::memory {

namespace {

uint16_t selectorCountFor(uint32_t bytes) {
  return static_cast<uint16_t>(bytes <= Memory::kSegmentBytes
                                   ? 1
                                   : (bytes + Memory::kSegmentBytes - 1) / Memory::kSegmentBytes);
}

}  // namespace

uint16_t GlobalHeap::alloc(uint16_t flags, uint32_t bytes) {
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
    const uint16_t selector = memory_.reserve();
    if (selector == 0) return 0;
    objects_[selector] = Object{flags, 0, 1, 0, false, false, true};
    return selector;
  }
  const uint8_t fill = (flags & api::kGlobalZeroInit) ? 0 : kUninitialisedFill;
  const uint16_t selector = memory_.allocateHuge(bytes, fill);
  if (selector == 0) return 0;
  objects_[selector] = Object{flags, bytes, selectorCountFor(bytes), 0, false, false, false};
  return selector;
}

GlobalHeap::Object* GlobalHeap::find(uint16_t handle) {
  auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : &it->second;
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
  if (o->lockCount > 0) --o->lockCount;
  return o->lockCount > 0;
}

uint16_t GlobalHeap::free(uint16_t handle) {
  Object* o = find(handle);
  if (!o) return handle;
  for (uint16_t k = 0; k < o->selectorCount; ++k)
    memory_.free(static_cast<uint16_t>(handle + k * Memory::kSelectorStep));
  objects_.erase(handle);
  return 0;
}

FarPtr GlobalHeap::wire(uint16_t handle) {
  Object* o = find(handle);
  if (!o || o->discarded) return {};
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
  for (uint16_t k = 1; k < o->selectorCount; ++k)
    memory_.free(static_cast<uint16_t>(handle + k * Memory::kSelectorStep));
  // The handle stays valid, so its selector stays taken but maps nothing.
  memory_.empty(handle);
  o->discarded = true;
  return true;
}

}  // namespace orvane::memory
