#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>

#include "platform/api/far_ptr.h"
#include "platform/api/kernel.h"
#include "platform/api/memory_access.h"
#include "platform/api/ports.h"
#include "platform/api/regs.h"

namespace orvane::api {

// The caller's stack: SS and SP, with the task's limit word at SS:0Ah and its low-water word
// at SS:0Ch.
class Stack {
 public:
  static constexpr uint16_t kLimitWord = 0x0A;
  static constexpr uint16_t kLowWaterWord = 0x0C;

  virtual ~Stack() = default;
  virtual uint16_t ss() const = 0;
  virtual uint16_t sp() const = 0;
  virtual void setSp(uint16_t sp) = 0;
};

// One argument of a far call: a 16-bit word or a 32-bit value (a far pointer or a long),
// pushed high word first.
struct CallArg {
  enum class Width : uint8_t { Word, Dword };
  constexpr CallArg(uint16_t w) : value(w), width(Width::Word) {}                        // NOLINT
  constexpr CallArg(int16_t w) : value(static_cast<uint16_t>(w)), width(Width::Word) {}  // NOLINT
  constexpr CallArg(FarPtr p) : value(p.raw()), width(Width::Dword) {}                   // NOLINT
  static constexpr CallArg dword(uint32_t v) { return CallArg(FarPtr::fromRaw(v)); }

  uint32_t value;
  Width width;
};

// Everything a module's code can reach of the machine it runs on.
class Platform {
 public:
  virtual ~Platform() = default;

  virtual MemoryAccess& memory() = 0;
  virtual Ports& ports() = 0;
  virtual Kernel& kernel() = 0;
  virtual Stack& stack() = 0;

  // INT n through the vector table.
  virtual void interrupt(uint8_t vector, Regs& regs) = 0;
  // Continue an interrupt at another handler, as a far jump to it does.
  virtual void chainInterrupt(FarPtr handler, Regs& regs) = 0;

  // The interrupt flag. disableInterrupts returns the previous state for restoreInterrupts
  // (PUSHF/CLI ... POPF); pending interrupts are delivered when the flag comes back on.
  virtual bool disableInterrupts() = 0;
  virtual void restoreInterrupts(bool enabled) = 0;
  virtual void enableInterrupts() = 0;
  virtual bool interruptsEnabled() const = 0;

  // A far call with the Pascal convention: arguments pushed in declaration order, removed by
  // the callee; the result is DX:AX.
  virtual uint32_t callFar(FarPtr procedure, std::span<const CallArg> args) = 0;
  uint32_t callFar(FarPtr procedure, std::initializer_list<CallArg> args) {
    return callFar(procedure, std::span<const CallArg>(args.begin(), args.size()));
  }
};

// What a procedure receives when it is entered: the machine, its own segments (our stand-in
// for loading DS) and either its stack frame (far calls) or the register image (interrupts).
struct CallContext {
  Platform& platform;
  uint16_t ds;
  uint16_t cs;
  uint16_t argTop = 0;  // SS offset just above the first declared argument
  uint16_t argBytes = 0;
  Regs* regs = nullptr;  // set for interrupt handlers
};

// Reads a far call's arguments in declaration order from the caller's stack. The frame is
// resolved once; an entry reads its arguments from there.
class FrameArgs {
 public:
  explicit FrameArgs(const CallContext& ctx)
      : mem_(ctx.platform.memory()), ss_(ctx.platform.stack().ss()), at_(ctx.argTop) {
    if (ctx.argBytes != 0 && ctx.argBytes <= ctx.argTop) {
      low_ = static_cast<uint16_t>(ctx.argTop - ctx.argBytes);
      frame_ = mem_.span(FarPtr(ss_, low_), ctx.argBytes);
    }
  }

  uint16_t word() {
    at_ = static_cast<uint16_t>(at_ - 2);
    return read<uint16_t>();
  }
  int16_t sword() { return static_cast<int16_t>(word()); }
  uint32_t dword() {
    at_ = static_cast<uint16_t>(at_ - 4);
    return read<uint32_t>();
  }
  int32_t sdword() { return static_cast<int32_t>(dword()); }
  FarPtr farPtr() { return FarPtr::fromRaw(dword()); }

 private:
  template <typename T>
  T read() {
    if (frame_ && at_ >= low_) {
      T v;
      std::memcpy(&v, frame_ + (at_ - low_), sizeof v);
      return v;
    }
    return mem_.load<T>(FarPtr(ss_, at_));
  }

  MemoryAccess& mem_;
  uint16_t ss_;
  uint16_t at_;
  uint16_t low_ = 0;
  const uint8_t* frame_ = nullptr;
};

}  // namespace orvane::api
