// The host loop of docs/embedding.md, run with a window of this test's own: a drag of the
// Notepad by its title bar, then a trip to DOS and back. The texture the loop filled row by
// row must show what the monitor shows, and the run must end cleanly.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "embed/view_loop.h"
#include "user/desktop.h"
#include "gdi/session.h"
#include "tests/tools/view_test_support.h"

namespace orvane::tools::view_test {
namespace {

struct HostEvent {
  enum Kind { Motion, Button, Character, F12 } kind;
  int x = 0, y = 0;
  bool down = false;
  uint8_t ansi = 0;
};

// A window that replays scripted events frame by frame into a texture in memory, and keeps
// the last picture the loop showed for the test to compare.
class HostWindow {
 public:
  explicit HostWindow(std::vector<std::vector<HostEvent>> frames) : frames_(std::move(frames)) {}

  bool closed() const { return frame_ >= frames_.size(); }
  std::vector<HostEvent> events() { return frames_[frame_++]; }
  double milliseconds() const { return frame_ * 1000.0 / 60.0; }
  int textureWidth() const { return width_; }
  int textureHeight() const { return height_; }
  void newTexture(int w, int h) {
    width_ = w;
    height_ = h;
    texture_.assign(static_cast<size_t>(w) * h, 0xDEADBEEF);
  }
  uint32_t* lockRows(int first, int) {
    return texture_.data() + static_cast<size_t>(first) * width_;
  }
  size_t pitchInWords() const { return static_cast<size_t>(width_); }
  void unlockRows() {}
  void present() { ++presents_; }
  double lastFrameMs() const { return 1.0; }
  void setTitle(const std::string& t) { title_ = t; }

  std::vector<uint32_t> texture_;
  int width_ = 0, height_ = 0;
  int presents_ = 0;
  std::string title_;

 private:
  std::vector<std::vector<HostEvent>> frames_;
  size_t frame_ = 0;
};

// The document's code, as it stands there (its includes were taken above).
#include "embedding_example.inc"

TEST(EmbeddingExampleTest, TheDocumentsHostLoopShowsWhatTheMonitorShows) {
  const Device& device = devices().front();  // drv1024 at 256 colours, as the example runs
  const user::Box title = user::Desktop::titleBar(user::Desktop::defaultWindows().back());
  const int x = title.left + 40, y = title.top + 5;
  HostWindow window({{},
                     {{HostEvent::Motion, x, y}, {HostEvent::Button, x, y, true}},
                     {{HostEvent::Motion, x + 100, y + 20}},
                     {{HostEvent::Button, x + 100, y + 20, false}},
                     {{HostEvent::F12}},
                     {{HostEvent::F12}},
                     {},
                     {}});
  EXPECT_EQ(runDisplay(window), 0);
  EXPECT_EQ(window.presents_, 8);
  EXPECT_NE(window.title_.find("drv1024 1024x768, 8 bits per pixel"), std::string::npos)
      << window.title_;
  // The Notepad moved by (100, 20), the pointer where the mouse let go, after the trip.
  std::vector<user::Desktop::Window> windows = user::Desktop::defaultWindows();
  windows.back().frame = windows.back().frame.offset(100, 20);
  const board::Frame model = desktopModel(device, windows, {x + 100, y + 20});
  ASSERT_EQ(window.width_, model.width);
  ASSERT_EQ(window.height_, model.height);
  for (int py = 0; py < model.height; ++py)
    for (int px = 0; px < model.width; ++px) {
      const board::Rgb c = model.at(px, py);
      const uint32_t expected = static_cast<uint32_t>(c.r) << 16 | c.g << 8 | c.b;
      ASSERT_EQ(window.texture_[static_cast<size_t>(py) * model.width + px], expected)
          << "pixel " << px << ", " << py;
    }
}

}  // namespace
}  // namespace orvane::tools::view_test
