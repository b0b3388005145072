// orvane play as a user meets it: the picture written at the size the file or --size gives,
// the summary line, and the refusals with status 2 naming the file once and the damaged
// record by its number, offset and function.
#include "tools/orvane/play_command.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/screenshot.h"
#include "tests/support/scratch.h"

namespace orvane::tools {
namespace {

using testsupport::scratch;

std::string wmf(const char* name) {
  return std::string(ORVANE_WMF_DIR) + "/" + name + ".wmf";
}

struct PlayRun {
  int status;
  std::string out, err;
};
PlayRun play(PlayRequest r) {
  std::ostringstream out, err;
  const int status = runPlay(r, out, err);
  return {status, out.str(), err.str()};
}

TEST(PlayCommandTest, WritesThePictureAtItsSizeAndPrintsTheSummary) {
  struct Case {
    const char* file;
    std::optional<std::pair<int, int>> size;
    int width, height;
  };
  // arrow01's placeable header gives 169 x 158 pixels at 96 dpi; text.wmf has no size and is
  // cut to what it draws.
  const Case cases[] = {{"arrow01", std::nullopt, 169, 158},
                        {"arrow01", std::pair{100, 50}, 100, 50},
                        {"text", std::nullopt, 486, 340}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PlayRequest r;
    r.file = wmf(c.file);
    r.output = scratch("out.png");
    r.picture.size = c.size;
    const PlayRun run = play(r);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(" records played, 0 refused, "), std::string::npos) << run.out;
    const board::Frame f = gdi::readPng(r.output);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
  }
}

TEST(PlayCommandTest, RefusesWhatCannotBePlayedWithStatusTwo) {
  // The first 300 bytes of sample.wmf end inside its ninth record.
  std::ifstream in(wmf("sample"), std::ios::binary);
  const std::vector<char> whole{std::istreambuf_iterator<char>(in), {}};
  const std::string truncated = scratch("truncated.wmf");
  std::ofstream(truncated, std::ios::binary).write(whole.data(), 300);
  struct Case {
    std::string file;
    std::optional<std::pair<int, int>> size;
    std::string message;
  };
  const std::string missing = scratch("missing.wmf");
  const Case cases[] = {
      {missing, std::nullopt, "orvane play: " + missing + ": cannot be opened\n"},
      {truncated, std::nullopt,
       "orvane play: " + truncated +
           ": record 9 at offset 0x007A (META_POLYGON): its size of 132 words runs past the end "
           "of the file (89 words left)\n"},
      {wmf("arrow01"), std::pair{3000, 10}, "outside 1 to 2048 a side"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PlayRequest r;
    r.file = c.file;
    r.output = scratch("out.png");
    r.picture.size = c.size;
    const PlayRun run = play(r);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace orvane::tools
