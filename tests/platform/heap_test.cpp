#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvane::memory
