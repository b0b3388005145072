/*
 * Tests a simulated PC running 16-bit Windows through its entry points: DOS, multiplex and video
 * interrupts, kernel selector services and far calls by ordinal. A test typically builds its own
 * Machine, fills a register block, raises an interrupt or calls the kernel, then compares the
 * returned registers with the state left in the console, board, segments and call logs. Data
 * passes by selector and offset, so helpers first copy strings into allocated segments. Accesses
 * outside a segment are expected to surface as ProtectionFault exceptions.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/system/machine.h"

namespace orvane::system {
namespace {

using api::FarPtr;
using api::Regs;

// Copies a string into GDI-side memory the way a caller would pass it.
FarPtr putString(Machine& m, const std::string& s) {
  // The segment is exactly as long as the string and no terminating zero is added. Callers needing
  // one must put it inside the string, and reading past the last character leaves the segment.
  const uint16_t sel = m.segments().allocate(static_cast<uint32_t>(s.size()));
  std::memcpy(m.segments().span(FarPtr(sel, 0), static_cast<uint32_t>(s.size())), s.data(),
              s.size());
  return FarPtr(sel, 0);
}

// Passes the pointer in DS:DX, as DOS does for both printing and setting a vector. The register
// block is returned after the interrupt, so results and the carry flag can be read from it.
Regs dosCall(Machine& m, uint16_t ax, FarPtr dsdx = {}) {
  Regs r;
  r.ax = ax;
  r.ds = dsdx.selector();
  r.dx = dsdx.offset();
  m.interrupt(Machine::kDosVector, r);
  return r;
}

TEST(DosTest, PrintStopsAtTheDollarAndKeepsControlCharacters) {
  Machine m;
  dosCall(m, 0x0900, putString(m, "Hello\n\rworld$not this"));
  EXPECT_EQ(m.board().console().written(), "Hello\n\rworld");
  EXPECT_EQ(m.board().console().line(0), "Hello");
  EXPECT_EQ(m.board().console().line(1), "world");
}

TEST(DosTest, PrintOfAStringWithoutDollarFaultsAtTheSegmentEnd) {
  Machine m;
  // With no '$' in the text, the search runs past the last allocated byte.
  EXPECT_THROW(dosCall(m, 0x0900, putString(m, "no terminator")), api::ProtectionFault);
}

TEST(DosTest, VersionVectorsAndUnknownFunctions) {
  Machine m;
  const Regs v = dosCall(m, 0x3000);
  EXPECT_EQ(v.al(), 5);
  EXPECT_EQ(v.ah(), 0);

  // Function 25h stores DS:DX as the vector numbered in AL, and 35h returns it in ES:BX, so the
  // two values must come back in different registers.
  Regs set;
  set.ax = 0x2560;
  set.ds = 0x1234;
  set.dx = 0x5678;
  m.interrupt(Machine::kDosVector, set);
  Regs get;
  get.ax = 0x3560;
  m.interrupt(Machine::kDosVector, get);
  EXPECT_EQ(get.es, 0x1234);
  EXPECT_EQ(get.bx, 0x5678);

  const Regs bad = dosCall(m, 0x7700);
  EXPECT_TRUE(bad.carry);
  // Version, set, get and the rejected 77h make four: a call that fails with carry is logged too.
  ASSERT_EQ(m.dos().calls().size(), 4u);
  EXPECT_EQ(m.dos().calls()[1].ax, 0x2560);
}

// A module hooking INT 2Fh and passing every call on, as a driver does for functions that
// are not its own. Its data segment holds the previous vector and a call count.
uint32_t chainingHook(api::CallContext& ctx) {
  auto& mem = ctx.platform.memory();
  mem.store<uint16_t>(FarPtr(ctx.ds, 4),
                      static_cast<uint16_t>(mem.load<uint16_t>(FarPtr(ctx.ds, 4)) + 1));
  // Passes on the caller's own register block, not a copy, to the vector saved at offset 0.
  ctx.platform.chainInterrupt(mem.load<FarPtr>(FarPtr(ctx.ds, 0)), *ctx.regs);
  return 0;
}
constexpr api::ProcedureDesc kHookProcedures[] = {{0, "Hook", chainingHook, 0}};
constexpr api::ModuleDescription kHookModule = {
    api::kModuleAbiVersion, "HOOK", "", kHookProcedures, 1, nullptr, 0, 8, nullptr, 0, nullptr};

TEST(MultiplexTest, ChainedCallsReachTheDefaultHandlerWithRegistersUnchanged) {
  Machine m;
  const uint16_t module = m.loadModule(kHookModule);
  const Module* hook = m.modules().byHandle(module);
  ASSERT_NE(hook, nullptr);
  // The old vector must be fetched and saved before the hook is installed. Fetched afterwards, it
  // would be the hook's own address, and chaining would call the hook again without end.
  Regs get;
  get.ax = 0x352F;
  m.interrupt(Machine::kDosVector, get);
  m.segments().store(FarPtr(hook->dataSelector, 0), FarPtr(get.es, get.bx));
  const FarPtr handler = m.modules().addressOf(*hook, "Hook");
  dosCall(m, 0x252F, handler);

  // Each register gets a different value, so a lost or swapped one shows up in the comparison.
  Regs r;
  r.ax = 0x1605;
  r.bx = 1;
  r.cx = 2;
  r.dx = 3;
  r.si = 4;
  r.di = 5;
  r.es = 6;
  r.ds = 7;
  m.interrupt(Machine::kMultiplexVector, r);
  ASSERT_EQ(m.multiplexCalls().size(), 1u);
  EXPECT_EQ(m.multiplexCalls()[0], r);
  EXPECT_EQ(m.segments().load<uint16_t>(FarPtr(hook->dataSelector, 4)), 1);
}

TEST(MultiplexTest, InterruptFlagIsOffInsideAndBackAfter) {
  Machine m;
  // Starts true so that a callback that never runs fails the test as well.
  bool inside = true;
  m.interrupts().post([&] { inside = m.interruptsEnabled(); });
  Regs r;
  r.ax = 0x4001;
  m.interrupt(Machine::kMultiplexVector, r);
  EXPECT_TRUE(m.interruptsEnabled());
  m.ports().in8(0x3DA);
  EXPECT_FALSE(inside);
}

// The expected DL is the number of the last row counting from zero, hence 25 rows give 24.
struct RowsCase {
  int rows;
  uint8_t dl;
};

class BiosRowsTest : public ::testing::TestWithParam<RowsCase> {};

TEST_P(BiosRowsTest, CharacterGeneratorInfoReportsTheRowsOfTheMachine) {
  MachineConfig config;
  config.textRows = GetParam().rows;
  Machine m(config);
  Regs r;
  r.ax = 0x1130;
  m.interrupt(Machine::kVideoVector, r);
  EXPECT_EQ(r.dl(), GetParam().dl);
}

INSTANTIATE_TEST_SUITE_P(Rows, BiosRowsTest,
                         ::testing::Values(RowsCase{25, 24}, RowsCase{43, 42}, RowsCase{50, 49}));

Regs bios(Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  m.interrupt(Machine::kVideoVector, r);
  return r;
}

// Function 12h with BL=30h picks the scan lines for the next mode set, so it must precede mode 3.
// That mode starts with 25 rows; loading the 8-line font with 1112h then fits 400 / 8 = 50.
TEST(BiosTest, TextRestoreSequenceGivesFiftyRowsAndIsRecordedInOrder) {
  Machine m;
  bios(m, 0x4F02, 0x0205);
  EXPECT_EQ(m.board().mode(), 0x205);
  bios(m, 0x1202, 0x0030);
  bios(m, 0x1200, 0x0031);
  bios(m, 0x0003);
  EXPECT_EQ(m.bios().textRows(), 25);
  bios(m, 0x1112, 0x0000);
  bios(m, 0x0100, 0, 0x0407);
  EXPECT_EQ(m.board().mode(), 3);
  EXPECT_EQ(m.bios().textRows(), 50);
  EXPECT_EQ(m.board().console().rows(), 50);
  EXPECT_EQ(m.bios().cursorShape(), 0x0407);
  const uint16_t expected[] = {0x4F02, 0x1202, 0x1200, 0x0003, 0x1112, 0x0100};
  ASSERT_EQ(m.bios().calls().size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(m.bios().calls()[i].ax, expected[i]);
  // The character-generator query keeps reporting the rows of the session the machine began in.
  EXPECT_EQ(bios(m, 0x1130).dl(), 24);
}

// 350 / 8 is 43.75, and only whole rows count.
TEST(BiosTest, ThreeHundredFiftyLinesGiveFortyThreeRows) {
  Machine m;
  bios(m, 0x1201, 0x0030);
  bios(m, 0x0003);
  bios(m, 0x1112);
  EXPECT_EQ(m.bios().textRows(), 43);
}

TEST(BiosTest, VesaModeSetReportsWhatTheBoardAccepts) {
  Machine m;
  // AL=4Fh says the VESA function is supported, and AH=0 that it succeeded.
  EXPECT_EQ(bios(m, 0x4F02, 0x0201).ax, 0x004F);
  EXPECT_EQ(m.board().mode(), 0x201);
}

class KernelTest : public ::testing::Test {
 protected:
  Machine m;
  // Bound to m, so it must stay declared after it.
  api::Kernel& k = m.kernel();
};

TEST_F(KernelTest, WinFlagsFollowTheMachine) {
  struct Case {
    Cpu cpu;
    CpuMode mode;
    uint16_t flags;
  };
  // Bit 0 marks protected mode and a higher bit the processor: 2 for the 286, 4 for the 386, 8 for
  // the 486. A protected-mode 486 gives 8 + 1 = 9.
  const Case cases[] = {{Cpu::i286, CpuMode::Real, 0x02},
                        {Cpu::i286, CpuMode::Protected, 0x03},
                        {Cpu::i386, CpuMode::Protected, 0x05},
                        {Cpu::i386, CpuMode::Real, 0x04},
                        {Cpu::i486, CpuMode::Protected, 0x09}};
  for (const Case& c : cases) {
    MachineConfig config;
    config.cpu = c.cpu;
    config.mode = c.mode;
    Machine machine(config);
    EXPECT_EQ(machine.kernel().winFlags(), c.flags);
    EXPECT_EQ(machine.kernel().ahIncr(), 8);
  }
}

TEST_F(KernelTest, SelectorServices) {
  // A selector allocated from 0 covers no memory, so even one byte faults.
  const uint16_t empty = k.AllocSelector(0);
  ASSERT_NE(empty, 0);
  EXPECT_THROW(m.memory().span(FarPtr(empty, 0), 1), api::ProtectionFault);

  const uint16_t stack = m.taskStack().ss();
  // Makes the second selector cover the first one's memory with the opposite type: the data stack
  // becomes visible through a code selector, at the same host address.
  EXPECT_EQ(k.PrestoChangoSelector(stack, empty), empty);
  EXPECT_EQ(m.segments().kind(empty), memory::SegmentKind::Code);
  EXPECT_EQ(m.memory().span(FarPtr(empty, 0x10), 1), m.memory().span(FarPtr(stack, 0x10), 1));
  // Zero means freed; a refusal returns the selector itself, as the repeated call shows.
  EXPECT_EQ(k.FreeSelector(empty), 0);
  EXPECT_EQ(k.FreeSelector(empty), empty);
  // A heap object's selector belongs to the heap.
  const uint16_t h = k.GlobalAlloc(api::kGlobalMoveable, 16);
  EXPECT_EQ(k.FreeSelector(h), h);

  const uint16_t code = m.segments().allocate(32, memory::SegmentKind::Code);
  // The alias shares the code segment's bytes, so a write through it is read back through the
  // original.
  const uint16_t alias = k.AllocCStoDSAlias(code);
  ASSERT_NE(alias, 0);
  EXPECT_EQ(m.segments().kind(alias), memory::SegmentKind::Data);
  *m.memory().span(FarPtr(alias, 3), 1) = 9;
  EXPECT_EQ(*m.memory().span(FarPtr(code, 3), 1), 9);
  EXPECT_EQ(k.AllocCStoDSAlias(0), 0);
}

TEST_F(KernelTest, SelectorServicesLeaveEverySelectorOfAHeapObjectAlone) {
  // 70,000 bytes: two selectors, the second covering the last 4,464 bytes.
  const uint16_t h = k.GlobalAlloc(api::kGlobalMoveable | api::kGlobalZeroInit, 70000);
  ASSERT_NE(h, 0);
  // Consecutive selectors of one object are 8 apart, the step ahIncr() reports.
  const auto tail = static_cast<uint16_t>(h + 8);
  const uint16_t spare = k.AllocSelector(0);
  for (const uint16_t s : {h, tail}) {
    EXPECT_EQ(k.FreeSelector(s), s);
    // A heap selector is refused as the destination, with 0. Retargeting it would cut the object
    // off from its memory, which the write to its last byte, 70000 - 65536 - 1 = 4463, checks.
    EXPECT_EQ(k.PrestoChangoSelector(m.taskStack().ss(), s), 0);
  }
  *m.memory().span(FarPtr(tail, 4463), 1) = 0x5A;
  EXPECT_EQ(*m.memory().span(FarPtr(tail, 4463), 1), 0x5A);
  EXPECT_EQ(k.GlobalFree(h), 0);
  EXPECT_EQ(k.GlobalFree(h), h);
  // Freed with the object, and the driver's own selectors stay its own to free.
  EXPECT_EQ(k.FreeSelector(tail), tail);
  EXPECT_EQ(k.FreeSelector(spare), 0);
}

TEST_F(KernelTest, A000WindowFollowsTheBoardsMemory) {
  const uint16_t w = k.a000Selector();
  ASSERT_NE(w, 0);
  *m.memory().span(FarPtr(w, 0x10), 1) = 0x42;
  EXPECT_EQ(m.board().videoMemory()[0x10 + 0x10000 * m.board().windowBank()], 0x42);
  // Two bytes at FFFFh would cross the 64K end of the window.
  EXPECT_THROW(m.memory().span(FarPtr(w, 0xFFFF), 2), api::ProtectionFault);
}

TEST_F(KernelTest, A000WindowShowsTheBankInCrtc35) {
  const uint16_t w = k.a000Selector();
  auto& ports = m.ports();
  ports.out16(0x3D4, 0x4838);  // open the S3 registers
  ports.out16(0x3D4, 0x0235);  // bank 2
  *m.memory().span(FarPtr(w, 0x20), 1) = 0x99;
  EXPECT_EQ(m.board().windowBank(), 2);
  EXPECT_EQ(m.board().videoMemory()[2 * 0x10000 + 0x20], 0x99);
  // A word write puts the low byte in the index and the high byte in the data register, so this
  // selects bank 0. The same selector and offset must now show different video memory.
  ports.out16(0x3D4, 0x0035);
  EXPECT_EQ(*m.memory().span(FarPtr(w, 0x20), 1), m.board().videoMemory()[0x20]);
  ports.out16(0x3D4, 0x0038);
}

TEST_F(KernelTest, UserAndGdiStandInsAnswerByOrdinal) {
  const uint16_t user = k.GetModuleHandle(putString(m, std::string("user\0", 5)));
  const uint16_t gdi = k.GetModuleHandle(putString(m, std::string("GDI\0", 4)));
  ASSERT_NE(user, 0);
  ASSERT_NE(gdi, 0);
  EXPECT_EQ(k.GetModuleHandle(putString(m, std::string("ROM\0", 4))), 0);
  EXPECT_TRUE(k.GetProcAddress(user, 1).isNull());

  m.callFar(k.GetProcAddress(user, 275), {});
  EXPECT_EQ(m.user().repaintCalls, 1);

  m.gdi().palette = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {250, 0, 0}};
  const FarPtr proc = k.GetProcAddress(gdi, 449);
  // Red 240: nearest entry is 3 (250,0,0).
  EXPECT_EQ(m.callFar(proc, {api::CallArg::dword(0x00F00000), FarPtr{}}), 3u);
  // Halfway between 0 and 2 in blue: the lower index wins.
  const uint16_t table = m.segments().allocate(8);
  // With a table the call returns the entry's translated word, without one the bare index. Blue
  // 127 is 127 from entry 0 and 128 from entry 2, giving 7; blue 240 picks entry 2, giving 9.
  const uint16_t translate[] = {7, 8, 9, 10};
  std::memcpy(m.memory().span(FarPtr(table, 0), 8), translate, 8);
  EXPECT_EQ(m.callFar(proc, {api::CallArg::dword(0x0000007F), FarPtr(table, 0)}), 7u);
  EXPECT_EQ(m.callFar(proc, {api::CallArg::dword(0x000000F0), FarPtr(table, 0)}), 9u);
  ASSERT_EQ(m.gdi().calls.size(), 3u);
  EXPECT_EQ(m.gdi().calls[1].translate, FarPtr(table, 0));
}

TEST_F(KernelTest, FarCallsCheckArgumentBytesAndAddresses) {
  const FarPtr proc =
      k.GetProcAddress(k.GetModuleHandle(putString(m, std::string("GDI\0", 4))), 449);
  // The procedure takes a doubleword and a far pointer, so a single word is rejected. The stack
  // pointer must be unchanged after that exception.
  const uint16_t sp = m.taskStack().sp();
  EXPECT_THROW(m.callFar(proc, {uint16_t{1}}), std::logic_error);
  EXPECT_EQ(m.taskStack().sp(), sp);
  // Only the exact entry address is callable; one byte further on faults, as does a null pointer.
  EXPECT_THROW(m.callFar(FarPtr(proc.selector(), static_cast<uint16_t>(proc.offset() + 1)), {}),
               api::ProtectionFault);
  EXPECT_THROW(m.callFar(FarPtr{}, {}), api::ProtectionFault);
}

// Printing on one machine must leave the other's console and DOS call log empty, which rules out
// global state behind either.
TEST(MachineTest, MachinesShareNothing) {
  Machine a, b;
  dosCall(a, 0x0900, putString(a, "a$"));
  EXPECT_EQ(b.board().console().written(), "");
  EXPECT_EQ(b.dos().calls().size(), 0u);
}

}  // namespace
}  // namespace orvane::system
