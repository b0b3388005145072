// A host of a driver build through orvane::embed, as an emulator with its own window would
// be: a few hundred frames of 60 Hz host time with the mouse and the keyboard, every changed
// row converted into the host's texture, and the last frame written as a PNG.
//
//   host_loop [BUILD] [OUT.png]      (drv1024 and host_loop.png when not given)
//
// Exit status 0 when the run ended cleanly and the texture kept row by row shows what the
// monitor shows; 1 otherwise.
#include <orvane/embed/view_loop.h>
#include <orvane/gdi/screenshot.h>
#include <orvane/gdi/session.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

using namespace orvane;

namespace {

constexpr int kFrames = 300;
constexpr double kFrameMs = 1000.0 / 60.0;

// What the host has: a texture of XRGB8888 words.
struct Texture {
  int width = 0, height = 0;
  std::vector<uint32_t> words;

  void resize(embed::FrameSize size) {
    width = size.width;
    height = size.height;
    words.assign(static_cast<size_t>(width) * height, 0);
  }
  uint32_t* row(int y) { return words.data() + static_cast<size_t>(y) * width; }
};

// The input of frame n: the mouse around the screen, a window dragged by its title bar, text
// typed into the Notepad, the palette turned, a trip to full-screen DOS and back.
void input(embed::ViewLoop& loop, int n, int& x, int& y) {
  const auto& windows = loop.desktop().windows();  // back to front
  const auto title = loop.desktop().titleBar(windows.back());
  if (n < 60) {  // a loop of the mouse, ending on the front window's title bar
    x = title.left + 40 + (60 - n) * 3;
    y = title.top + 5 + (n % 20 < 10 ? n % 10 : 10 - n % 10) * 4;
    loop.mouseMoved(x, y);
  } else if (n == 60) {
    x = title.left + 40;
    y = title.top + 5;
    loop.mouseMoved(x, y);
    loop.mouseButton(true, x, y);
  } else if (n < 100) {  // the drag, two pixels right and one down a frame
    x += 2;
    y += 1;
    loop.mouseMoved(x, y);
  } else if (n == 100) {
    loop.mouseButton(false, x, y);
  } else if (n >= 110 && n < 130) {  // typing, a character a frame
    static const char text[] = "Typed by the host";
    if (static_cast<size_t>(n - 110) < sizeof text - 1)
      loop.typed(static_cast<uint8_t>(text[n - 110]));
  } else if (n == 130) {
    loop.key(embed::HostKey::Enter);
  } else if (n >= 140 && n < 150) {
    loop.key(embed::HostKey::CyclePalette);
  } else if (n == 200 || n == 230) {
    loop.key(embed::HostKey::SwitchToDos);  // out, and back with USER's repaint
  } else if (n > 240) {                     // the mouse wanders off to the bottom right
    x += 1;
    y += 1;
    loop.mouseMoved(x, y);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string build = argc > 1 ? argv[1] : "drv1024";
  const std::string out = argc > 2 ? argv[2] : "host_loop.png";
  try {
    gdi::Session session(build);
    embed::ViewLoop loop(session, false);
    Texture texture;
    size_t rowsConverted = 0;
    int x = 0, y = 0;
    for (int n = 0; n < kFrames && !loop.stopped(); ++n) {
      input(loop, n, x, y);
      const std::vector<embed::RowRange>& changed = loop.frame(n * kFrameMs);
      const embed::FrameSize size = loop.frameSize();
      // A new size (the DOS screen, and back) comes with every row reported changed.
      if (size.width != texture.width || size.height != texture.height) texture.resize(size);
      for (const embed::RowRange& rows : changed) {
        loop.render(rows, texture.row(rows.first), static_cast<size_t>(texture.width));
        rowsConverted += static_cast<size_t>(rows.last - rows.first);
      }
    }
    if (loop.stopped()) {
      std::fprintf(stderr, "host_loop: the desktop stopped: %s\n", loop.failure().c_str());
      return 1;
    }

    // The texture, kept up to date a changed row at a time, against the whole frame.
    Texture whole;
    whole.resize(loop.frameSize());
    loop.render({0, whole.height}, whole.row(0), static_cast<size_t>(whole.width));
    if (whole.words != texture.words) {
      std::fprintf(stderr, "host_loop: the texture differs from what the monitor shows\n");
      return 1;
    }
    const std::string title = loop.title(kFrameMs);
    loop.close();  // DISABLE: the board goes back to text mode

    board::Frame frame;
    frame.width = texture.width;
    frame.height = texture.height;
    frame.bytes.reserve(texture.words.size() * 3);
    for (const uint32_t w : texture.words) {
      frame.bytes.push_back(static_cast<uint8_t>(w >> 16));
      frame.bytes.push_back(static_cast<uint8_t>(w >> 8));
      frame.bytes.push_back(static_cast<uint8_t>(w));
    }
    gdi::writePng(frame, out);
    std::printf("%s: %d frames, %zu rows converted, %zu lines typed, %s\n", out.c_str(), kFrames,
                rowsConverted, loop.desktop().text().size(), title.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "host_loop: %s\n", e.what());
    return 1;
  }
}
