#pragma once

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/desktop.h"
#include "gdi/screenshot.h"
#include "gdi/session.h"
#include "tests/tools/render_test_support.h"
#include "tools/orvane/view/view_command.h"

// Running `orvane view` in-process on SDL's offscreen video driver, with host input pushed as
// SDL events before chosen frames, and the models its pictures are compared with.
namespace orvane::tools::view_test {

using render_test::scratch;

struct Device {
  const char* build;
  int firmware;
  int bpp;
};
inline void PrintTo(const Device& d, std::ostream* os) {
  *os << d.build << " at " << d.bpp << " bits per pixel";
}
inline std::string deviceName(const ::testing::TestParamInfo<Device>& info) {
  return std::string(info.param.build) + "_" + std::to_string(info.param.bpp) + "bpp";
}
// Every build at every depth it runs.
inline const std::vector<Device>& devices() {
  static const std::vector<Device> all = {
      {"drv1024", 256, 8}, {"drv1024", 16, 4}, {"drv1024l", 256, 8}, {"drv1024l", 16, 4},
      {"drv800", 256, 8},  {"drv800", 16, 4},  {"drv640", 256, 8},   {"drv32k", 256, 16}};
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
  request.machine.firmwareColors = d.firmware;
  request.window.frames = frames;
  request.window.scale = scale;
  request.window.snapshot = scratch("view.png");
  ViewRun run;
  std::istringstream in;
  std::ostringstream err;
  run.status = tools::runView(request, in, err, [&](int n, view::ViewLoop& loop) {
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
  system::MachineConfig config;
  config.board.want256Colors = d.firmware == 256;
  return gdi::Session(d.build, config);
}

// The model of a desktop at rest: a fresh session whose desktop is drawn once, whole, with the
// windows where and in the order given.
inline board::Frame desktopModel(const Device& d, std::vector<gdi::Desktop::Window> windows) {
  system::MachineConfig config;
  config.board.want256Colors = d.firmware == 256;
  gdi::Session s(d.build, config);
  gdi::Desktop desktop(s, std::move(windows));
  desktop.paint();
  return s.machine().board().frame();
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
