#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/memory_access.h"
#include "platform/api/regs.h"
#include "platform/board/text_console.h"
#include "platform/system/interrupts.h"

namespace orvane::system {

// INT 21h: the DOS functions a display driver calls. Every call is recorded in order.
class Dos {
 public:
  static constexpr uint8_t kVersionMajor = 5;
  static constexpr uint8_t kVersionMinor = 0;
  // Longest $-terminated string function 09h will print; a longer one is cut there.
  static constexpr uint32_t kMaxPrint = 0xFFFF;

  Dos(api::MemoryAccess& memory, InterruptController& interrupts, board::TextConsole& console)
      : memory_(memory), interrupts_(interrupts), console_(console) {}

  void call(api::Regs& regs);
  const std::vector<api::Regs>& calls() const { return calls_; }

  // Only the record of calls: the console is the board's.
  using Snapshot = std::vector<api::Regs>;
  Snapshot snapshot() const { return calls_; }
  void restore(const Snapshot& calls) { calls_ = calls; }

 private:
  api::MemoryAccess& memory_;
  InterruptController& interrupts_;
  board::TextConsole& console_;
  std::vector<api::Regs> calls_;
};

}  // namespace orvane::system
