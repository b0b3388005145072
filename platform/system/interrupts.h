#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/api/far_ptr.h"

namespace orvane::system {

// The interrupt flag, the vector table and the interrupts waiting for delivery. Host threads
// may post; delivery happens on the driver's thread, at the next port access or when the flag
// comes back on, as a processor takes interrupts between instructions. A delivery runs with
// the flag cleared; one that turns it back on (STI) can be interrupted in its turn.
class InterruptController {
 public:
  using Delivery = std::function<void()>;

  bool enabled() const { return enabled_; }
  // CLI, returning the flag as PUSHF saw it.
  bool disable() {
    const bool was = enabled_;
    enabled_ = false;
    return was;
  }
  void restore(bool enabled);
  void enable() { restore(true); }

  api::FarPtr vector(uint8_t n) const { return vectors_[n]; }
  void setVector(uint8_t n, api::FarPtr handler) { vectors_[n] = handler; }

  // Thread-safe.
  void post(Delivery delivery);
  // Thread-safe: waits until something is pending or the time is up; true when something is.
  bool waitForPending(std::chrono::steady_clock::duration timeout);

  // Due just before the k-th port access from now (k = 1: the next one). Driver thread only,
  // like everything below.
  void scheduleAtPortAccess(uint64_t k, Delivery delivery);
  // Forgets what is scheduled and not yet due; returns how many there were.
  size_t dropScheduled();
  // Makes everything scheduled due now, in the order it was scheduled.
  void releaseScheduled();
  size_t scheduledCount() const { return scheduled_.size(); }

  // Called by the bus before each port access: it counts the access, and looks further only
  // when something is scheduled or pending.
  void beforePortAccess() {
    ++portAccesses_;
    if (!scheduled_.empty() || hasPending_.load(std::memory_order_acquire)) attend();
  }
  // Counts accesses that a quiet string access makes in one piece.
  void countQuietAccesses(uint64_t n) { portAccesses_ += n; }
  // True when nothing is pending or scheduled, so a string access may go through in one piece.
  bool quiet() const { return !hasPending_.load(std::memory_order_acquire) && scheduled_.empty(); }
  // Delivers what is pending if the flag allows it.
  void deliverPending();

  size_t pendingCount() const;
  uint64_t portAccesses() const { return portAccesses_; }
  uint64_t deliveries() const { return deliveries_; }

  // The flag, the vectors and the counts, taken between deliveries: snapshot() throws
  // std::logic_error while anything is pending or scheduled, and restore() forgets what is.
  struct Snapshot {
    bool enabled = true;
    std::array<api::FarPtr, 256> vectors{};
    uint64_t portAccesses = 0, deliveries = 0;
  };
  Snapshot snapshot() const;
  void restore(const Snapshot& snapshot);

 private:
  struct Scheduled {
    uint64_t atAccess;
    Delivery delivery;
  };

  void attend();

  bool enabled_ = true;
  std::array<api::FarPtr, 256> vectors_{};
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Delivery> pending_;
  std::atomic<bool> hasPending_{false};
  std::vector<Scheduled> scheduled_;
  uint64_t portAccesses_ = 0;
  uint64_t deliveries_ = 0;
};

}  // namespace orvane::system
