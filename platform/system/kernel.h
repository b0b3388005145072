/*
 * Answers the KERNEL calls a module makes. The global memory calls pass straight to the heap, and
 * the flags word and the A000 selector are plain values kept here. The object holds references to
 * memory, heap and modules, so these must outlive it.
 */
#pragma once

#include <vector>

#include "platform/api/kernel.h"
#include "platform/memory/global_heap.h"
#include "platform/memory/memory.h"
#include "platform/system/modules.h"

namespace orvane::system {

// The KERNEL services, over the machine's memory, heap and modules.
class KernelServices : public api::Kernel {
 public:
  KernelServices(memory::Memory& memory, memory::GlobalHeap& heap, ModuleTable& modules,
                 uint16_t winFlags)
      : memory_(memory), heap_(heap), modules_(modules), winFlags_(winFlags) {}

  // Called once the window onto video memory has been mapped; until then a000Selector() returns 0.
  void setA000Selector(uint16_t selector) { a000_ = selector; }

  uint16_t GlobalAlloc(uint16_t flags, uint32_t bytes) override {
    return heap_.alloc(flags, bytes);
  }
  api::FarPtr GlobalLock(uint16_t handle) override { return heap_.lock(handle); }
  bool GlobalUnlock(uint16_t handle) override { return heap_.unlock(handle); }
  uint16_t GlobalFree(uint16_t handle) override { return heap_.free(handle); }
  api::FarPtr GlobalWire(uint16_t handle) override { return heap_.wire(handle); }
  void GlobalFix(uint16_t handle) override { heap_.fix(handle); }

  uint16_t AllocSelector(uint16_t selector) override;
  uint16_t FreeSelector(uint16_t selector) override;
  uint16_t AllocCStoDSAlias(uint16_t codeSelector) override;
  uint16_t PrestoChangoSelector(uint16_t source, uint16_t destination) override;

  uint16_t GetExePtr(uint16_t handle) override;
  uint16_t GetModuleHandle(api::FarPtr moduleName) override;
  api::FarPtr GetProcAddress(uint16_t module, uint16_t ordinal) override;

  struct ProcAddressCall {
    uint16_t module;
    uint16_t ordinal;
  };
  // Every GetProcAddress, in order: what a module bound, and when.
  const std::vector<ProcAddressCall>& procAddressCalls() const { return procAddressCalls_; }

  uint16_t winFlags() const override { return winFlags_; }
  // What a caller adds to a selector to reach the next 64 KB of a huge object: byte 0x12345 of one
  // that starts at selector s is at s + 8, offset 0x2345.
  uint16_t ahIncr() const override { return memory::Memory::kSelectorStep; }
  uint16_t a000Selector() const override { return a000_; }

  // Only the values held here. Memory, heap and modules are not in it, so whoever restores this
  // must put them back separately to keep the selectors meaningful.
  struct Snapshot {
    uint16_t winFlags = 0, a000 = 0;
    std::vector<ProcAddressCall> procAddressCalls;
  };
  Snapshot snapshot() const { return {winFlags_, a000_, procAddressCalls_}; }
  void restore(const Snapshot& s) {
    winFlags_ = s.winFlags;
    a000_ = s.a000;
    procAddressCalls_ = s.procAddressCalls;
  }

 private:
  bool ownedElsewhere(uint16_t selector) const;

  memory::Memory& memory_;
  memory::GlobalHeap& heap_;
  ModuleTable& modules_;
  uint16_t winFlags_;
  uint16_t a000_ = 0;
  std::vector<ProcAddressCall> procAddressCalls_;
};

}  // namespace orvane::system
