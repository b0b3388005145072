// The real metafiles in tests/data/wmf, played on every build and depth, each compared as a
// picture with Debian's wmf2gd (libwmf) at the same size: both reduced to ink, each cropped to
// its ink (wmf2gd frames the drawing, not the placeable bounds), and the share of either's
// ink that lies within two pixels of the other's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gdi/metafile/picture.h"
#include "gdi/screenshot.h"

namespace orvane::gdi {
namespace {

struct Build {
  const char* build;
  int firmware;
};
const Build kBuilds[] = {{"drv1024", 16}, {"drv1024", 256}, {"drv1024l", 256}, {"drv800", 16},
                         {"drv800", 256}, {"drv640", 256},  {"drv32k", 256}};
// Mostly shapes: at least 0.9 either way. The rest is mostly text, drawn in raster fonts
// whose widths differ from TrueType's; their figures are printed.
const char* const kShapes[] = {"2doorvan", "Eg", "arrow01", "sample"};
const char* const kAll[] = {"2doorvan", "Eg",       "arrow01",  "fjftest",  "formula1", "formula2",
                            "formula4", "fulltest", "p0000001", "sample",   "text"};

struct Ink {
  int width = 0, height = 0;
  std::vector<uint8_t> on;
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && on[static_cast<size_t>(y) * width + x];
  }
};

// Ink cropped to its bounds, then scaled (nearest) to w x h when given.
Ink inkOf(const board::Frame& f, int w = 0, int h = 0) {
  int l = f.width, t = f.height, r = -1, b = -1;
  auto ink = [&](int x, int y) {
    const board::Rgb c = f.at(x, y);
    return c.r + c.g + c.b < 3 * 240;
  };
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      if (ink(x, y)) l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
  Ink out;
  if (r < 0) return out;
  const int cw = r - l + 1, ch = b - t + 1;
  out.width = w ? w : cw;
  out.height = h ? h : ch;
  out.on.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.on[static_cast<size_t>(y) * out.width + x] = ink(l + x * cw / out.width, t + y * ch / out.height);
  return out;
}

double agreement(const Ink& a, const Ink& b) {
  long total = 0, hit = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      if (!a.at(x, y)) continue;
      ++total;
      bool near = false;
      for (int dy = -2; dy <= 2 && !near; ++dy)
        for (int dx = -2; dx <= 2 && !near; ++dx) near = b.at(x + dx, y + dy);
      hit += near;
    }
  return total ? double(hit) / total : 1.0;
}

class RealMetafiles : public ::testing::TestWithParam<Build> {};

TEST_P(RealMetafiles, PlayWithoutRefusalsAndMatchWmf2gd) {
  const std::string dir = ORVANE_WMF_DIR;
  const std::filesystem::path tmp =
      std::filesystem::temp_directory_path() / ("orvane-wmf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(tmp);
  for (const char* name : kAll) {
    system::MachineConfig config;
    config.board.want256Colors = GetParam().firmware == 256;
    Session s(GetParam().build, config);
    const metafile::Metafile file = metafile::readMetafile(dir + "/" + name + ".wmf");
    const metafile::Picture p = metafile::playPicture(s, file, {});
    EXPECT_EQ(p.summary.refused, 0) << name;
    EXPECT_TRUE(p.summary.unknown.empty()) << name;
    const std::string ref = (tmp / (std::string(name) + ".png")).string();
    const std::string cmd = std::string(ORVANE_WMF2GD) + " --maxwidth=" + std::to_string(p.frame.width) +
                            " --maxheight=" + std::to_string(p.frame.height) + " --maxsize -o " + ref +
                            " " + dir + "/" + name + ".wmf > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const Ink ours = inkOf(p.frame);
    const Ink theirs = inkOf(readPng(ref), ours.width, ours.height);
    const double a = agreement(ours, theirs), b = agreement(theirs, ours);
    std::printf("%s %d colours %-9s ours on wmf2gd's %.3f, wmf2gd's on ours %.3f\n",
                GetParam().build, GetParam().firmware, name, a, b);
    for (const char* shape : kShapes)
      if (std::string(shape) == name) {
        EXPECT_GE(a, 0.9) << name;
        EXPECT_GE(b, 0.9) << name;
      }
  }
  std::filesystem::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, RealMetafiles, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) {
                           return std::string(info.param.build) + "_" + std::to_string(info.param.firmware);
                         });

}  // namespace
}  // namespace orvane::gdi
