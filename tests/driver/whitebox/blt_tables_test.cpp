// The constant tables of the block transfers and the stack reservation: every engine plan run
// bit by bit over the engine's mixes gives its ROP3, the Rop3Table bits BITBLT reads, the
// monochrome value of brush colour indices, and reserveStack against the task's limit.
#include <gtest/gtest.h>

#include "driver/blt/engine_rop_plan.h"
#include "driver/blt/rop3_table.h"
#include "driver/core/data_segment.h"
#include "driver/core/stack_reserve.h"
#include "platform/system/machine.h"
#include "tests/reference/mix_reference.h"
#include "tests/reference/rop3_reference.h"

namespace orvane::driver {
namespace {

using reference::rop3Bit;

int mixBit(int code, int s, int d) {
  return reference::referenceMix(code, static_cast<uint8_t>(s), static_cast<uint8_t>(d), 1);
}

// One bit of each operand through a plan, as the operations are defined: a target, and with
// the temporary either T (screen: bit-3 operations combine the destination into T) or W beside
// U holding the destination (memory: bit-3 operations combine U into W).
int runPlan(const uint8_t* ops, int count, bool invertAtEnd, int p, int s, int d) {
  int t = d;
  for (int i = 0; i < count; ++i) {
    const int m = ops[i] >> 4;
    if (ops[i] & 0x01)
      t ^= 1;
    else if (ops[i] & 0x02)
      t = mixBit(m, s, t);
    else if (ops[i] & 0x04)
      t = mixBit(m, p, t);
    else if (ops[i] & 0x08)
      t = mixBit(m, d, t);
  }
  return invertAtEnd ? t ^ 1 : t;
}

TEST(EngineRopPlanTest, EveryPlanGivesItsRop3AndItsComplement) {
  for (int i = 0; i < 128; ++i) {
    const EnginePlan& e = EngineRopPlan(static_cast<uint8_t>(i));
    SCOPED_TRACE(testing::Message() << "entry " << std::hex << i);
    EXPECT_EQ(e.flags == 0, reference::isPlanless(static_cast<uint8_t>(i)));
    if (e.flags == 0) continue;
    ASSERT_GE(e.count, 1);
    ASSERT_LE(e.count, kMaxPlanOps);
    for (int op = 0; op < e.count; ++op) {
      const uint8_t kind = e.ops[static_cast<size_t>(op)] & 0x0F;
      EXPECT_TRUE(kind == 1 || kind == 2 || kind == 4 || kind == 8) << "one kind per operation";
      if (kind == 8) {
        EXPECT_TRUE(e.flags & plan_flag::kScratch) << "bit 3 needs the temporary";
      }
    }
    EXPECT_EQ((e.flags & plan_flag::kLastNot) != 0,
              e.ops[static_cast<size_t>(e.count - 1)] == 0x81);
    const auto complement = static_cast<uint8_t>(0xFF - i);
    const bool drop = e.flags & plan_flag::kLastNot;
    for (int p = 0; p < 2; ++p)
      for (int s = 0; s < 2; ++s)
        for (int d = 0; d < 2; ++d) {
          EXPECT_EQ(runPlan(e.ops.data(), e.count, false, p, s, d),
                    rop3Bit(static_cast<uint8_t>(i), p, s, d));
          EXPECT_EQ(runPlan(e.ops.data(), drop ? e.count - 1 : e.count, !drop, p, s, d),
                    rop3Bit(complement, p, s, d));
        }
  }
  for (int p = 0; p < 2; ++p)
    for (int s = 0; s < 2; ++s)
      for (int d = 0; d < 2; ++d)
        EXPECT_EQ(runPlan(kWhitenessPlan.ops.data(), kWhitenessPlan.count, false, p, s, d), 1);
}

TEST(EngineRopPlanTest, TheCommonCodesTakeOnePass) {
  EXPECT_EQ(EngineRopPlan(0x66).count, 1);  // SRCINVERT
  EXPECT_EQ(EngineRopPlan(0x66).ops[0], 0x52);
  EXPECT_EQ(EngineRopPlan(0x33).ops[0], 0x72);  // CCh drops its NOT
  EXPECT_EQ(EngineRopPlan(0x5A).ops[0], 0x54);  // PATINVERT
  EXPECT_FALSE(EngineRopPlan(0x5A).flags & plan_flag::kScratch);
  EXPECT_TRUE(EngineRopPlan(0x02).flags & plan_flag::kScratch);
  EXPECT_EQ((EngineRopPlan(0x04).flags & plan_flag::kScratch) != 0, kHiColor);
}

TEST(Rop3TableTest, SourcePatternAndNegateBits) {
  for (int i = 0; i < 256; ++i) {
    const auto index = static_cast<uint8_t>(i);
    const uint16_t w = rop3::wordFor(index);
    EXPECT_EQ((w & rop3::kUsesSource) != 0, reference::rop3UsesSource(index)) << i;
    EXPECT_EQ((w & rop3::kUsesPattern) != 0, reference::rop3UsesPattern(index)) << i;
    // A complement reads its partner's entry with the negate bit flipped.
    EXPECT_EQ(w ^ rop3::wordFor(static_cast<uint8_t>(0xFF - i)), rop3::kNegate) << i;
  }
  // Bits 13-15 of the words of the common codes.
  const std::pair<uint8_t, uint16_t> words[] = {
      {0x00, 0x0108},          {0x01, 0xED23},         {0x0F, 0xC10A}, {0x33, 0xA000},
      {0x55, 0x868A},          {0x5A, 0x4EA3},         {0x66, 0x26FA}, {0x77, 0xA63C},
      {0x88, 0xA63C ^ 0x8000}, {0xCC, 0xA000 ^ 0x8000}};
  for (auto [index, word] : words)
    EXPECT_EQ(rop3::wordFor(index) & 0xE000, word & 0xE000) << int(index);
}

TEST(MonoOfIndexTest, TheFixedTable) {
  DataSegment ds{};
  const auto& t = ds.blt.monoOfIndex;
  for (int i = 0; i < 256; ++i) {
    const bool white = i == 7 || i == 8 || i == 9 || i == 246 || i == 247 || i == 248 || i == 250 ||
                       i == 251 || i == 254 || i == 255;
    EXPECT_EQ(t[static_cast<size_t>(i)] & 1, white ? 1 : 0) << i;
  }
  EXPECT_EQ(t[0], 0x02);
  EXPECT_EQ(t[255], 0x03);
  EXPECT_EQ(ds.blt.expandOpCache, 0xFFFF);
}

TEST(ReserveStackTest, AgainstTheLimitAndTheLowWater) {
  system::Machine machine;
  memory::TaskStack& stack = machine.taskStack();
  stack.setLimitWord(0x0200);
  stack.setLowWaterWord(0x3000);
  stack.setSp(0x2000);
  const auto block = reserveStack(machine, 0x100);
  ASSERT_TRUE(block);
  EXPECT_EQ(*block, api::FarPtr(stack.ss(), 0x1F00));
  EXPECT_EQ(stack.sp(), 0x1F00);
  EXPECT_EQ(stack.lowWaterWord(), 0x1F00);
  // Down to the limit exactly.
  ASSERT_TRUE(reserveStack(machine, 0x1D00));
  EXPECT_EQ(stack.sp(), 0x0200);
  // One byte more fails, leaves the pointer and sets the low-water word to the limit.
  stack.setLowWaterWord(0x0100);
  EXPECT_FALSE(reserveStack(machine, 1));
  EXPECT_EQ(stack.sp(), 0x0200);
  EXPECT_EQ(stack.lowWaterWord(), 0x0200);
  // More than the whole segment below the pointer.
  stack.setSp(0x0300);
  EXPECT_FALSE(reserveStack(machine, 0x0400));
  EXPECT_EQ(stack.sp(), 0x0300);
  // The low-water word only goes down.
  stack.setSp(0x1000);
  stack.setLowWaterWord(0x0400);
  ASSERT_TRUE(reserveStack(machine, 0x10));
  EXPECT_EQ(stack.lowWaterWord(), 0x0400);
  {
    const StackReservation frame(machine, 0x20);
    EXPECT_TRUE(frame.ok());
    EXPECT_EQ(stack.sp(), 0x0FD0);
  }
  EXPECT_EQ(stack.sp(), 0x0FF0);
}

}  // namespace
}  // namespace orvane::driver
