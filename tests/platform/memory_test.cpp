/*
 * Pins down how segmented memory checks accesses and how selectors are handed out, shared, tiled
 * and retired. A test gets a selector from Memory, builds a FarPtr on it and goes through span,
 * load or store, which throw ProtectionFault when the access does not fit the segment. Tests that
 * touch memory build their own Memory, so no selector carries over from one to the next. The last
 * test puts a TaskStack on such a segment and reads its words back through Memory.
 */
#include "platform/memory/memory.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/memory/task_stack.h"

namespace orvane::memory {
namespace {

using api::FarPtr;

// Expects a fault that names exactly this access.
void expectFault(Memory& m, FarPtr p, uint32_t length) {
  // Written out instead of EXPECT_THROW because the fields of the fault are checked too. The
  // failure line is reached only when span returns normally.
  try {
    m.span(p, length);
    ADD_FAILURE() << "no fault at " << std::hex << p.selector() << ":" << p.offset() << " length "
                  << std::dec << length;
  } catch (const ProtectionFault& f) {
    EXPECT_EQ(f.selector(), p.selector());
    EXPECT_EQ(f.offset(), p.offset());
    EXPECT_EQ(f.length(), length);
  }
}

// The static_asserts are checked at compile time, so a mistake there stops the build. A pointer is
// null by its selector alone, whatever its offset.
TEST(FarPtrTest, OffsetLowSelectorHigh) {
  constexpr FarPtr p(0x1234, 0x5678);
  static_assert(p.raw() == 0x12345678u);
  static_assert(FarPtr::fromRaw(0x00080010u).selector() == 8);
  static_assert(FarPtr::fromRaw(0x00080010u).offset() == 0x10);
  static_assert(FarPtr(0, 0x100).isNull());
  // Offsets wrap inside the segment, as 16-bit address arithmetic does.
  static_assert((FarPtr(8, 0xFFFF) + 2) == FarPtr(8, 1));
}

// One access to a fresh segment of `size` bytes. It is allowed when offset + length is at most
// size, so an empty access right at the end passes.
struct LimitCase {
  uint32_t size;
  uint16_t offset;
  uint32_t length;
  bool faults;
};

class SegmentLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(SegmentLimitTest, AccessMustLieWhollyInside) {
  const LimitCase c = GetParam();
  Memory m;
  const uint16_t sel = m.allocate(c.size);
  ASSERT_NE(sel, 0);
  const FarPtr p(sel, c.offset);
  if (c.faults)
    expectFault(m, p, c.length);
  else
    EXPECT_NO_THROW(m.span(p, c.length));
}

// 99 + 1 = 100 fits a segment of 100 bytes, 99 + 2 = 101 does not. The last case guards against a
// sum kept in 16 bits: 0xFFFF + 2 would wrap to 1 and seem to fit a segment of one byte.
INSTANTIATE_TEST_SUITE_P(
    Edges, SegmentLimitTest,
    ::testing::Values(LimitCase{100, 0, 100, false}, LimitCase{100, 99, 1, false},
                      LimitCase{100, 99, 2, true}, LimitCase{100, 100, 0, false},
                      LimitCase{100, 100, 1, true}, LimitCase{100, 0, 101, true},
                      LimitCase{0x10000, 0xFFFF, 1, false}, LimitCase{0x10000, 0xFFFE, 4, true},
                      LimitCase{1, 0, 1, false}, LimitCase{1, 0xFFFF, 2, true}));

TEST(MemoryTest, SelectorsAreEightApartAndNeverZero) {
  Memory m;
  const uint16_t a = m.allocate(16), b = m.allocate(16);
  EXPECT_NE(a, 0);
  EXPECT_EQ(a % Memory::kSelectorStep, 0);
  EXPECT_EQ(b, a + Memory::kSelectorStep);
}

TEST(MemoryTest, NullFreedReservedAndBogusSelectorsFault) {
  Memory m;
  expectFault(m, FarPtr(0, 0), 1);
  const uint16_t sel = m.allocate(32);
  m.free(sel);
  expectFault(m, FarPtr(sel, 0), 1);
  // A reserved selector is taken, so it counts as live, but it has no bytes behind it and even a
  // one-byte access faults.
  const uint16_t reserved = m.reserve();
  ASSERT_NE(reserved, 0);
  EXPECT_TRUE(m.isLive(reserved));
  expectFault(m, FarPtr(reserved, 0), 1);
  // Selectors are multiples of 8, so adding 3 changes only the low bits and the result matches no
  // selector handed out.
  expectFault(m, FarPtr(static_cast<uint16_t>(m.allocate(32) + 3), 0), 1);
  expectFault(m, FarPtr(0xFFF8, 0), 1);
}

TEST(MemoryTest, FreedSelectorsAreNotHandedOutAgainAtOnce) {
  Memory m;
  const uint16_t sel = m.allocate(32);
  m.free(sel);
  // With immediate reuse, a stale pointer would quietly reach the newer object instead of
  // faulting.
  for (int i = 0; i < 100; ++i) EXPECT_NE(m.allocate(8), sel);
}

TEST(MemoryTest, FullTableRefusesInsteadOfThrowing) {
  Memory m;
  int made = 0;
  while (m.allocate(1) != 0) ++made;
  // One short of the table size: selector 0 reports failure, so its descriptor can never be handed
  // out. The other two ways to get a selector refuse with 0 as well.
  EXPECT_EQ(made, static_cast<int>(Memory::kDescriptors) - 1);
  EXPECT_EQ(m.reserve(), 0);
  EXPECT_EQ(m.allocateHuge(0x20000), 0);
}

#pragma pack(push, 1)
// Without the packing, a compiler would usually align the dword to offset 4 and make the record 8
// bytes instead of 7.
struct PackedRecord {
  uint16_t word;
  uint8_t byte;
  uint32_t dword;
};
#pragma pack(pop)
static_assert(sizeof(PackedRecord) == 7);

TEST(MemoryTest, RecordsAreStoredPackedLittleEndian) {
  Memory m;
  const uint16_t sel = m.allocate(16);
  // Offset 1 makes the record unaligned. It fills bytes 1 to 7, and the zeros expected at 0 and 8
  // show that its neighbours were left alone.
  m.store(FarPtr(sel, 1), PackedRecord{0x1234, 0x56, 0x789ABCDE});
  const uint8_t* bytes = m.span(FarPtr(sel, 0), 16);
  const uint8_t expected[] = {0, 0x34, 0x12, 0x56, 0xDE, 0xBC, 0x9A, 0x78, 0};
  for (size_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
  // Copied to a local first because EXPECT_EQ takes references, which cannot bind to a misaligned
  // packed field.
  const uint32_t dword = m.load<PackedRecord>(FarPtr(sel, 1)).dword;
  EXPECT_EQ(dword, 0x789ABCDEu);
  // 10 + 7 = 17 passes the 16 bytes of the segment; offset 9 would be the last to fit.
  EXPECT_THROW(m.load<PackedRecord>(FarPtr(sel, 10)), ProtectionFault);
}

TEST(MemoryTest, HugeObjectTilesConsecutiveSelectors) {
  Memory m;
  // 200000 bytes: three full segments of 65536 and a remainder of 3392, hence four selectors.
  constexpr uint32_t kBytes = 3 * 0x10000 + 3392;
  const uint16_t first = m.allocateHuge(kBytes);
  ASSERT_NE(first, 0);
  const uint32_t expectedLimits[] = {0x10000, 0x10000, 0x10000, 3392};
  for (int k = 0; k < 4; ++k) {
    const auto sel = static_cast<uint16_t>(first + k * 8);
    EXPECT_TRUE(m.isLive(sel));
    EXPECT_EQ(m.limit(sel), expectedLimits[k]) << k;
  }
  // The fifth selector, 4 * 8 = 32 further on, stays free: the object takes no more than it needs.
  EXPECT_FALSE(m.isLive(static_cast<uint16_t>(first + 32)));
  // One contiguous block: the byte after a segment's last is the next segment's first.
  *m.span(FarPtr(first, 0xFFFF), 1) = 0xAB;
  *m.span(FarPtr(static_cast<uint16_t>(first + 8), 0), 1) = 0xCD;
  // Compares host addresses, which shows that the segments are neighbours in one block and not
  // separate buffers.
  EXPECT_EQ(m.span(FarPtr(first, 0xFFFF), 1) + 1,
            m.span(FarPtr(static_cast<uint16_t>(first + 8), 0), 1));
  // Contiguous bytes do not make the access legal: it must end inside its own segment, and the
  // next one is reached only through the next selector.
  expectFault(m, FarPtr(first, 0xFFFF), 2);
  expectFault(m, FarPtr(static_cast<uint16_t>(first + 24), 3392), 1);
}

// LSL's answer: the last addressable offset, nothing where an access could not succeed.
TEST(MemoryTest, SegmentLimitTellsTheLastOffsetOrNothing) {
  Memory m;
  const uint16_t small = m.allocate(100);
  const uint16_t huge = m.allocateHuge(0x10000 + 10);
  const uint16_t reserved = m.reserve();
  const uint16_t freed = m.allocate(16);
  m.free(freed);
  // The limit is the size less one: 100 bytes give 99, and the 10 bytes in the second segment of
  // the huge object give 9.
  const struct {
    uint16_t selector;
    std::optional<uint32_t> limit;
  } cases[] = {
      {small, 99},
      {huge, 0xFFFF},
      {static_cast<uint16_t>(huge + 8), 9},
      {0, std::nullopt},
      {reserved, std::nullopt},
      {freed, std::nullopt},
      {0xFFF8, std::nullopt},
      // The low bits of a selector name no other segment here: accesses through it fault.
      {static_cast<uint16_t>(small + 1), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(m.segmentLimit(c.selector), c.limit) << c.selector;
}

TEST(MemoryTest, AliasSharesBytesAndKeepsItsOwnKind) {
  Memory m;
  const uint16_t code = m.allocate(64, SegmentKind::Code);
  // The kind belongs to the selector and the bytes to both, so a write through the data alias
  // shows through the code selector.
  const uint16_t data = m.alias(code, SegmentKind::Data);
  EXPECT_EQ(m.kind(code), SegmentKind::Code);
  EXPECT_EQ(m.kind(data), SegmentKind::Data);
  *m.span(FarPtr(data, 5), 1) = 0x77;
  EXPECT_EQ(*m.span(FarPtr(code, 5), 1), 0x77);
  // The bytes outlive the selector they were made with.
  m.free(code);
  EXPECT_EQ(*m.span(FarPtr(data, 5), 1), 0x77);
}

TEST(MemoryTest, CopyDescriptorRetargetsAReservedSelector) {
  Memory m;
  const uint16_t stack = m.allocate(256);
  const uint16_t spare = m.reserve();
  // Source first, then destination. The spare selector keeps its number and takes on the other's
  // bytes and limit; equal host addresses show that nothing was copied.
  m.copyDescriptor(stack, spare, SegmentKind::Code);
  EXPECT_EQ(m.kind(spare), SegmentKind::Code);
  EXPECT_EQ(m.limit(spare), 256u);
  EXPECT_EQ(m.span(FarPtr(spare, 0), 256), m.span(FarPtr(stack, 0), 256));
}

TEST(MemoryTest, WindowFollowsItsBase) {
  Memory m;
  std::vector<uint8_t> backing(0x20000);
  size_t bank = 0;
  // The window takes a function, not an address, and the base is looked up again after `bank`
  // changes. The same pointer thus reaches backing[2] with bank 0 and backing[0x10000 + 2] with
  // bank 1.
  const uint16_t w = m.mapWindow([&] { return backing.data() + bank * 0x10000; }, 0x10000);
  *m.span(FarPtr(w, 2), 1) = 1;
  bank = 1;
  *m.span(FarPtr(w, 2), 1) = 2;
  EXPECT_EQ(backing[2], 1);
  EXPECT_EQ(backing[0x10002], 2);
  expectFault(m, FarPtr(w, 0xFFFF), 2);
}

TEST(TaskStackTest, LimitAndLowWaterWordsLiveInTheStackSegment) {
  Memory m;
  // A stack of 0x2000 bytes with limit 0x300. The pointer starts at the top, and the word at 0x0C
  // starts out equal to it.
  TaskStack s(m, 0x2000, 0x300);
  EXPECT_EQ(s.sp(), 0x2000);
  EXPECT_EQ(m.load<uint16_t>(FarPtr(s.ss(), 0x0A)), 0x300);
  EXPECT_EQ(m.load<uint16_t>(FarPtr(s.ss(), 0x0C)), 0x2000);
  s.setLowWaterWord(0x1000);
  EXPECT_EQ(s.lowWaterWord(), 0x1000);
  s.push16(0xBEEF);
  s.push16(0x1234);
  // Two pushes of two bytes each: 0x2000 - 4 = 0x1FFC. The first word pushed lies highest, at
  // 0x1FFE, and is popped last.
  EXPECT_EQ(s.sp(), 0x1FFC);
  EXPECT_EQ(m.load<uint16_t>(FarPtr(s.ss(), 0x1FFE)), 0xBEEF);
  EXPECT_EQ(s.pop16(), 0x1234);
  EXPECT_EQ(s.pop16(), 0xBEEF);
  // A limit of 0x200 cannot lie within a stack of 0x100 bytes, so the constructor refuses it.
  EXPECT_THROW(TaskStack(m, 0x100, 0x200), std::invalid_argument);
}

}  // namespace
}  // namespace orvane::memory
