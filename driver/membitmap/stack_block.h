#pragma once

#include <cstdint>

#include "platform/api/platform.h"

// Room on the caller's stack for one call's working tables, below the frame the call was
// entered with. It is refused when SP would pass the task's limit word (SS:0Ah); the
// low-water word (SS:0Ch) follows the lowest SP reached, as the task's stack checks expect.
namespace orvane::driver {

class StackBlock {
 public:
  StackBlock(api::Platform& platform, uint16_t bytes)
      : stack_(platform.stack()), mem_(platform.memory()), savedSp_(stack_.sp()) {
    const uint16_t ss = stack_.ss();
    const auto limit = mem_.load<uint16_t>(api::FarPtr(ss, api::Stack::kLimitWord));
    if (bytes > savedSp_ || savedSp_ - bytes < limit) return;
    const auto sp = static_cast<uint16_t>(savedSp_ - bytes);
    const api::FarPtr lowWater(ss, api::Stack::kLowWaterWord);
    if (sp < mem_.load<uint16_t>(lowWater)) mem_.store<uint16_t>(lowWater, sp);
    stack_.setSp(sp);
    at_ = api::FarPtr(ss, sp);
    data_ = bytes ? mem_.span(at_, bytes) : nullptr;
    granted_ = true;
  }
  ~StackBlock() { stack_.setSp(savedSp_); }
  StackBlock(const StackBlock&) = delete;
  StackBlock& operator=(const StackBlock&) = delete;

  bool granted() const { return granted_; }
  api::FarPtr at() const { return at_; }
  uint8_t* data() const { return data_; }

 private:
  api::Stack& stack_;
  api::MemoryAccess& mem_;
  uint16_t savedSp_;
  api::FarPtr at_;
  uint8_t* data_ = nullptr;
  bool granted_ = false;
};

}  // namespace orvane::driver
