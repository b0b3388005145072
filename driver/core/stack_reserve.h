#pragma once

#include <cstdint>
#include <optional>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

// Working records on the caller's stack. The task's limit word (SS:0Ah) is the lowest stack
// pointer it may reach and its low-water word (SS:0Ch) the lowest one seen so far.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Lowers the stack pointer by `bytes` and returns the new space (SS:new SP), below the
// caller's frame. Fails, leaving the pointer where it was, when the new pointer would fall
// below the limit word (or wrap past the bottom of the segment); a failure sets the low-water
// word to the limit, a success lowers it to the new pointer when that is below it.
std::optional<api::FarPtr> reserveStack(api::Platform& platform, uint16_t bytes);

// A reservation for the length of a scope: the stack pointer goes back up when it ends.
class StackReservation {
 public:
  StackReservation(api::Platform& platform, uint16_t bytes)
      : stack_(platform.stack()), savedSp_(stack_.sp()), block_(reserveStack(platform, bytes)) {}
  ~StackReservation() { stack_.setSp(savedSp_); }
  StackReservation(const StackReservation&) = delete;
  StackReservation& operator=(const StackReservation&) = delete;

  bool ok() const { return block_.has_value(); }
  api::FarPtr block() const { return *block_; }

 private:
  api::Stack& stack_;
  uint16_t savedSp_;
  std::optional<api::FarPtr> block_;
};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
