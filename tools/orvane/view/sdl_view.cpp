/*
 * Opens an SDL window, feeds the host's mouse and keyboard to a ViewLoop and shows the emulated
 * screen that comes back. open() settles on a video driver and starts SDL; run() then repeats one
 * cycle: hook, pending events, loop.frame(), upload of the changed rows, draw, present, and a wait
 * where vsync does not set the pace. Mouse positions go through the same rectangle the picture is
 * drawn in, so pointer and picture agree. A snapshot run has a hidden window and a computed clock,
 * and takes its picture from the board, not from the window.
 */
#include "tools/orvane/view/sdl_view.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "tools/orvane/frame_file.h"
#include "tools/orvane/view/frame_texture.h"

namespace orvane::tools::view {

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;  // the host frame when the display sets none
constexpr uint64_t kTitleEveryMs = 500;

bool windowless(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The screen, scaled as large as the window holds it in whole pixels where it can, centred.
SDL_Rect fit(int windowW, int windowH, board::FrameSize frame) {
  if (frame.width <= 0 || frame.height <= 0) return {0, 0, windowW, windowH};
  double scale = std::min(static_cast<double>(windowW) / frame.width,
                          static_cast<double>(windowH) / frame.height);
  // Rounding down keeps screen pixels equal in size: 640 x 480 in a 1500 x 1000 window gives 2.08,
  // so 2, and 1280 x 960 at (110, 20). Below 1 the fraction stays, or the picture would shrink to
  // nothing.
  if (scale >= 1.0) scale = std::floor(scale);
  const int w = static_cast<int>(frame.width * scale), h = static_cast<int>(frame.height * scale);
  return {(windowW - w) / 2, (windowH - h) / 2, w, h};
}

// The next code point of UTF-8 text, or -1 for a byte sequence it does not take.
int nextCodePoint(const char*& p) {
  const auto c = static_cast<unsigned char>(*p++);
  if (c < 0x80) return c;
  // Two-byte form: C3h A9h gives 3 << 6 | 29h = E9h. For anything longer the loop below skips the
  // continuation bytes, so the next call starts on a lead byte; the terminating zero is not a
  // continuation byte and stops it.
  if ((c & 0xE0) == 0xC0 && (static_cast<unsigned char>(*p) & 0xC0) == 0x80)
    return ((c & 0x1F) << 6) | (static_cast<unsigned char>(*p++) & 0x3F);
  while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
  return -1;
}

}  // namespace

// The window, its renderer and the texture of the frame, with the mapping of window pixels
// to screen pixels.
struct SdlView::Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool vsync = false;
  std::unique_ptr<FrameTexture> texture;
  board::FrameSize screen;  // the emulated screen, whatever the frame shows now

  // Members are destroyed only after this body, so without the reset the texture would outlive the
  // renderer it was made with.
  ~Window() {
    texture.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
  }

  SDL_Rect area() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return fit(w, h, texture ? texture->size() : screen);
  }

  // A window pixel as a pixel of the emulated screen, kept on the screen.
  SDL_Point toScreen(int x, int y) const {
    // The picture may differ in size from the screen, so the offset is scaled by the drawn area:
    // with a 720-pixel-wide area, 360 pixels in is 360 * 640 / 720 = 320 on a 640-pixel screen.
    // Points in the black border clamp to the nearest edge.
    const SDL_Rect a = area();
    if (a.w <= 0 || a.h <= 0) return {0, 0};
    const int sx = static_cast<int>(static_cast<int64_t>(x - a.x) * screen.width / a.w);
    const int sy = static_cast<int>(static_cast<int64_t>(y - a.y) * screen.height / a.h);
    return {std::clamp(sx, 0, screen.width - 1), std::clamp(sy, 0, screen.height - 1)};
  }
};

