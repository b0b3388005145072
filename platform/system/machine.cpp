/*
 * Assembles the emulated machine from its parts and runs module code on it. Far calls and
 * interrupts both look their target up in the module table, lay a frame on the emulated stack and
 * pass through one dispatcher, which calls the procedure's host function with a call context. A
 * guard puts SP back afterwards. Snapshots collect the state of the parts and go back only into
 * the same machine with the same modules loaded.
 */
#include "platform/system/machine.h"

#include <stdexcept>

namespace orvane::system {

// One CPU bit, plus the protected mode bit when that mode is chosen: a protected mode i386 gives
// kWinFlagProtectedMode | kWinFlagCpu386.
uint16_t winFlagsFor(Cpu cpu, CpuMode mode) {
  uint16_t flags = mode == CpuMode::Protected ? api::kWinFlagProtectedMode : 0;
  switch (cpu) {
    case Cpu::i286: flags |= api::kWinFlagCpu286; break;
    case Cpu::i386: flags |= api::kWinFlagCpu386; break;
    case Cpu::i486: flags |= api::kWinFlagCpu486; break;
  }
  return flags;
}

Machine::Machine(const MachineConfig& config)
    : config_(config),
      heap_(memory_),
      stack_(memory_, config.stackBytes, config.stackLimit),
      bus_(interrupts_),
      board_(config.board),
      modules_(memory_, heap_),
      kernel_(memory_, heap_, modules_, winFlagsFor(config.cpu, config.mode)),
      dos_(memory_, interrupts_, board_.console()),
      bios_(board_, config.textRows) {
  bus_.attach(board_);
  // The supplier captures this, so the machine must stay at the address where it was built.
  kernel_.setA000Selector(
      memory_.mapWindow([this] { return board_.windowMemory(); }, memory::Memory::kSegmentBytes));

  // The ROM module goes in first because the vectors below need the addresses of its procedures.
  const Module& rom = modules_.add(romModuleDescription(), nullptr, /*hidden=*/true);
  interrupts_.setVector(kVideoVector, modules_.addressOf(rom, "VideoBios"));
  interrupts_.setVector(kDosVector, modules_.addressOf(rom, "Dos"));
  interrupts_.setVector(kMultiplexVector, modules_.addressOf(rom, "MultiplexDefault"));
  modules_.add(userModuleDescription(config.userExportsRepaint), nullptr);
  modules_.add(gdiModuleDescription(), nullptr);
}

Machine::~Machine() = default;

Machine::Snapshot Machine::snapshot() const {
  Snapshot s;
  s.origin_ = this;
  // Taken first because it throws while an interrupt is waiting, before the larger copies are
  // made.
  s.interrupts_ = interrupts_.snapshot();
  s.modules_ = modules_.handles();
  s.memory_ = memory_.snapshot();
  s.heap_ = heap_.snapshot();
  s.stack_ = stack_.snapshot();
  s.board_.emplace(board_.snapshot());
  s.kernel_ = kernel_.snapshot();
  s.dos_ = dos_.snapshot();
  s.bios_ = bios_.snapshot();
  s.user_ = user_;
  s.gdi_ = gdi_;
  s.multiplexCalls_ = multiplexCalls_;
  return s;
}

void Machine::restore(const Snapshot& s) {
  // Windows onto video memory and module addresses belong to the machine they were made on.
  if (s.origin_ != this) throw std::logic_error("a snapshot goes back into its own machine");
  // Both checks come before the first part is restored, so a refused snapshot leaves the machine
  // unchanged.
  if (s.modules_ != modules_.handles())
    throw std::logic_error("modules were loaded or freed since the snapshot");
  interrupts_.restore(s.interrupts_);
  memory_.restore(s.memory_);
  heap_.restore(s.heap_);
  stack_.restore(s.stack_);
  board_.restore(*s.board_);
  kernel_.restore(s.kernel_);
  dos_.restore(s.dos_);
  bios_.restore(s.bios_);
  user_ = s.user_;
  gdi_ = s.gdi_;
  multiplexCalls_ = s.multiplexCalls_;
}

// argTop is the SP from before the arguments were pushed; regs is null except for interrupts.
uint32_t Machine::enter(const Procedure& p, uint16_t argTop, uint16_t argBytes, api::Regs* regs) {
  api::CallContext ctx{*this, p.module->dataSelector, p.module->codeSelector, argTop, argBytes,
                       regs};
  return p.desc->fn(ctx);
}

namespace {

// Puts SP back however the callee left it, also when it faults: the caller's frame is intact.
class StackRestore {
 public:
  StackRestore(memory::TaskStack& stack) : stack_(stack), sp_(stack.sp()) {}
  ~StackRestore() { stack_.setSp(sp_); }

