/*
 * Keeps a descending 16-bit stack in a segment of its own: SP starts at the segment's size and
 * drops two bytes before each word is stored. The pushes neither test the limit word nor update
 * the low-water word; these are plain storage inside the same segment.
 */
#include "platform/memory/task_stack.h"

#include <stdexcept>

namespace orvane::memory {

TaskStack::TaskStack(Memory& memory, uint16_t bytes, uint16_t limit)
    : memory_(memory), ss_(memory.allocate(bytes)), sp_(bytes) {
  if (ss_ == 0) throw std::runtime_error("no selector left for the task stack");
  // A limit below 0x10 would let SP come down onto the words at 0Ah and 0Ch.
  if (limit < 0x10 || limit >= bytes) throw std::invalid_argument("stack limit outside the stack");
  setLimitWord(limit);
  setLowWaterWord(bytes);
}

uint16_t TaskStack::limitWord() const {
  return memory_.load<uint16_t>(api::FarPtr(ss_, kLimitWord));
}

uint16_t TaskStack::lowWaterWord() const {
  return memory_.load<uint16_t>(api::FarPtr(ss_, kLowWaterWord));
}

void TaskStack::setLimitWord(uint16_t limit) {
  memory_.store(api::FarPtr(ss_, kLimitWord), limit);
}

void TaskStack::setLowWaterWord(uint16_t lowWater) {
  memory_.store(api::FarPtr(ss_, kLowWaterWord), lowWater);
}

void TaskStack::push16(uint16_t value) {
  // From SP 0 this wraps to 0xFFFE, past the end of even the largest segment.
  sp_ = static_cast<uint16_t>(sp_ - 2);
  memory_.store(api::FarPtr(ss_, sp_), value);
}

void TaskStack::pushAll(std::span<const uint16_t> words) {
  const auto bytes = static_cast<uint32_t>(2 * words.size());
  if (bytes > sp_) {
    // Off the bottom of the segment: fault where the single pushes would.
    for (const uint16_t w : words) push16(w);
    return;
  }
  sp_ = static_cast<uint16_t>(sp_ - bytes);
  // With SP at 0x100, the words {1, 2} take SP to 0xFC: 2 lands at 0xFC and 1 at 0xFE.
  uint8_t* at = memory_.span(api::FarPtr(ss_, sp_), bytes);
  // The first word pushed lies highest.
  for (size_t i = 0; i < words.size(); ++i) {
    const uint16_t w = words[words.size() - 1 - i];
    at[2 * i] = static_cast<uint8_t>(w);
    at[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  }
}

uint16_t TaskStack::pop16() {
  const uint16_t v = memory_.load<uint16_t>(api::FarPtr(ss_, sp_));
  sp_ = static_cast<uint16_t>(sp_ + 2);
  return v;
}

}  // namespace orvane::memory
