#include "gdi/timer_tick.h"

namespace orvane::gdi {

TimerTick::TimerTick(Session& session, std::chrono::nanoseconds period)
    : session_(session), period_(period), thread_([this] { run(); }) {}

TimerTick::~TimerTick() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void TimerTick::run() {
  // Ticks keep to the timer's own schedule however late one is delivered.
  auto next = std::chrono::steady_clock::now() + period_;
  std::unique_lock lock(mutex_);
  while (!wake_.wait_until(lock, next, [this] { return stop_; })) {
    // Counted first, so that no delivered tick is ever missing from the count.
    ticks_.fetch_add(1);
    session_.postTimerTick();
    next += period_;
  }
}

}  // namespace orvane::gdi