 private:
  memory::TaskStack& stack_;
  uint16_t sp_;
};

const Procedure& procedureAt(const ModuleTable& modules, api::FarPtr address) {
  const Procedure* p = modules.procedure(address);
  if (!p)
    throw api::ProtectionFault(address.selector(), address.offset(), 0, "no code at this address");
  return *p;
}

}  // namespace

uint32_t Machine::callFar(api::FarPtr procedure, std::span<const api::CallArg> args) {
  const Procedure& p = procedureAt(modules_, procedure);
  StackRestore restore(stack_);
  // With SP at 0x1000 and 6 argument bytes, argTop is 0x1000 and the arguments fill 0x0FFA up to
  // it.
  const uint16_t argTop = stack_.sp();
  // The arguments, then the far return address, in the order they are pushed.
  uint16_t words[128 + 2];
  size_t n = 0;
  for (const api::CallArg& a : args) {
    // Leaves room for a doubleword argument and the two words of the return address.
    if (n + 4 > std::size(words)) throw std::logic_error("far call with over 256 argument bytes");
    // High word first, so the low word ends at the lower address: 0x12345678 is pushed as 0x1234,
    // then 0x5678.
    if (a.width == api::CallArg::Width::Dword) words[n++] = static_cast<uint16_t>(a.value >> 16);
    words[n++] = static_cast<uint16_t>(a.value);
  }
  const auto argBytes = static_cast<uint16_t>(2 * n);
  if (argBytes != p.desc->argBytes)
    throw std::logic_error(std::string("far call to ") + p.desc->name + " with " +
                           std::to_string(argBytes) + " argument bytes; it removes " +
                           std::to_string(p.desc->argBytes));
  // The host function returns to its C++ caller, so this return address only keeps the frame's
  // layout.
  words[n++] = 0;
  words[n++] = 0;
  stack_.pushAll(std::span<const uint16_t>(words, n));
  return enter(p, argTop, argBytes, nullptr);
}

void Machine::interrupt(uint8_t vector, api::Regs& regs) {
  const api::FarPtr handler = interrupts_.vector(vector);
  if (handler.isNull())
    throw api::ProtectionFault(0, vector, 0, "interrupt through an empty vector");
  const Procedure& p = procedureAt(modules_, handler);
  StackRestore restore(stack_);
  // FLAGS, CS and IP, as INT pushes them; the flag comes back with IRET.
  stack_.push16(interrupts_.enabled() ? 0x0202 : 0x0002);
  stack_.push16(0);
  stack_.push16(0);
  const bool wasEnabled = interrupts_.disable();
  try {
    enter(p, stack_.sp(), 0, &regs);
  } catch (...) {
    // Turning the flag back on may deliver waiting interrupts at once; SP is still below this
    // frame then, as the guard runs later.
    interrupts_.restore(wasEnabled);
    throw;
  }
  interrupts_.restore(wasEnabled);
}

// Pushes no frame and leaves the flag alone: the handler runs on the current stack and changes the
// same registers the first handler was given.
void Machine::chainInterrupt(api::FarPtr handler, api::Regs& regs) {
  enter(procedureAt(modules_, handler), stack_.sp(), 0, &regs);
}

uint16_t Machine::loadModule(const api::ModuleDescription& description, void* library) {
  Module* m;
  try {
    m = &modules_.add(description, library);
  } catch (...) {
    // The add failed, so the library is closed here before the error goes on.
    if (library) closeModuleLibrary(library);
    throw;
  }
  const uint16_t handle = m->handle;
  if (description.libEntry) {
    StackRestore restore(stack_);
    stack_.push16(0);
    stack_.push16(0);
    api::CallContext ctx{*this, m->dataSelector, m->codeSelector, stack_.sp(), 0, nullptr};
    // An entry point that returns 0 refuses the load: the module is removed again and the caller
    // gets 0 instead of a handle.
    if (description.libEntry(ctx) == 0) {
      modules_.remove(handle);
      return 0;
    }
  }
  return handle;
}

// Returns what loadModule returns, so 0 means that the library's entry point refused.
uint16_t Machine::loadLibrary(const std::string& name) {
  const LoadedLibrary lib = openModuleLibrary(name, config_.driverFolder);
  return loadModule(*lib.description, lib.handle);
}

}  // namespace orvane::system
