#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/api/kernel.h"
#include "platform/memory/global_heap.h"

namespace orvane::memory {
namespace {

using api::FarPtr;

class HeapTest : public ::testing::Test {
 protected:
  Memory memory;
  GlobalHeap heap{memory};
};

TEST_F(HeapTest, LockGivesTheObjectAtOffsetZeroAndCounts) {
  const uint16_t h = heap.alloc(api::kGlobalMoveable | api::kGlobalZeroInit, 300);
  ASSERT_NE(h, 0);
  const FarPtr p = heap.lock(h);
  EXPECT_EQ(p, FarPtr(h, 0));
  EXPECT_EQ(memory.limit(h), 300u);
  EXPECT_EQ(*memory.span(p + 299, 1), 0);
  heap.lock(h);
  EXPECT_TRUE(heap.unlock(h));
  EXPECT_FALSE(heap.unlock(h));
  EXPECT_EQ(heap.object(h)->lockCount, 0);
}

TEST_F(HeapTest, FreeReleasesEverySelectorOfAHugeObject) {
  const uint16_t h = heap.alloc(api::kGlobalMoveable, 0x28000);
  ASSERT_NE(h, 0);
  EXPECT_EQ(heap.object(h)->selectorCount, 3);
  EXPECT_EQ(memory.limit(static_cast<uint16_t>(h + 16)), 0x8000u);
  EXPECT_EQ(heap.free(h), 0);
  for (int k = 0; k < 3; ++k)
    EXPECT_THROW(memory.span(FarPtr(static_cast<uint16_t>(h + 8 * k), 0), 1), api::ProtectionFault);
  EXPECT_FALSE(heap.object(h));
  EXPECT_EQ(heap.free(h), h);
  EXPECT_TRUE(heap.lock(h).isNull());
}

TEST_F(HeapTest, InjectedFailuresRefuseTheNextAllocations) {
  heap.failNextAllocations(2);
  EXPECT_EQ(heap.alloc(api::kGlobalMoveable, 16), 0);
  EXPECT_EQ(heap.alloc(api::kGlobalFixed, 16), 0);
  EXPECT_NE(heap.alloc(api::kGlobalMoveable, 16), 0);
  EXPECT_EQ(heap.liveObjects(), 1u);
  // The failure can wait for allocations that succeed first.
  heap.failNextAllocations(1, 2);
  EXPECT_NE(heap.alloc(api::kGlobalMoveable, 16), 0);
  EXPECT_NE(heap.alloc(api::kGlobalMoveable, 16), 0);
  EXPECT_EQ(heap.alloc(api::kGlobalMoveable, 16), 0);
  EXPECT_NE(heap.alloc(api::kGlobalMoveable, 16), 0);
}

TEST_F(HeapTest, SizesOutsideWhatTheHeapGivesAreRefused) {
  EXPECT_EQ(heap.alloc(api::kGlobalFixed, 0), 0);
  EXPECT_EQ(heap.alloc(api::kGlobalMoveable, GlobalHeap::kMaxObjectBytes + 1), 0);
  // A moveable object of no bytes exists, but discarded: locking it gives null.
  const uint16_t empty = heap.alloc(api::kGlobalMoveable, 0);
  ASSERT_NE(empty, 0);
  EXPECT_TRUE(heap.object(empty)->discarded);
  EXPECT_TRUE(heap.lock(empty).isNull());
  EXPECT_EQ(heap.free(empty), 0);
}

TEST_F(HeapTest, OnlyUnlockedDiscardableObjectsAreDiscarded) {
  const uint16_t plain = heap.alloc(api::kGlobalMoveable, 64);
  const uint16_t band = heap.alloc(api::kGlobalMoveable | api::kGlobalDiscardable, 65535);
  EXPECT_FALSE(heap.discard(plain));
  heap.lock(band);
  EXPECT_FALSE(heap.discard(band));
  heap.unlock(band);
  EXPECT_TRUE(heap.discard(band));
  EXPECT_TRUE(heap.lock(band).isNull());
  EXPECT_THROW(memory.span(FarPtr(band, 0), 1), api::ProtectionFault);
  EXPECT_EQ(heap.free(band), 0);
}

TEST_F(HeapTest, WireAndFixAreRecorded) {
  const uint16_t h = heap.alloc(api::kGlobalMoveable, 64);
  EXPECT_EQ(heap.wire(h), FarPtr(h, 0));
  heap.fix(h);
  EXPECT_TRUE(heap.object(h)->wired);
  EXPECT_TRUE(heap.object(h)->fixed);
  EXPECT_FALSE(heap.discard(h));
}

// Huge objects whose selectors are handed out again. The table is filled to its end first, so
// every later allocation takes the lowest free run: the selectors a huge object lets go of go
// straight to the next object of their size, a canary that must keep working throughout.
class HugeHeapTest : public HeapTest {
 protected:
  static constexpr uint16_t kDiscardable = api::kGlobalMoveable | api::kGlobalDiscardable;
  static constexpr uint32_t kHuge = 0x28000;          // three selectors
  static constexpr uint32_t kCanary = 0x10000 + 100;  // two

