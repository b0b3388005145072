#include "platform/system/interrupts.h"

#include <stdexcept>

namespace orvane::system {

void InterruptController::restore(bool enabled) {
  enabled_ = enabled;
  if (enabled_) deliverPending();
}

void InterruptController::post(Delivery delivery) {
  {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(delivery));
    hasPending_.store(true, std::memory_order_release);
  }
  arrived_.notify_all();
}

bool InterruptController::waitForPending(std::chrono::steady_clock::duration timeout) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [this] { return !pending_.empty(); });
}

void InterruptController::scheduleAtPortAccess(uint64_t k, Delivery delivery) {
  scheduled_.push_back({portAccesses_ + (k == 0 ? 1 : k), std::move(delivery)});
}

size_t InterruptController::dropScheduled() {
  const size_t n = scheduled_.size();
  scheduled_.clear();
  return n;
}

void InterruptController::releaseScheduled() {
  std::vector<Scheduled> due = std::move(scheduled_);
  scheduled_.clear();
  for (auto& s : due) post(std::move(s.delivery));
}

void InterruptController::attend() {
  if (!scheduled_.empty()) {
    // Keep the order in which they were scheduled for the same access.
    std::vector<Scheduled> later;
    for (auto& s : scheduled_) {
      if (s.atAccess <= portAccesses_)
        post(std::move(s.delivery));
      else
        later.push_back(std::move(s));
    }
    scheduled_ = std::move(later);
  }
  deliverPending();
}

void InterruptController::deliverPending() {
  // A delivery that turns the flag back on comes here again from inside itself: that is the
  // nesting a processor allows after STI, and it ends when the queue is empty.
  while (enabled_ && hasPending_.load(std::memory_order_acquire)) {
    Delivery next;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty()) {
        hasPending_.store(false, std::memory_order_release);
        break;
      }
      next = std::move(pending_.front());
      pending_.pop_front();
      hasPending_.store(!pending_.empty(), std::memory_order_release);
    }
    ++deliveries_;
    // The processor clears the flag on entry; the handler's IRET brings it back.
    enabled_ = false;
    try {
      next();
    } catch (...) {
      enabled_ = true;
      throw;
    }
    enabled_ = true;
  }
}

size_t InterruptController::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

InterruptController::Snapshot InterruptController::snapshot() const {
  if (pendingCount() != 0 || !scheduled_.empty())
    throw std::logic_error("a snapshot is taken between deliveries, with nothing waiting");
  return {enabled_, vectors_, portAccesses_, deliveries_};
}

void InterruptController::restore(const Snapshot& snapshot) {
  {
    std::lock_guard lock(mutex_);
    pending_.clear();
    hasPending_.store(false, std::memory_order_release);
  }
  scheduled_.clear();
  enabled_ = snapshot.enabled;
  vectors_ = snapshot.vectors;
  portAccesses_ = snapshot.portAccesses;
  deliveries_ = snapshot.deliveries;
}

}  // namespace orvane::system
