#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "gdi/session.h"

namespace orvane::gdi {

// The system timer of a live session: a host thread that posts a timer tick (CHECKCURSOR) to
// the session at the PC timer's 18.2 Hz. Nothing is posted between ticks, so the machine's
// interrupt controller stays quiet and the driver's string transfers go in one piece.
class TimerTick {
 public:
  // 65536 counts of the 1.193182 MHz timer.
  static constexpr std::chrono::nanoseconds kPeriod{54'925'416};

  explicit TimerTick(Session& session, std::chrono::nanoseconds period = kPeriod);
  ~TimerTick();
  TimerTick(const TimerTick&) = delete;
  TimerTick& operator=(const TimerTick&) = delete;

  // Ticks posted so far.
  uint64_t ticks() const { return ticks_.load(); }

 private:
  void run();

  Session& session_;
  std::chrono::nanoseconds period_;
  std::atomic<uint64_t> ticks_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace orvane::gdi