  static uint16_t sel(uint16_t handle, int k) { return static_cast<uint16_t>(handle + 8 * k); }

  // Fills what is left of the descriptor table with one-byte objects; frees them again.
  void fillTable() {
    while (const uint16_t h = heap.alloc(api::kGlobalFixed, 1)) filler.push_back(h);
  }
  void emptyFiller() {
    for (const uint16_t h : filler) ASSERT_EQ(heap.free(h), 0);
    filler.clear();
  }

  // Writes a pattern over every byte of an object, one segment at a time.
  void paint(uint16_t handle, uint32_t bytes, uint8_t salt) {
    for (uint32_t at = 0; at < bytes; at += 0x10000) {
      const uint32_t n = std::min<uint32_t>(0x10000, bytes - at);
      uint8_t* p = memory.span(FarPtr(sel(handle, static_cast<int>(at >> 16)), 0), n);
      for (uint32_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>((at + i) * 7 + salt);
    }
  }
  // True when the object still holds the pattern, over segments of the sizes it was given.
  bool holds(uint16_t handle, uint32_t bytes, uint8_t salt) {
    for (uint32_t at = 0; at < bytes; at += 0x10000) {
      const uint32_t n = std::min<uint32_t>(0x10000, bytes - at);
      const uint16_t s = sel(handle, static_cast<int>(at >> 16));
      if (memory.limit(s) != n) return false;
      const uint8_t* p = memory.span(FarPtr(s, 0), n);
      for (uint32_t i = 0; i < n; ++i)
        if (p[i] != static_cast<uint8_t>((at + i) * 7 + salt)) return false;
    }
    return true;
  }

  std::vector<uint16_t> filler;
};

TEST_F(HugeHeapTest, FreeAfterDiscardReleasesOnlyTheHandle) {
  const uint16_t h = heap.alloc(kDiscardable, kHuge);
  ASSERT_NE(h, 0);
  ASSERT_TRUE(heap.discard(h));
  EXPECT_EQ(heap.object(h)->selectorCount, 1);
  EXPECT_FALSE(memory.isLive(sel(h, 1)));
  EXPECT_EQ(heap.free(h), 0);
  EXPECT_FALSE(memory.isLive(h));
  EXPECT_EQ(heap.liveObjects(), 0u);
}

TEST_F(HugeHeapTest, DiscardedTailTakenByAnotherObjectSurvivesFreeAndReallocation) {
  const uint16_t h = heap.alloc(kDiscardable, kHuge);
  fillTable();
  ASSERT_TRUE(heap.discard(h));
  const uint16_t canary = heap.alloc(api::kGlobalMoveable, kCanary);
  ASSERT_EQ(canary, sel(h, 1));  // the discarded object's tail, reused
  paint(canary, kCanary, 1);

  // Bringing the object back at its old size needs the canary's selectors: refused, unchanged.
  EXPECT_EQ(heap.reAlloc(h, kHuge, api::kGlobalMoveable), 0);
  EXPECT_TRUE(heap.object(h)->discarded);
  EXPECT_TRUE(heap.lock(h).isNull());
  // Within its own selector it comes back, zeroed as asked.
  EXPECT_EQ(heap.reAlloc(h, 1000, api::kGlobalMoveable | api::kGlobalZeroInit), h);
  EXPECT_EQ(heap.lock(h), FarPtr(h, 0));
  EXPECT_EQ(memory.limit(h), 1000u);
  EXPECT_EQ(*memory.span(FarPtr(h, 999), 1), 0);
  heap.unlock(h);

  EXPECT_EQ(heap.free(h), 0);
  EXPECT_EQ(heap.free(h), h);  // a double free is refused
  EXPECT_TRUE(holds(canary, kCanary, 1));
  EXPECT_EQ(heap.free(canary), 0);
}

TEST_F(HugeHeapTest, ReallocationGrowsAndShrinksInPlaceKeepingTheBytes) {
  const uint16_t h = heap.alloc(kDiscardable, kHuge);
  fillTable();
  paint(h, kHuge, 3);
  // Shrinking to two selectors frees the third, which the next object of one selector takes.
  ASSERT_EQ(heap.reAlloc(h, 0x11000, 0), h);
  EXPECT_EQ(heap.object(h)->selectorCount, 2);
  EXPECT_EQ(memory.limit(sel(h, 1)), 0x1000u);
  EXPECT_TRUE(holds(h, 0x11000, 3));
  const uint16_t neighbour = heap.alloc(api::kGlobalFixed, 0x100);
  ASSERT_EQ(neighbour, sel(h, 2));
  paint(neighbour, 0x100, 5);
  // Growing into the neighbour is refused; growing within its two selectors is not.
  EXPECT_EQ(heap.reAlloc(h, kHuge, 0), 0);
  EXPECT_EQ(heap.object(h)->bytes, 0x11000u);
  ASSERT_EQ(heap.reAlloc(h, 0x20000, api::kGlobalZeroInit), h);
  EXPECT_EQ(*memory.span(FarPtr(sel(h, 1), 0xFFFF), 1), 0);
  // The old bytes stay where they were.
  EXPECT_EQ(*memory.span(FarPtr(sel(h, 1), 0x0FFF), 1), static_cast<uint8_t>(0x10FFF * 7 + 3));
  // Down to nothing: discarded, handle kept, tail freed.
  EXPECT_EQ(heap.reAlloc(h, 0, 0), h);
  EXPECT_TRUE(heap.object(h)->discarded);
  EXPECT_FALSE(memory.isLive(sel(h, 1)));
  EXPECT_TRUE(holds(neighbour, 0x100, 5));
  EXPECT_EQ(heap.free(h), 0);
  EXPECT_TRUE(holds(neighbour, 0x100, 5));
}

TEST_F(HugeHeapTest, AfterTheTableWrapsEveryCallKeepsToItsOwnSelectors) {
  fillTable();
  emptyFiller();
  // The table has wrapped: first fit from the bottom. A discarded huge object's tail goes to a
  // canary, the object is freed, its handle is stale; nothing may reach the canary.
  const uint16_t h = heap.alloc(kDiscardable, kHuge);
  ASSERT_NE(h, 0);
  ASSERT_TRUE(heap.discard(h));
  const uint16_t canary = heap.alloc(api::kGlobalMoveable, kCanary);
  ASSERT_EQ(canary, sel(h, 1));
  paint(canary, kCanary, 9);
  ASSERT_EQ(heap.free(h), 0);

  // Stale handle, double free, a canary's tail selector passed as a handle: all refused.
  EXPECT_EQ(heap.free(h), h);
  EXPECT_FALSE(heap.discard(h));
  EXPECT_EQ(heap.reAlloc(h, 16, 0), 0);
  EXPECT_TRUE(heap.lock(h).isNull());
  EXPECT_EQ(heap.free(sel(canary, 1)), sel(canary, 1));
  EXPECT_EQ(heap.reAlloc(sel(canary, 1), 16, 0), 0);
  EXPECT_EQ(heap.owner(sel(canary, 1)), canary);
  EXPECT_EQ(heap.owner(h), std::nullopt);
  EXPECT_TRUE(holds(canary, kCanary, 9));

  // The handle's selector goes to the next object, which a free through the old handle would
  // take: it is that object's handle now, as in the real heap.
  const uint16_t next = heap.alloc(api::kGlobalFixed, 64);
  EXPECT_EQ(next, h);
  EXPECT_TRUE(holds(canary, kCanary, 9));
  EXPECT_EQ(heap.free(canary), 0);
  EXPECT_EQ(heap.free(next), 0);
  EXPECT_EQ(heap.liveObjects(), 0u);
}

}  // namespace
}  // namespace orvane::memory
