/*
 * Claims working space on the caller's stack, checking the task's limit word and keeping its
 * low-water word current.
 */
#include "driver/core/stack_reserve.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

std::optional<api::FarPtr> reserveStack(api::Platform& platform, uint16_t bytes) {
  api::Stack& stack = platform.stack();
  api::MemoryAccess& mem = platform.memory();
  const uint16_t ss = stack.ss();
  const api::FarPtr limitWord(ss, api::Stack::kLimitWord);
  const api::FarPtr lowWaterWord(ss, api::Stack::kLowWaterWord);
  const uint16_t limit = mem.load<uint16_t>(limitWord);
  const uint16_t sp = stack.sp();
  // The first test catches 16-bit wrap-around: with sp 0x0100 and bytes 0x0200 the difference
  // would become 0xFF00 and pass the limit test.
  if (bytes > sp || static_cast<uint16_t>(sp - bytes) < limit) {
    mem.store(lowWaterWord, limit);
    return std::nullopt;
  }
  const auto newSp = static_cast<uint16_t>(sp - bytes);
  if (newSp < mem.load<uint16_t>(lowWaterWord)) mem.store(lowWaterWord, newSp);
  stack.setSp(newSp);
  return api::FarPtr(ss, newSp);
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
