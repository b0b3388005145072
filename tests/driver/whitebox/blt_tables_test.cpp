// The constant tables of the block transfers and the stack reservation: every engine plan run
// bit by bit over the engine's mixes gives its ROP3, the Rop3Table words and logic, the
// monochrome value of brush colour indices, and reserveStack against the task's limit.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "driver/blt/engine_rop_plan.h"
#include "driver/blt/memory_rows.h"
#include "driver/blt/rop3_table.h"
#include "driver/blt/source_fetch.h"
#include "driver/core/data_segment.h"
#include "driver/core/stack_reserve.h"
#include "driver/module/data_segment_layout.h"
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

// The logic sequences, run by an interpreter of their documented format over the truth tables
// of the operands (P F0h, S CCh, D AAh): every entry gives its index, and through the negate
// bit its complement; no sequence reads a temporary it has not written, or is longer than six
// operations; every sequence lies inside the table after the words and the length table.
int runSequence(uint16_t word, uint8_t temporaries) {
  const uint16_t offset = word & 0x03FF;
  uint8_t r = 0xCC, t = temporaries, u = temporaries;
  if (offset != 0) {
    const int length = rop3::kLengthTable[(word >> 10) & 7];
    EXPECT_LE(length, 6);
    EXPECT_GE(offset, 264);
    EXPECT_LE(offset - 264 + length, static_cast<int>(rop3::kLogicBytes.size()));
    for (int k = 0; k < length; ++k) {
      const uint8_t op = rop3::kLogicBytes[static_cast<size_t>(offset - 264 + k)];
      const uint8_t operands[6] = {r, t, u, 0xF0, 0xCC, 0xAA};
      const uint8_t x = operands[op & 7];
      uint8_t* target = (op >> 3 & 3) == 0 ? &r : ((op >> 3 & 3) == 1 ? &t : &u);
      switch (op >> 5) {
        case 0: *target = x; break;
        case 1: *target = static_cast<uint8_t>(~x); break;
        case 2: *target &= x; break;
        case 3: *target |= x; break;
        case 4: *target ^= x; break;
        default: ADD_FAILURE() << "operation " << int(op);
      }
    }
  }
  return (word & 0x8000) ? static_cast<uint8_t>(~r) : r;
}

TEST(Rop3TableTest, EveryEntryComputesItsIndex) {
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(testing::Message() << "index " << std::hex << i);
    const uint16_t w = rop3::wordFor(static_cast<uint8_t>(i));
    EXPECT_EQ(runSequence(w, 0x00), i);
    EXPECT_EQ(runSequence(w, 0xFF), i) << "a temporary read before it was written";
  }
}

// The compile-time unrolling of each entry computes the same as the table says.
template <size_t... I>
void expectCombinations(std::index_sequence<I...>) {
  const uint8_t got[] = {rop3::combine<static_cast<uint8_t>(I), uint8_t>(0xF0, 0xCC, 0xAA)...};
  for (size_t i = 0; i < sizeof...(I); ++i) EXPECT_EQ(got[i], i) << "index " << i;
}
TEST(Rop3TableTest, TheUnrolledLogicOfEveryIndex) {
  expectCombinations(std::make_index_sequence<256>{});
}

// The row kernels of every width the processor runs against the truth table, byte by byte,
// for every index and every length up to a few steps of the widest loop (each length ends in
// another tail).
TEST(RowKernelTest, EveryWidthGivesEveryIndex) {
  std::mt19937 rng(7);
  std::vector<int> widths;
  for (int w = 16; w <= memory_rows::widestKernelBytes(); w *= 2) widths.push_back(w);
  uint8_t line[16];
  for (uint8_t& b : line) b = static_cast<uint8_t>(rng());
  for (int wide : widths)
    for (int i = 0; i < 256; ++i) {
      SCOPED_TRACE(testing::Message() << wide << " bytes a step, index " << std::hex << i);
      const auto kernel = memory_rows::logicKernel(static_cast<uint8_t>(i), wide);
      for (size_t n : {0, 1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 95, 127, 128,
                       129, 191, 200, 255, 256, 300}) {
        std::vector<uint8_t> src(n + 1), dst(n + 1), before;
        for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
        for (uint8_t& b : dst) b = static_cast<uint8_t>(rng());
        before = dst;
        kernel(dst.data(), src.data(), line, n);
        for (size_t k = 0; k < n; ++k)
          ASSERT_EQ(dst[k],
                    reference::rop3(static_cast<uint8_t>(i), line[k & 15], src[k], before[k], 8))
              << "byte " << k << " of " << n;
        ASSERT_EQ(dst[n], before[n]) << "past the row";
      }
    }
}

// The shifted source bytes of both widths against shifting bit by bit.
TEST(RowKernelTest, ShiftedSourcesOfBothWidths) {
  std::mt19937 rng(8);
  std::vector<bool> widths = {false};
  if (memory_rows::wideKernelsAvailable()) widths.push_back(true);
  std::vector<uint8_t> src(300);
  for (uint8_t& b : src) b = static_cast<uint8_t>(rng());
  for (bool wide : widths)
    for (int p = 1; p < 8; ++p)
      for (size_t m : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 64, 100, 299}) {
        std::vector<uint8_t> out(m + 1, 0x5A);
        ShiftedBytes(p, src.data(), m, out.data(), wide);
        for (size_t k = 0; k < m; ++k) {
          unsigned v = 0;
          for (int i = 0; i < 8; ++i) {
            const size_t bit = 8 * k + static_cast<size_t>(p + i);
            v = v << 1 | ((src[bit / 8] >> (7 - bit % 8)) & 1u);
          }
          ASSERT_EQ(out[k], v) << (wide ? "wide" : "narrow") << ", phase " << p << ", byte " << k
                               << " of " << m;
        }
        ASSERT_EQ(out[m], 0x5A);
      }
}

TEST(MonoOfIndexTest, TheFixedTable) {
  DataSegmentLayout ds{};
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
