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

  template <typename Archive>
  void serialize(Archive& a) {
    a.value(inUse_);
    a.value(readCountdown_);
    if (inUse_ < 0 || inUse_ > kEntries || readCountdown_ < 0 || readCountdown_ > kEntries)
      a.fail();
  }

  // Status bits 7-0: bit (8 - n) is clear when at least n entries are free.
  uint16_t freeBits() const { return freeBitsFor(inUse_); }
  static uint16_t freeBitsFor(int inUse) {
    // The entries in use set the bits from bit 0 up: bit 0 for one, bits 0-1 for two, ...
    return static_cast<uint16_t>((1u << inUse) - 1u);
  }

  // A read command delivers once every entry up to and including its own has been executed.
  void beginRead() { readCountdown_ = inUse_; }
  bool readReached() const { return readCountdown_ == 0; }

 private:
  int inUse_ = 0;
  int readCountdown_ = 0;
};

}  // namespace orvane::board
