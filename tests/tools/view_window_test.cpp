// The path a user sees: orvane view in a real window on an X server (Xvfb, started here) with
// SDL's X11 driver, the window captured with xwd and compared with the snapshot of the same
// desktop; then Ctrl+C ends it cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/view_test_support.h"

extern char** environ;

namespace orvane::tools::view_test {
namespace {

// A child process, killed when the test leaves it behind.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env, int fd3 = -1) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) environment.emplace_back(*e);
    for (const std::string& e : env) environment.push_back(e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }
  // Sends `signal` and waits up to `seconds` for the exit status (-1 when it did not end).
  int stop(int signal, int seconds) {
    kill(pid_, signal);
    for (int i = 0; i < seconds * 20; ++i) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
};

bool onPath(const std::string& program) {
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

// An X window dump as xwd writes it: the header in big-endian words, the colour map, then the
// pixels of a ZPixmap in the image's own byte order. Only true-colour images of 24 or 32 bits
// a pixel are taken; anything else gives an empty frame.
board::Frame readXwd(const std::vector<uint8_t>& b) {
  board::Frame f;
  if (b.size() < 100) return f;
  const uint32_t headerSize = be32(b, 0), format = be32(b, 8);
  const uint32_t width = be32(b, 16), height = be32(b, 20), byteOrder = be32(b, 28);
  const uint32_t bitsPerPixel = be32(b, 44), bytesPerLine = be32(b, 48);
  const uint32_t masks[3] = {be32(b, 56), be32(b, 60), be32(b, 64)};
  const uint32_t colours = be32(b, 76);
  const size_t pixels = headerSize + static_cast<size_t>(colours) * 12;
  if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
      b.size() < pixels + static_cast<size_t>(bytesPerLine) * height)
    return f;
  f.width = static_cast<int>(width);
  f.height = static_cast<int>(height);
  f.bytes.resize(static_cast<size_t>(width) * height * 3);
  const uint32_t unit = bitsPerPixel / 8;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &b[pixels + static_cast<size_t>(y) * bytesPerLine + x * unit];
      uint32_t v = 0;
      for (uint32_t i = 0; i < unit; ++i)
        v |= static_cast<uint32_t>(p[byteOrder == 0 ? i : unit - 1 - i]) << (8 * i);
      uint8_t c[3];
      for (int k = 0; k < 3; ++k) {
        uint32_t m = masks[k], shift = 0;
        while (m && !(m & 1)) {
          m >>= 1;
          ++shift;
        }
        c[k] = static_cast<uint8_t>((v >> shift) & 0xFF);
      }
      f.set(static_cast<int>(x), static_cast<int>(y), {c[0], c[1], c[2]});
    }
  return f;
}

// The part of `f` at the top left, `width` by `height`.
board::Frame topLeft(const board::Frame& f, int width, int height) {
  board::Frame out;
  if (f.width < width || f.height < height) return out;
  out.width = width;
  out.height = height;
  out.bytes.resize(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.set(x, y, f.at(x, y));
  return out;
}

std::vector<uint8_t> captureRoot(const std::string& display) {
  FILE* pipe = popen(("xwd -root -silent -display " + display + " 2>/dev/null").c_str(), "r");
  std::vector<uint8_t> bytes;
  if (!pipe) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  pclose(pipe);
  return bytes;
}

TEST(ViewWindowTest, TheWindowOnAnXServerShowsTheSnapshotsPicture) {
  ASSERT_TRUE(onPath("Xvfb") && onPath("xwd"))
      << "Xvfb and xwd are missing: scripts/setup.sh installs them (xvfb, x11-apps)";
  const Device& device = devices().front();  // drv1024 at 256 colours
  const ViewRun snapshot = runView(device, 2);
  ASSERT_EQ(snapshot.status, 0) << snapshot.err;

  // Xvfb picks a free display and names it on descriptor 3; its screen is the window's size,
  // so the window, centred, lies at the top left.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  Child server({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
               fds[1]);
  close(fds[1]);
  ASSERT_TRUE(server.started());
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c;
  while (poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;

  Child view(
      {ORVANE_COMMAND, "view", "--strict", "--build", device.build, "--scale", "1", "--frames",
       "100000"},
      {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11"});
  ASSERT_TRUE(view.started());
  board::Frame shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    shown = topLeft(readXwd(captureRoot(display)), 1024, 768);
    if (firstDifference(shown, snapshot.last).empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(firstDifference(shown, snapshot.last), "");
  // Ctrl+C: DISABLE, then status 0.
  EXPECT_EQ(view.stop(SIGINT, 20), 0);
  server.stop(SIGTERM, 10);
}

}  // namespace
}  // namespace orvane::tools::view_test
