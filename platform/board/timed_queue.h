#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace orvane::board {

// The engine's eight-entry command queue as the hardware drains it: each entry finishes at a
// time on the board's clock, one after the other, so what is in use depends only on the clock.
// A cost of 0 (the instant engine) finishes an entry the moment it arrives.
class TimedQueue {
 public:
  static constexpr int kEntries = 8;

  // Entries still in use at `now`.
  int inUse(uint64_t now) {
    if (now >= last_) return count_ = 0;  // idle: the common case
    drain(now);
    return count_;
  }
  bool full(uint64_t now) { return inUse(now) >= kEntries; }
  // The same without forgetting the finished ones, for inspection.
  int inUseAt(uint64_t now) const {
    int n = 0;
    for (int k = 0; k < count_; ++k) n += done_[(head_ + k) & (kEntries - 1)] > now ? 1 : 0;
    return n;
  }
  // When the oldest entry in use finishes (the queue is not empty).
  uint64_t nextCompletion() const { return done_[head_]; }
  // When the last entry finishes: the engine is idle from then on.
  uint64_t lastCompletion() const { return last_; }

  // An entry arriving at `now` that takes `cost` ns once the engine reaches it; the queue
  // has room at `now`.
  uint64_t push(uint64_t now, uint64_t cost) {
    if (now >= last_) {  // the engine is idle: this entry is the only one
      last_ = now + cost;
      head_ = 0;
      count_ = cost > 0 ? 1 : 0;
      done_[0] = last_;
      return last_;
    }
    drain(now);
    last_ += cost;
    done_[(head_ + count_) & (kEntries - 1)] = last_;
    ++count_;
    return last_;
  }

  void reset() {
    head_ = count_ = 0;
    last_ = 0;
  }

  // Every field, for a saved board.
  template <typename Archive>
  void serialize(Archive& a) {
    a.bytes(done_.data(), sizeof done_);
    a.value(head_);
    a.value(count_);
    a.value(last_);
    if (head_ < 0 || head_ >= kEntries || count_ < 0 || count_ > kEntries) a.fail();
  }

 private:
  void drain(uint64_t now) {
    while (count_ > 0 && done_[head_] <= now) {
      head_ = (head_ + 1) & (kEntries - 1);
      --count_;
    }
  }

  std::array<uint64_t, kEntries> done_{};
  int head_ = 0, count_ = 0;
  uint64_t last_ = 0;
};

}  // namespace orvane::board
