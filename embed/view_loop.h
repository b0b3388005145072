#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "user/desktop.h"
#include "gdi/session.h"
#include "platform/board/scan_out_tracker.h"

// The seam between a host and the emulated PC: everything a live view does per host frame,
// with no window system in it. `orvane view` drives it from SDL; an emulator drives it from
// its own window and input (docs/embedding.md).
namespace orvane::embed {

// The scan-out tracker belongs to the board (one per board, taking its written-row flags);
// a host that draws through GDI of its own uses it without the loop.
using board::FrameSize;
using board::RowRange;
using board::ScanOutTracker;

// Keys the view gives a meaning of its own, and the keys the desktop takes.
enum class HostKey { Escape, Backspace, Enter, CyclePalette, SwitchToDos };

class ViewLoop {
 public:
  // Starts the desktop on a session whose device is enabled and paints it, over what the
  // screen shows now when `wallpaper` is set (a script drew it); the arrow pointer, as USER
  // sets it, with its hot spot at pointerStart().
  ViewLoop(gdi::Session& session, bool wallpaper);
  struct Point {
    int x, y;
  };
  static Point pointerStart(const gdi::Session& session);

  // Host input, in pixels of the emulated screen. Safe from any thread; kept in order until
  // the next frame. Mouse motion also goes to the pointer at once, as the mouse interrupt
  // (MOVECURSOR, delivered at the driver's next port access, or by the frame's idle pump).
  void mouseMoved(int x, int y);
  void mouseButton(bool down, int x, int y);
  void key(HostKey key);
  void typed(uint8_t ansiCode);

  // One host frame, `hostMs` milliseconds into the run, on the driver's thread (this one):
  // posts the timer tick (CHECKCURSOR, 18.2 a second) when one is due, hands the input kept
  // since the last frame to the desktop (F12 switches to full-screen DOS and back, and the
  // desktop repaints when USER is asked to), runs the idle pump, then returns the rows of the
  // monitor that changed, for render(). A driver fault or protocol violation stops the
  // desktop (stopped(), failure()); frames go on showing the last picture.
  const std::vector<board::RowRange>& frame(double hostMs);
  board::FrameSize frameSize() const { return tracker_.size(); }
  const board::ScanOutTracker& tracker() const { return tracker_; }
  void render(board::RowRange rows, uint32_t* out, size_t pitch) const {
    tracker_.render(rows, out, pitch);
  }

  bool stopped() const { return stopped_; }
  const std::string& failure() const { return failure_; }
  bool quitRequested() const { return desktop_.quitRequested(); }
  bool inDos() const { return inDos_; }

  // The window title: the build, the mode, driver calls per second and the frame time given.
  std::string title(double frameMs) const;

  // Ends the session as Windows ends: back from DOS if it is there, then DISABLE; nothing
  // when a failure stopped the driver.
  void close();

  gdi::Session& session() { return session_; }
  user::Desktop& desktop() { return desktop_; }

 private:
  struct Input {
    enum class Kind { Motion, Down, Up, Key, Typed } kind;
    int x = 0, y = 0;
    HostKey key = HostKey::Escape;
    uint8_t code = 0;
  };

  void deliver(const Input& in);
  void switchDos();
  void stop(const std::string& what);

  gdi::Session& session_;
  user::Desktop desktop_;
  board::ScanOutTracker tracker_;
  std::mutex inputLock_;
  std::vector<Input> input_, delivering_;
  std::vector<board::RowRange> none_;
  Point mouse_;  // where the host's mouse was last
  uint64_t ticksPosted_ = 0;
  int repaintsSeen_ = 0;
  bool inDos_ = false;
  bool stopped_ = false;
  bool closed_ = false;
  std::string failure_;
  // Driver calls per second, measured over the last second of host time.
  double rateStartMs_ = 0;
  uint64_t rateStartCalls_ = 0;
  double callsPerSecond_ = 0;
};

}  // namespace orvane::embed
