#pragma once

#include <cstdint>

namespace orvane::board {

// The engine's eight-entry command queue, modelled adversarially: entries leave only when the
// host reads the status, one per read, so a driver that skips a wait overflows it for certain.
class CommandQueue {
 public:
  static constexpr int kEntries = 8;

  int inUse() const { return inUse_; }
  bool full() const { return inUse_ >= kEntries; }
  void push() {
    if (inUse_ < kEntries) ++inUse_;
  }
  void retireOne() {
    if (inUse_ > 0) --inUse_;
    if (readCountdown_ > 0) --readCountdown_;
  }
  void reset() { inUse_ = readCountdown_ = 0; }

  // Status bits 7-0: bit (8 - n) is clear when at least n entries are free.
  uint16_t freeBits() const {
    const int freeEntries = kEntries - inUse_;
    uint16_t bits = 0;
    for (int n = 1; n <= kEntries; ++n)
      if (freeEntries < n) bits |= static_cast<uint16_t>(1u << (8 - n));
    return bits;
  }

  // A read command delivers once every entry up to and including its own has been executed.
  void beginRead() { readCountdown_ = inUse_; }
  bool readReached() const { return readCountdown_ == 0; }

 private:
  int inUse_ = 0;
  int readCountdown_ = 0;
};

}  // namespace orvane::board
