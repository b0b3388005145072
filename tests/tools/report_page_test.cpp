// The report page of `render --report`, as a browser shows it: Debian's chromium, headless,
// loads the page from its folder; its screenshot must hold the final picture pixel for pixel
// and the first call's crop where the page puts it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gdi/screenshot.h"
#include "tests/tools/render_test_support.h"

namespace orvane::tools::render_test {
namespace {

// chromium on PATH, as the set-up installs it.
std::string chromium() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const char* name : {"chromium", "chromium-browser"}) {
      const std::filesystem::path p = std::filesystem::path(dir) / name;
      if (::access(p.c_str(), X_OK) == 0) return p.string();
    }
  return {};
}

// A screenshot of the page, in a profile of its own that is removed afterwards.
board::Frame screenshot(const std::filesystem::path& page, const std::string& name) {
  const std::string browser = chromium();
  if (browser.empty()) throw std::runtime_error("chromium is not installed: run scripts/setup.sh");
  const std::filesystem::path profile = scratch(name + "-profile"), shot = scratch(name + ".png");
  std::filesystem::remove_all(profile);
  std::filesystem::create_directories(profile);
  std::string command = "'" + browser +
                        "' --headless --disable-gpu --disable-quic --no-first-run "
                        "--disable-background-networking --disable-component-update "
                        "--disable-sync --hide-scrollbars --force-device-scale-factor=1 "
                        "--window-size=2000,1800 --user-data-dir='" +
                        profile.string() + "' --screenshot='" + shot.string() + "'";
  // The sandbox needs user namespaces that root does not get in a container.
  if (::geteuid() == 0) command += " --no-sandbox";
  command += " 'file://" + page.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  std::filesystem::remove_all(profile);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("chromium failed: " + command);
  board::Frame f = gdi::readPng(shot.string());
  std::filesystem::remove(shot);
  return f;
}

bool blockAt(const board::Frame& shot, const board::Frame& picture, int x0, int y0) {
  if (x0 + picture.width > shot.width || y0 + picture.height > shot.height) return false;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (!(shot.at(x0 + x, y0 + y) == picture.at(x, y))) return false;
  return true;
}

// Where the picture lies in the screenshot, pixel for pixel; (-1, -1) when it is not there.
std::pair<int, int> find(const board::Frame& shot, const board::Frame& picture) {
  for (int y = 0; y + picture.height <= shot.height; ++y)
    for (int x = 0; x + picture.width <= shot.width; ++x)
      if (shot.at(x, y) == picture.at(0, 0) && blockAt(shot, picture, x, y)) return {x, y};
  return {-1, -1};
}

TEST(ReportPageTest, ChromiumShowsThePictureAndTheFirstCallsCrop) {
  const std::filesystem::path dir = scratch("report");
  std::filesystem::remove_all(dir);
  const std::string script = scratch("report.orv");
  // A picture no page furniture looks like: red, with a blue square.
  std::ofstream(script) << "brush red solid 255 0 0\nbrush blue solid 0 0 255\n"
                           "blt screen 0 0 none 0 0 640 480 PATCOPY red\n"
                           "blt screen 20 30 none 0 0 40 40 PATCOPY blue\n";
  RenderRequest request;
  request.machine.build = "drv640";
  request.script = script;
  request.output = scratch("report.png");
  request.instruments.report = dir.string();
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(runRender(request, in, out, err), 0) << err.str();

  const std::filesystem::path page = dir / "index.html";
  const std::vector<uint8_t> bytes = readBytes(page.string());
  const std::string html(bytes.begin(), bytes.end());
  // A static page: no script, nothing from elsewhere.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("http:"), std::string::npos);
  EXPECT_EQ(html.find("https:"), std::string::npos);
  for (const char* part : {"id=\"picture\"", "id=\"palette\"", "id=\"call-1\"", "BITBLT",
                           "PATCOPY", "calls/1-after.png"})
    EXPECT_NE(html.find(part), std::string::npos) << part;

  const board::Frame picture = gdi::readPng((dir / "picture.png").string());
  EXPECT_EQ(picture.bytes, gdi::readPng(request.output).bytes);
  const board::Frame shot = screenshot(page, "report-shot");
  const auto [px, py] = find(shot, picture);
  EXPECT_GE(px, 0) << "the final picture is not on the page pixel for pixel";

  // The first call's crop: the page again with it replaced by a plain picture of its size
  // shows where it goes; there the first screenshot must hold the crop, scaled as the page
  // says (nearest pixels).
  const std::filesystem::path crop = dir / "calls" / "1-after.png";
  const board::Frame first = gdi::readPng(crop.string());
  ASSERT_GT(first.width, 0);
  // A colour nothing else on the page has (the palette swatch has every primary).
  const board::Rgb kMark{3, 251, 7};
  board::Frame plain = first;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) plain.set(x, y, kMark);
  gdi::writePng(plain, crop.string());
  const board::Frame marked = screenshot(page, "report-marked");
  int left = marked.width, top = marked.height, right = -1, bottom = -1;
  for (int y = 0; y < marked.height; ++y)
    for (int x = 0; x < marked.width; ++x)
      if (marked.at(x, y) == kMark) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
  ASSERT_GT(right, left) << "the first call's crop is not shown";
  const int w = right - left, h = bottom - top;
  int same = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      same += shot.at(left + x, top + y) ==
              first.at(std::min(first.width - 1, x * first.width / w),
                       std::min(first.height - 1, y * first.height / h));
  // Scaling may round a boundary row or column the other way; the rest is the crop's.
  EXPECT_GE(same, w * h * 95 / 100) << same << " of " << w * h;
}

}  // namespace
}  // namespace orvane::tools::render_test
