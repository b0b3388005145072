/*
 * Carries a host's input and clock into an emulated Windows desktop and hands back the screen rows
 * that changed. The input methods append to a queue under a lock, and frame() swaps that queue out
 * and delivers it in order on the driver's thread, followed by any repaint, the timer tick and the
 * idle pump. An exception from that work ends in stop(), after which frames leave the desktop
 * alone but still report rows. Switching to DOS and back happens inside delivery, so it falls
 * between driver calls.
 */
#include "embed/view_loop.h"

#include <cstdio>
#include <exception>

#include "gdi/pointer.h"

namespace orvane::embed {

namespace {

// The PC's timer: 1193182 Hz divided by 65536.
constexpr double kTicksPerMs = 1193182.0 / 65536.0 / 1000.0;

}  // namespace

ViewLoop::Point ViewLoop::pointerStart(const gdi::Session& session) {
  return {session.gdiInfo().dpHorzRes / 2, session.gdiInfo().dpVertRes / 2};
}

ViewLoop::ViewLoop(gdi::Session& session, bool wallpaper)
    : session_(session),
      desktop_(session),
      tracker_(session.machine().board()),
      mouse_(pointerStart(session)) {
  // Must come before paint(), which draws over the picture being taken.
  if (wallpaper) desktop_.takeWallpaper();
  desktop_.paint();
  if (const auto arrow = gdi::pointerResource(session_, gdi::kArrowPointer)) {
    gdi::setCursor(session_, &*arrow);
    gdi::moveCursor(session_, static_cast<int16_t>(mouse_.x), static_cast<int16_t>(mouse_.y));
  }
  // Start-up's own repaint requests and driver calls are taken as the baseline, so the first frame
  // neither repaints for them nor counts them in the rate.
  repaintsSeen_ = session_.machine().user().repaintCalls;
  rateStartCalls_ = session_.callCount();
}

void ViewLoop::mouseMoved(int x, int y) {
  session_.postMouseMove(static_cast<int16_t>(x), static_cast<int16_t>(y));
  // The lock covers the queue alone. mouse_ is left to deliver(), which runs on the frame's
  // thread.
  std::lock_guard lock(inputLock_);
  // Only the latest of several motions in a row matters to the desktop.
  if (!input_.empty() && input_.back().kind == Input::Kind::Motion) {
    // Motions to (10,10) and (12,11) become one entry at (12,11). A button or key between them
    // keeps them apart, so a click still follows the motion that led to it.
    input_.back().x = x;
    input_.back().y = y;
    return;
  }
  input_.push_back({Input::Kind::Motion, x, y});
}

void ViewLoop::mouseButton(bool down, int x, int y) {
  std::lock_guard lock(inputLock_);
  input_.push_back({down ? Input::Kind::Down : Input::Kind::Up, x, y});
}

void ViewLoop::key(HostKey key) {
  std::lock_guard lock(inputLock_);
  input_.push_back({Input::Kind::Key, 0, 0, key});
}

void ViewLoop::typed(uint8_t ansiCode) {
  std::lock_guard lock(inputLock_);
  input_.push_back({Input::Kind::Typed, 0, 0, HostKey::Escape, ansiCode});
}

// Only between driver calls, as Windows's switcher runs.
void ViewLoop::switchDos() {
  if (!inDos_) {
    desktop_.releaseMouse();
    session_.switchOut();
    inDos_ = true;
    return;
  }
  session_.switchIn();
  inDos_ = false;
  // The mouse may have moved while DOS had it: the pointer goes where it is now.
  session_.postMouseMove(static_cast<int16_t>(mouse_.x), static_cast<int16_t>(mouse_.y));
}

void ViewLoop::deliver(const Input& in) {
  using Kind = Input::Kind;
  // Key and typed entries carry 0,0, which must not move the pointer. The position is kept even in
  // DOS, because switchDos() posts it on the way back.
  if (in.kind != Kind::Key && in.kind != Kind::Typed) mouse_ = {in.x, in.y};
  // Tested before the inDos_ return below, or the key could never leave DOS.
  if (in.kind == Kind::Key && in.key == HostKey::SwitchToDos) {
    switchDos();
    return;
  }
  // While DOS has the screen, Windows gets no input.
  if (inDos_) return;
  switch (in.kind) {
    case Kind::Motion: desktop_.mouseMove(in.x, in.y); break;
    case Kind::Down: desktop_.mouseDown(in.x, in.y); break;
    case Kind::Up: desktop_.mouseUp(in.x, in.y); break;
    case Kind::Typed: desktop_.character(in.code); break;
    case Kind::Key:
      switch (in.key) {
        case HostKey::Escape: desktop_.key(user::Desktop::Key::Escape); break;
        case HostKey::Backspace: desktop_.key(user::Desktop::Key::Backspace); break;
        case HostKey::Enter: desktop_.key(user::Desktop::Key::Enter); break;
        case HostKey::CyclePalette: desktop_.cyclePalette(); break;
        case HostKey::SwitchToDos: break;
      }
      break;
  }
}

void ViewLoop::stop(const std::string& what) {
  stopped_ = true;
  failure_ = what;
  if (session_.lastCall() != 0)
    failure_ += " (last call: " + session_.entryName(session_.lastCall()) + ")";
}

const std::vector<board::RowRange>& ViewLoop::frame(double hostMs) {
  if (!stopped_ && !closed_) {
    {
      std::lock_guard lock(inputLock_);
      // Swapping keeps the lock short: input arriving during delivery waits for the next frame.
      delivering_.swap(input_);
      input_.clear();
    }
    try {
      for (const Input& in : delivering_) deliver(in);
      // USER asked for the screen to be redrawn (the driver's switch back from DOS).
      const int repaints = session_.machine().user().repaintCalls;
      if (repaints != repaintsSeen_) {
        repaintsSeen_ = repaints;
        desktop_.paint();
      }
      // At about 0.0182 ticks a millisecond, 55 ms gives 1 and 1000 ms gives 18. A late frame that
      // jumps from 1 to 4 posts a single tick; the skipped ones are dropped.
      const auto due = static_cast<uint64_t>(hostMs * kTicksPerMs);
      if (due > ticksPosted_) {
        ticksPosted_ = due;
        session_.postTimerTick();
      }
      session_.pump();
    } catch (const std::exception& e) {
      stop(e.what());
    }
    // Outside the try, so a batch cut short by an exception is discarded too.
    delivering_.clear();
  }
  const uint64_t calls = session_.callCount();
  if (hostMs - rateStartMs_ >= 1000.0) {
    // Divides by the time really elapsed: 1500 calls over 1250 ms give 1200 a second.
    callsPerSecond_ =
        static_cast<double>(calls - rateStartCalls_) * 1000.0 / (hostMs - rateStartMs_);
    rateStartMs_ = hostMs;
    rateStartCalls_ = calls;
  }
  return closed_ ? none_ : tracker_.update();
}

std::string ViewLoop::title(double frameMs) const {
  const driver::GDIINFO& info = session_.gdiInfo();
  char text[256];
  if (stopped_) {
    std::snprintf(text, sizeof text, "orvane view: %s stopped: %s", session_.build().c_str(),
                  failure_.c_str());
    return text;
  }
  const char* screen = inDos_ ? "full-screen DOS (F12 goes back)" : "";
  char mode[64];
  std::snprintf(mode, sizeof mode, "%dx%d, %d bits per pixel", info.dpHorzRes, info.dpVertRes,
                info.dpBitsPixel * info.dpPlanes);
  std::snprintf(text, sizeof text, "orvane view: %s %s, %.0f calls/s, %.1f ms a frame",
                session_.build().c_str(), inDos_ ? screen : mode, callsPerSecond_, frameMs);
  return text;
}

void ViewLoop::close() {
  if (closed_) return;
  // Set before the driver is called, so a failing shutdown is not tried again.
  closed_ = true;
  if (stopped_) return;
  try {
    if (inDos_) switchDos();
    session_.disable();
  } catch (const std::exception& e) {
    stop(e.what());
  }
}

}  // namespace orvane::embed