std::unique_ptr<SdlView> SdlView::open(const SdlViewSettings& settings, std::string& error) {
  const bool snapshot = !settings.snapshot.empty();
  // A snapshot needs no display at all; a driver the user names is still honoured.
  if (snapshot && !std::getenv("SDL_VIDEODRIVER"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  auto noDisplay = [&](const std::string& why) {
    error = "orvane view: there is no display to open a window on (" + why +
            "); --snapshot FILE.png (with --frames N for more than one frame) runs without one";
  };
  // A variable set to an empty string counts as unset.
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!snapshot && !set("SDL_VIDEODRIVER")) {
    // Without a Wayland display SDL would still try one, and libwayland complains about
    // XDG_RUNTIME_DIR on the way: go to X straight, or say there is nothing to go to.
    if (!set("WAYLAND_DISPLAY") && !set("DISPLAY")) {
      noDisplay("neither DISPLAY nor WAYLAND_DISPLAY is set");
      return nullptr;
    }
    if (!set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
    noDisplay(SDL_GetError());
    return nullptr;
  }
  // SDL can start on a driver that shows nothing, for instance when SDL_VIDEODRIVER names dummy;
  // without a snapshot such a run would have no window to see or close.
  if (!snapshot && windowless(SDL_GetCurrentVideoDriver())) {
    // The message needs the driver's name, so it is built before SDL_Quit. No SdlView exists yet
    // whose destructor would shut SDL down.
    noDisplay(std::string("SDL has only its ") + SDL_GetCurrentVideoDriver() + " video driver");
    SDL_Quit();
    return nullptr;
  }
  // The constructor is private, out of reach of std::make_unique.
  return std::unique_ptr<SdlView>(new SdlView(settings));
}

SdlView::~SdlView() {
  SDL_Quit();
}

const char* SdlView::videoDriver() const {
  return SDL_GetCurrentVideoDriver();
}

int SdlView::run(ViewLoop& loop, std::ostream& err, const FrameHook& hook) {
  const bool snapshot = !settings_.snapshot.empty();
  const driver::GDIINFO& info = loop.session().gdiInfo();
  // Local to run(), so the window and renderer are gone before the destructor's SDL_Quit.
  Window w;
  w.screen = {info.dpHorzRes, info.dpVertRes};
  int scale = settings_.scale;
  // Automatic scale: a 640 x 480 screen is doubled only if the first display has 1280 x 960 usable
  // pixels. If SDL cannot tell, the scale is 1.
  if (scale == 0) {
    SDL_Rect usable{};
    const bool fits = SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
                      usable.w >= 2 * w.screen.width && usable.h >= 2 * w.screen.height;
    scale = fits ? 2 : 1;
  }
  // SDL reads this hint when a texture is created, so it has to be set before the first one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  const Uint32 flags = (snapshot ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | SDL_WINDOW_RESIZABLE;
  w.window = SDL_CreateWindow(loop.title(0).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              w.screen.width * scale, w.screen.height * scale, flags);
  if (!w.window) {
    err << "orvane view: cannot open a window: " << SDL_GetError() << "\n";
    loop.close();
    return 1;
  }
  w.renderer =
      SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w.renderer) {
    err << "orvane view: cannot draw into the window: " << SDL_GetError() << "\n";
    loop.close();
    return 1;
  }
  // Vsync was only a request, and the software fallback does not ask for it. The flag read back
  // decides whether the loop must sleep by itself.
  SDL_RendererInfo rendererInfo{};
  if (SDL_GetRendererInfo(w.renderer, &rendererInfo) == 0)
    w.vsync = (rendererInfo.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  w.texture = std::make_unique<FrameTexture>(w.renderer);
  SDL_StartTextInput();

  int status = 0;
  bool reported = false;
  double frameMs = 0;
  uint64_t lastTitle = 0;
  const uint64_t start = SDL_GetTicks64();
  const double perMs = static_cast<double>(SDL_GetPerformanceFrequency()) / 1000.0;
  try {
    for (int n = 0; settings_.frames == 0 || n < settings_.frames; ++n) {
      const uint64_t begin = SDL_GetPerformanceCounter();
      // The hook runs before the events are polled, so events it pushes are handled in the same
      // frame.
      if (hook) hook(n, loop);
      bool quit = false;
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        switch (e.type) {
          case SDL_QUIT: quit = true; break;
          case SDL_MOUSEMOTION: {
            const SDL_Point p = w.toScreen(e.motion.x, e.motion.y);
            loop.mouseMoved(p.x, p.y);
            break;
          }
          case SDL_MOUSEBUTTONDOWN:
          case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
              // A button event says where the mouse is, as the mouse driver reports it.
              const SDL_Point p = w.toScreen(e.button.x, e.button.y);
              loop.mouseMoved(p.x, p.y);
              loop.mouseButton(e.type == SDL_MOUSEBUTTONDOWN, p.x, p.y);
            }
            break;
          case SDL_KEYDOWN:
            switch (e.key.keysym.sym) {
              case SDLK_F11: loop.key(HostKey::CyclePalette); break;
              case SDLK_F12:
                // Repeats from a held F12 are dropped, so one press makes one switch; the other
                // keys here do repeat.
                if (!e.key.repeat) loop.key(HostKey::SwitchToDos);
                break;
              case SDLK_ESCAPE: loop.key(HostKey::Escape); break;
              case SDLK_BACKSPACE: loop.key(HostKey::Backspace); break;
              case SDLK_RETURN:
              case SDLK_KP_ENTER: loop.key(HostKey::Enter); break;
              default: break;
            }
            break;
          case SDL_TEXTINPUT:
            // Windows's ANSI characters are Latin-1 from A0h up; the rest are not typed here.
            for (const char* p = e.text.text; *p;) {
              // The -1 of a sequence that was not taken fails both range tests, so such a
              // character is dropped and the rest of the text still goes through.
              const int c = nextCodePoint(p);
              if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
                loop.typed(static_cast<uint8_t>(c));
            }
            break;
          default: break;
        }
      }
      if (quit) break;

      // Snapshots run on a clock of their own, so that they come out the same every time.
      const double now = snapshot ? n * kFrameMs : static_cast<double>(SDL_GetTicks64() - start);
      // In a snapshot run frame 3 gets 3 * 16.67 = 50 ms, however long the earlier frames took.
      const std::vector<board::RowRange>& rows = loop.frame(now);
      // A stopped loop does not end the run: the window stays open with the last picture, and the
      // flag keeps the message from being repeated each frame.
      if (loop.stopped() && !reported) {
        err << "orvane view: " << loop.failure() << "\n";
        reported = true;
      }
      // The upload comes before area(), which fits the texture's size, and that size can change
      // here.
      w.texture->update(loop.tracker(), rows);
      SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
      SDL_RenderClear(w.renderer);
      const SDL_Rect area = w.area();
      SDL_RenderCopy(w.renderer, w.texture->texture(), nullptr, &area);
      SDL_RenderPresent(w.renderer);
      if (loop.quitRequested()) break;

      const double took = static_cast<double>(SDL_GetPerformanceCounter() - begin) / perMs;
      // Zero means nothing measured yet, so the first frame sets the average. After that a new
      // time counts for a tenth: 16 ms followed by a 26 ms frame gives 17.
      frameMs = frameMs == 0 ? took : frameMs * 0.9 + took * 0.1;
      const uint64_t ticks = SDL_GetTicks64();
      if (ticks - lastTitle >= kTitleEveryMs || loop.stopped()) {
        SDL_SetWindowTitle(w.window, loop.title(frameMs).c_str());
        lastTitle = ticks;
      }
      if (!snapshot && !w.vsync) {
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / perMs;
        // The wait is cut to whole milliseconds: after 5 ms of work, 11.67 becomes 11.
        if (spent < kFrameMs) SDL_Delay(static_cast<Uint32>(kFrameMs - spent));
      }
    }
  } catch (const std::exception& e) {
    err << "orvane view: " << e.what() << "\n";
    status = 1;
  }
  SDL_StopTextInput();

  if (snapshot) {
    try {
      // An exception caught above still leads here, and a failed write still goes on to
      // loop.close().
      writeFrameFile(loop.session().machine().board().frame(), settings_.snapshot, std::cout);
    } catch (const std::exception& e) {
      err << "orvane view: " << e.what() << "\n";
      status = 1;
    }
  }
  loop.close();
  // Checked again after close(), so that a failure first seen there is reported too; one already
  // reported only sets the status.
  if (loop.stopped()) {
    if (!reported) err << "orvane view: " << loop.failure() << "\n";
    status = 1;
  }
  return status;
}

}  // namespace orvane::tools::view
