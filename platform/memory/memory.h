#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/api/far_ptr.h"
#include "platform/api/memory_access.h"
#include "platform/api/protection_fault.h"

namespace orvane::memory {

using api::FarPtr;
using api::ProtectionFault;

enum class SegmentKind : uint8_t { Data, Code };

// The descriptor table. Selectors are the descriptor index times 8 (so __AHINCR is 8); index 0
// is the null selector. Each live selector maps onto a host block at a base with a limit (the
// segment's size in bytes); several selectors may share a block (aliases, huge objects).
class Memory : public api::MemoryAccess {
 public:
  static constexpr uint16_t kSelectorStep = 8;
  static constexpr uint32_t kSegmentBytes = 0x10000;
  static constexpr uint32_t kDescriptors = 8192;

  // Selectors an object of `bytes` takes: one per 64 KB, at least one.
  static constexpr uint32_t selectorsFor(uint32_t bytes) {
    return bytes <= kSegmentBytes ? 1 : (bytes + kSegmentBytes - 1) / kSegmentBytes;
  }

  // A supplier of a window's current host base (e.g. video memory at the selected bank).
  using WindowBase = std::function<uint8_t*()>;

  Memory();

  // One segment of at most 64 KB; 0 when the table is full.
  uint16_t allocate(uint32_t bytes, SegmentKind kind = SegmentKind::Data, uint8_t fill = 0);
  // Consecutive selectors over one contiguous block, each covering the next 64 KB, the last
  // limited to what remains; returns the first selector, or 0 when no run of free selectors
  // is left.
  uint16_t allocateHuge(uint32_t bytes, uint8_t fill = 0);
  // Puts the `owned` consecutive selectors from `first` (an allocateHuge run, or a reserved or
  // emptied selector) over a new block of `bytes`, keeping the old bytes up to the shorter
  // size; selectors the new size needs beyond `owned` must be free, those it no longer needs
  // are freed. False, with nothing changed, when a needed selector is taken.
  bool resizeHuge(uint16_t first, uint32_t owned, uint32_t bytes, uint8_t fill = 0);
  // A live selector that maps nothing yet: every access of one byte or more faults.
  uint16_t reserve();
  // Keeps the selector live but lets go of its bytes.
  void empty(uint16_t selector);
  // A new selector onto the same bytes as `selector`.
  uint16_t alias(uint16_t selector, SegmentKind kind);
  // Makes `destination` describe the same bytes as `source`, with the given kind.
  void copyDescriptor(uint16_t source, uint16_t destination, SegmentKind kind);
  // A 64 KB segment whose bytes live elsewhere and may move between accesses.
  uint16_t mapWindow(WindowBase base, uint32_t limit);
  // Frees the descriptor; the bytes go when no descriptor uses them any more.
  void free(uint16_t selector);

  bool isLive(uint16_t selector) const;
  uint32_t limit(uint16_t selector) const;  // bytes addressable through the selector
  SegmentKind kind(uint16_t selector) const;

  uint8_t* span(FarPtr p, uint32_t length) override;
  std::optional<uint32_t> segmentLimit(uint16_t selector) const override;
  // The whole segment as host bytes.
  std::span<uint8_t> segment(uint16_t selector);

  // The descriptor table with a copy of every block (shared blocks stay shared), for
  // restore() to put back. Windows keep their suppliers: they stay valid only on the machine
  // whose board they show.
  class Snapshot;
  Snapshot snapshot() const;
  void restore(const Snapshot& snapshot);

 private:
  // A segment's or a huge object's bytes. Large blocks start at a position modulo 4 KB that
  // differs from one block to the next: blocks that all began on a page boundary would put
  // two bitmaps' rows at the same low address bits, and a copy between them would then run
  // into the processor's 4 KB store-to-load aliasing (a plain memcpy ran some 1.5 times slower,
  // the C library's string move ten times).
  class Block {
   public:
    Block(uint32_t size, uint8_t fill, uint32_t placement);
    uint8_t* data() { return storage_.data() + start_; }
    uint32_t size() const { return size_; }

   private:
    std::vector<uint8_t> storage_;
    uint32_t start_ = 0, size_ = 0;
  };
  std::shared_ptr<Block> newBlock(uint32_t size, uint8_t fill);
  struct Descriptor {
    bool live = false;
    SegmentKind kind = SegmentKind::Data;
    std::shared_ptr<Block> block;  // null for reserved selectors and windows
    WindowBase window;
    uint32_t base = 0;
    uint32_t limit = 0;
  };

  static uint32_t indexOf(uint16_t selector) { return selector / kSelectorStep; }
  static uint16_t selectorOf(uint32_t index) {
    return static_cast<uint16_t>(index * kSelectorStep);
  }
  // First index of `count` consecutive free descriptors. Freed descriptors are taken again
  // only once the table's end is reached, so a stale selector keeps faulting for a long time.
  uint32_t findFree(uint32_t count);
  const Descriptor& live(uint16_t selector, uint32_t offset, uint32_t length) const;
  // Tiles `count` descriptors from `first` over `block`, 64 KB each, the last to what remains.
  void tile(uint32_t first, uint32_t count, const std::shared_ptr<Block>& block);
  static std::vector<Descriptor> withOwnBlocks(const std::vector<Descriptor>& table);

  std::vector<Descriptor> table_;
  uint32_t next_ = 1;
  uint32_t placements_ = 0;  // large blocks made so far

 public:
  class Snapshot {
    friend class Memory;
    std::vector<Descriptor> table_;
    uint32_t next_ = 1;
  };
};

}  // namespace orvane::memory
