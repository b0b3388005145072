#include "platform/system/interrupts.h"

namespace orvane::system {

void InterruptController::restore(bool enabled) {
  enabled_ = enabled;
  if (enabled_) deliverPending();
}

void InterruptController::post(Delivery delivery) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(delivery));
  hasPending_.store(true, std::memory_order_release);
}

void InterruptController::scheduleAtPortAccess(uint64_t k, Delivery delivery) {
  scheduled_.push_back({portAccesses_ + (k == 0 ? 1 : k), std::move(delivery)});
}

void InterruptController::beforePortAccess() {
  ++portAccesses_;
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
  if (!enabled_ || delivering_ || !hasPending_.load(std::memory_order_acquire)) return;
  delivering_ = true;
  for (;;) {
    Delivery next;
    {
      std::lock_guard lock(mutex_);
      if (pending_.empty() || !enabled_) {
        hasPending_.store(!pending_.empty(), std::memory_order_release);
        break;
      }
      next = std::move(pending_.front());
      pending_.pop_front();
      hasPending_.store(!pending_.empty(), std::memory_order_release);
    }
    // The processor clears the flag on entry; the handler's IRET brings it back.
    enabled_ = false;
    try {
      next();
    } catch (...) {
      enabled_ = true;
      delivering_ = false;
      throw;
    }
    enabled_ = true;
  }
  delivering_ = false;
}

size_t InterruptController::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace orvane::system
