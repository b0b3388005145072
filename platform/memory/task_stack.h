#pragma once

#include <cstdint>
#include <span>

#include "platform/api/platform.h"
#include "platform/memory/memory.h"

namespace orvane::memory {

// The caller's stack segment. The words at SS:0Ah (the lowest SP the task may reach) and
// SS:0Ch (the lowest SP seen so far) are what stack checks in called code read and update.
class TaskStack : public api::Stack {
 public:
  static constexpr uint16_t kDefaultBytes = 0x4000;
  static constexpr uint16_t kDefaultLimit = 0x0200;

  TaskStack(Memory& memory, uint16_t bytes = kDefaultBytes, uint16_t limit = kDefaultLimit);

  uint16_t ss() const override { return ss_; }
  uint16_t sp() const override { return sp_; }
  void setSp(uint16_t sp) override { sp_ = sp; }

  uint16_t limitWord() const;
  uint16_t lowWaterWord() const;
  void setLimitWord(uint16_t limit);
  void setLowWaterWord(uint16_t lowWater);

  void push16(uint16_t value);
  // The words in the order they are pushed, with one access to the segment.
  void pushAll(std::span<const uint16_t> words);
  uint16_t pop16();

  // Where the stack lies and how far it is used; its words are the memory's.
  struct Snapshot {
    uint16_t ss = 0, sp = 0;
  };
  Snapshot snapshot() const { return {ss_, sp_}; }
  void restore(const Snapshot& s) {
    ss_ = s.ss;
    sp_ = s.sp;
  }

 private:
  Memory& memory_;
  uint16_t ss_;
  uint16_t sp_;
};

}  // namespace orvane::memory
