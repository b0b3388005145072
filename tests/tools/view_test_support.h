#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "user/desktop.h"
#include "gdi/pointer.h"
#include "gdi/screenshot.h"
#include "gdi/session.h"
#include "tests/driver/pointer_support.h"
#include "tests/tools/render_test_support.h"
#include "tools/orvane/view/view_command.h"

// Running `orvane view` in-process on SDL's offscreen video driver, with host input pushed as
// SDL events before chosen frames, and the models its pictures are compared with.
namespace orvane::tools::view_test {

using render_test::scratch;

// Every build at every depth it runs, the 512 KB board too.
using Device = pointertest::PointerDeviceCase;
using pointertest::deviceName;
inline const std::vector<Device>& devices() {
  static const std::vector<Device> all = ::orvane::devices::everyDevice();
  return all;
}

// SDL events as the host's window system delivers them, in window pixels.
inline SDL_Event motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
inline SDL_Event button(bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x;
  e.button.y = y;
  return e;
}
inline SDL_Event keyDown(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = key;
  return e;
}
inline SDL_Event typed(const std::string& utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  utf8.copy(e.text.text, sizeof e.text.text - 1);
  return e;
}
inline SDL_Event quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

// What a run pushes: events before frame k, and a look at the loop there (before the
// frame's events are handled, so the screen is what frame k - 1 left).
struct Input {
  std::map<int, std::vector<SDL_Event>> events;
  std::function<void(int frame, view::ViewLoop& loop)> look;
};

struct ViewRun {
  int status = -1;
  std::string err;
  board::Frame last;  // the snapshot
  int framesRun = 0;
};

inline ViewRun runView(const Device& d, int frames, const Input& input = {}, int scale = 1) {
  ViewRequest request;
  request.machine.build = d.build;
  request.machine.firmwareColors = d.want256 ? 256 : 16;
  request.machine.memory = d.memory < (1u << 20) ? "512k" : "1m";
  request.window.frames = frames;
  request.window.scale = scale;
  request.window.snapshot = scratch("view.png");
  ViewRun run;
  std::istringstream in;
  std::ostringstream err;
  std::ostringstream said;
  run.status = tools::runView(request, in, said, err, [&](int n, view::ViewLoop& loop) {
    run.framesRun = n + 1;
    if (input.look) input.look(n, loop);
    const auto it = input.events.find(n);
    if (it == input.events.end()) return;
    for (SDL_Event e : it->second) SDL_PushEvent(&e);
  });
  run.err = err.str();
  run.last = gdi::readPng(request.window.snapshot);
  return run;
}

// A session of the device started as the view starts it.
inline gdi::Session session(const Device& d) {
  return gdi::Session(d.build, pointertest::configFor(d));
}

inline board::Frame asFrame(const Device& d, const std::vector<uint8_t>& rgb) {
  board::Frame f;
  f.width = d.width;
  f.height = d.height;
  f.bytes = rgb;
  return f;
}

// What the monitor shows of the session's screen (video memory through the DAC, or 5-5-5),
// as the pointer reference has it, with the arrow's hot spot at `pointer` (none when null).
inline board::Frame monitor(gdi::Session& s, const Device& d,
                            std::optional<view::ViewLoop::Point> pointer) {
  if (!pointer) return asFrame(d, pointertest::expectedFrame(s, d, {}));
  const std::optional<gdi::PointerShape> arrow = gdi::pointerResource(s, gdi::kArrowPointer);
  const reference::PointerMasks masks = pointertest::masksOf(arrow.value());
  return asFrame(d, pointertest::expectedFrame(s, d, {&masks, pointer->x, pointer->y}));
}

// The model of a desktop at rest: a fresh session whose desktop is drawn once, whole, with the
// windows where and in the order given, and the arrow where the mouse is.
inline board::Frame desktopModel(const Device& d, std::vector<user::Desktop::Window> windows,
                                 view::ViewLoop::Point pointer) {
  gdi::Session s = session(d);
  user::Desktop desktop(s, std::move(windows));
  desktop.paint();
  return monitor(s, d, pointer);
}

// The first pixel where two frames differ, for messages; "" when they are equal.
inline std::string firstDifference(const board::Frame& a, const board::Frame& b) {
  if (a.width != b.width || a.height != b.height)
    return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " +
           std::to_string(b.width) + "x" + std::to_string(b.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (!(a.at(x, y) == b.at(x, y)))
        return "pixel " + std::to_string(x) + ", " + std::to_string(y);
  return "";
}

}  // namespace orvane::tools::view_test
