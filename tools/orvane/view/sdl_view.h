#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "embed/view_loop.h"

namespace orvane::tools::view {

// The front end is a client of the embedding loop, as any host is.
using embed::HostKey;
using embed::ViewLoop;

struct SdlViewSettings {
  int scale = 0;         // window pixels per screen pixel: 1, 2, or 0 for what the display fits
  int frames = 0;        // host frames to run; 0 until the window is closed
  std::string snapshot;  // the PNG of the last frame; runs without a visible window
};

// SDL's side of `orvane view`: the window, the host's mouse and keyboard, timing. It calls the
// driver only through the ViewLoop, on its own thread.
class SdlView {
 public:
  // Starts SDL's video. Without a display, a run with a snapshot goes on SDL's offscreen
  // driver; any other gives nothing back and says why in `error`.
  static std::unique_ptr<SdlView> open(const SdlViewSettings& settings, std::string& error);
  ~SdlView();
  SdlView(const SdlView&) = delete;
  SdlView& operator=(const SdlView&) = delete;

  // Called before each frame with its number, from 0; tests push SDL events from it.
  using FrameHook = std::function<void(int frame, ViewLoop& loop)>;

  // Runs frames until the window closes, Ctrl+C, the desktop's Exit, or `frames`; then writes
  // the snapshot and closes the loop. Returns the exit status: 0, or 1 when a failure stopped
  // the desktop or the snapshot could not be written. Failures go to `err`.
  int run(ViewLoop& loop, std::ostream& err, const FrameHook& hook = {});

  const char* videoDriver() const;

 private:
  explicit SdlView(const SdlViewSettings& settings) : settings_(settings) {}
  struct Window;

  SdlViewSettings settings_;
};

}  // namespace orvane::tools::view
