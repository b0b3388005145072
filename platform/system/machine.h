#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/platform.h"
#include "platform/board/s3_board.h"
#include "platform/memory/global_heap.h"
#include "platform/memory/memory.h"
#include "platform/memory/task_stack.h"
#include "platform/system/dos.h"
#include "platform/system/interrupts.h"
#include "platform/system/io_bus.h"
#include "platform/system/kernel.h"
#include "platform/system/modules.h"
#include "platform/system/stand_in_modules.h"
#include "platform/system/video_bios.h"

namespace orvane::system {

enum class Cpu { i286, i386, i486 };
enum class CpuMode { Real, Protected };

// __WINFLAGS as KERNEL reports it: the mode bit and one processor bit.
uint16_t winFlagsFor(Cpu cpu, CpuMode mode);

struct MachineConfig {
  board::BoardSettings board;
  Cpu cpu = Cpu::i386;
  CpuMode mode = CpuMode::Protected;
  int textRows = 25;               // rows of the text screen at start: 25, 43 or 50
  bool userExportsRepaint = true;  // USER's ordinal 275; some USERs lack it
  uint16_t stackBytes = memory::TaskStack::kDefaultBytes;
  uint16_t stackLimit = memory::TaskStack::kDefaultLimit;
  // Where loadLibrary finds the driver modules; empty for orvane/ beside the platform library.
  // The environment variable ORVANE_DRIVER_DIR, when set, has the last word.
  std::string driverFolder;
};

// One PC: memory, heap, the task's stack, interrupts, the I/O bus with the board on it, the
// modules and the system services. Nothing is shared between machines.
class Machine : public api::Platform {
 public:
  // Interrupt vectors with handlers of their own.
  static constexpr uint8_t kVideoVector = 0x10;
  static constexpr uint8_t kDosVector = 0x21;
  static constexpr uint8_t kMultiplexVector = 0x2F;

  explicit Machine(const MachineConfig& config = {});
  ~Machine() override;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // api::Platform
  api::MemoryAccess& memory() override { return memory_; }
  api::Ports& ports() override { return bus_; }
  api::Kernel& kernel() override { return kernel_; }
  api::Stack& stack() override { return stack_; }
  void interrupt(uint8_t vector, api::Regs& regs) override;
  void chainInterrupt(api::FarPtr handler, api::Regs& regs) override;
  bool disableInterrupts() override { return interrupts_.disable(); }
  void restoreInterrupts(bool enabled) override { interrupts_.restore(enabled); }
  void enableInterrupts() override { interrupts_.enable(); }
  bool interruptsEnabled() const override { return interrupts_.enabled(); }
  uint32_t callFar(api::FarPtr procedure, std::span<const api::CallArg> args) override;
  using api::Platform::callFar;

  // Loads a module library by build name and runs its LibEntry; returns the module handle,
  // or 0 when LibEntry refused (the module is then gone again).
  uint16_t loadLibrary(const std::string& name);
  // The same for a module description linked into this program.
  uint16_t loadModule(const api::ModuleDescription& description, void* library = nullptr);

  const MachineConfig& config() const { return config_; }
  memory::Memory& segments() { return memory_; }
  memory::GlobalHeap& heap() { return heap_; }
  memory::TaskStack& taskStack() { return stack_; }
  InterruptController& interrupts() { return interrupts_; }
  IoBus& bus() { return bus_; }
  board::S3Board& board() { return board_; }
  ModuleTable& modules() { return modules_; }
  KernelServices& kernelServices() { return kernel_; }
  Dos& dos() { return dos_; }
  VideoBios& bios() { return bios_; }
  UserStandIn& user() { return user_; }
  GdiStandIn& gdi() { return gdi_; }
  // Registers that reached the multiplex interrupt's default handler, in order.
  const std::vector<api::Regs>& multiplexCalls() const { return multiplexCalls_; }
  void recordMultiplexCall(const api::Regs& regs) { multiplexCalls_.push_back(regs); }

  // The whole machine between calls - memory with the heap and the stack, the interrupt
  // controller, the board, the system services and what they recorded - for restore() to put
  // back, as often as wanted. Modules are not copied: they must be loaded as they were when
  // the snapshot was taken. snapshot() throws std::logic_error while an interrupt is pending
  // or scheduled; restore() throws it for a snapshot of another machine or another set of
  // modules, and forgets what is pending or scheduled.
  class Snapshot;
  Snapshot snapshot() const;
  void restore(const Snapshot& snapshot);

 private:
  uint32_t enter(const Procedure& p, uint16_t argTop, uint16_t argBytes, api::Regs* regs);

  MachineConfig config_;
  memory::Memory memory_;
  memory::GlobalHeap heap_;
  memory::TaskStack stack_;
  InterruptController interrupts_;
  IoBus bus_;
  board::S3Board board_;
  ModuleTable modules_;
  KernelServices kernel_;
  Dos dos_;
  VideoBios bios_;
  UserStandIn user_;
  GdiStandIn gdi_;
  std::vector<api::Regs> multiplexCalls_;

 public:
  class Snapshot {
    friend class Machine;
    const Machine* origin_ = nullptr;
    std::vector<uint16_t> modules_;
    memory::Memory::Snapshot memory_;
    memory::GlobalHeap::Snapshot heap_;
    memory::TaskStack::Snapshot stack_;
    InterruptController::Snapshot interrupts_;
    std::optional<board::S3Board::Snapshot> board_;
    KernelServices::Snapshot kernel_;
    Dos::Snapshot dos_;
    VideoBios::Snapshot bios_;
    UserStandIn user_;
    GdiStandIn gdi_;
    std::vector<api::Regs> multiplexCalls_;
  };
};

}  // namespace orvane::system
