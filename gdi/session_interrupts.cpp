// The session as the mouse and the system timer: their interrupts, and the idle pump.
#include <mutex>

#include "gdi/session.h"

namespace orvane::gdi {

// What host threads share with the driver's thread: the motion and the tick waiting for
// delivery, so that a new one joins the one already posted. Deliveries hold it by shared
// pointer, so they stay valid whatever happens to the session object.
struct Session::InterruptSources {
  InterruptSources(system::Machine& m, std::shared_ptr<std::vector<CallObserver*>> o)
      : machine(m), observers(std::move(o)) {}

  void deliverMove() {
    int16_t x, y;
    {
      std::lock_guard lock(mutex);
      x = moveX;
      y = moveY;
      movePosted = false;
    }
    move(x, y);
  }
  void deliverTick() {
    {
      std::lock_guard lock(mutex);
      tickPosted = false;
    }
    tick();
  }
  void move(int16_t x, int16_t y) {
    const api::CallArg args[] = {x, y};
    callObserved(machine, *observers, ordinal::kMoveCursor, moveCursor, args, true);
  }
  void tick() { callObserved(machine, *observers, ordinal::kCheckCursor, checkCursor, {}, true); }

  system::Machine& machine;
  std::shared_ptr<std::vector<CallObserver*>> observers;
  api::FarPtr moveCursor, checkCursor;
  std::mutex mutex;
  bool movePosted = false;
  int16_t moveX = 0, moveY = 0;
  bool tickPosted = false;
};

void Session::forgetPostedInterrupts() {
  if (!sources_) return;
  std::lock_guard lock(sources_->mutex);
  sources_->movePosted = false;
  sources_->tickPosted = false;
}

void Session::makeInterruptSources() {
  sources_ = std::make_shared<InterruptSources>(*machine_, observers_);
  // The mouse driver and the timer hold the entries' addresses; looking them up here leaves
  // KERNEL's record of GetProcAddress calls to the driver's own binding.
  const system::ModuleTable& modules = machine_->modules();
  const system::Module* display = modules.byHandle(module_);
  sources_->moveCursor = modules.address(*display, ordinal::kMoveCursor);
  sources_->checkCursor = modules.address(*display, ordinal::kCheckCursor);
}

void Session::postMouseMove(int16_t x, int16_t y) {
  bool post;
  {
    std::lock_guard lock(sources_->mutex);
    sources_->moveX = x;
    sources_->moveY = y;
    post = !sources_->movePosted;
    sources_->movePosted = true;
  }
  if (post) machine_->interrupts().post([sources = sources_] { sources->deliverMove(); });
}

void Session::postTimerTick() {
  bool post;
  {
    std::lock_guard lock(sources_->mutex);
    post = !sources_->tickPosted;
    sources_->tickPosted = true;
  }
  if (post) machine_->interrupts().post([sources = sources_] { sources->deliverTick(); });
}

void Session::scheduleMouseMove(uint64_t k, int16_t x, int16_t y) {
  machine_->interrupts().scheduleAtPortAccess(k,
                                              [sources = sources_, x, y] { sources->move(x, y); });
}

void Session::scheduleTimerTick(uint64_t k) {
  machine_->interrupts().scheduleAtPortAccess(k, [sources = sources_] { sources->tick(); });
}

void Session::deliverScheduled() {
  machine_->interrupts().releaseScheduled();
  machine_->interrupts().deliverPending();
}

void Session::dropScheduled() {
  machine_->interrupts().dropScheduled();
}

uint64_t Session::pump(std::chrono::steady_clock::duration timeout) {
  system::InterruptController& ic = machine_->interrupts();
  const uint64_t before = ic.deliveries();
  if (timeout > std::chrono::steady_clock::duration::zero() && ic.pendingCount() == 0)
    ic.waitForPending(timeout);
  ic.deliverPending();
  return ic.deliveries() - before;
}

board::Frame Session::frame() const {
  return machine_->board().frame();
}

}  // namespace orvane::gdi
