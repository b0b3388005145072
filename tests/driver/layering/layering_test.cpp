// The driver's rooms read one way: a file includes only headers of its own room or of rooms
// below it, in the order docs/architecture.md gives, and of the platform only platform/api.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Checks the include lines of the driver's sources against the room order written in the
// architecture document. documentedOrder reads the names bottom first, driverSources loads the
// files, and violations turns the order into ranks and returns one message per breach. Because
// violations gets both inputs as arguments and reads no files, one test feeds it a small made-up
// tree and the other the real one.
const fs::path kSource = ORVANE_SOURCE_DIR;

// The rooms from the bottom up, as the architecture document lists them on its line
// "Rooms, from the bottom up: `builds` → `core` → …".
std::vector<std::string> documentedOrder() {
  std::ifstream in(kSource / "docs/architecture.md");
  std::string line;
  while (std::getline(in, line)) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test.
    if (line.rfind("Rooms, from the bottom up:", 0) != 0) continue;
    std::vector<std::string> rooms;
    const std::regex name("`([a-z0-9_]+)`");
    for (std::sregex_iterator m(line.begin(), line.end(), name), end; m != end; ++m)
      rooms.push_back((*m)[1]);
    return rooms;
  }
  // A document that can't be opened ends here too, so the caller's check for an empty order covers
  // both cases.
  return {};
}

// A source file: its path under driver/ and its text.
struct Source {
  std::string path;
  std::string text;
};

// Every include that breaks the rule, as "file:line: reason".
std::vector<std::string> violations(const std::vector<std::string>& order,
                                    const std::vector<Source>& sources) {
  std::map<std::string, size_t> rank;
  for (size_t i = 0; i < order.size(); ++i) rank[order[i]] = i;
  std::vector<std::string> found;
  const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
  for (const Source& s : sources) {
    // Without a slash, find gives npos and substr returns the whole path, which the next test
    // relies on.
    const std::string room = s.path.substr(0, s.path.find('/'));
    if (room == s.path) continue;  // driver/'s own files (the build)
    const auto own = rank.find(room);
    if (own == rank.end()) {
      found.push_back(s.path + ": the room '" + room + "' has no place in the order");
      // Without a rank there is nothing to compare, so the file gets one message and its includes
      // are skipped.
      continue;
    }
    std::istringstream lines(s.text);
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = m[1];
      const std::string at = s.path + ":" + std::to_string(n) + ": " + target;
      if (target.rfind("driver/", 0) == 0) {
        // 7 is the length of "driver/": "driver/text/z.h" leaves "text/z.h", whose room is "text".
        // With ranks core 0, color 1, text 2, that include from color points up, since 2 > 1.
        const std::string rest = target.substr(7);
        const std::string to = rest.substr(0, rest.find('/'));
        const auto r = rank.find(to);
        if (r == rank.end())
          found.push_back(at + ": no room '" + to + "' in the order");
        else if (r->second > own->second)
          found.push_back(at + ": points up, from " + room + " to " + to);
      } else if (target.find('/') != std::string::npos && target.rfind("platform/api/", 0) != 0) {
        // A name without a slash, such as cstdint, never gets here and passes unchecked.
        found.push_back(at + ": the driver sees only platform/api/");
      }
    }
  }
  return found;
}

std::vector<Source> driverSources() {
  std::vector<Source> sources;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(kSource / "driver")) {
    const std::string ext = e.path().extension().string();
    if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    // generic_string puts forward slashes on every platform, and violations splits the room off at
    // one.
    sources.push_back({fs::relative(e.path(), kSource / "driver").generic_string(), text.str()});
  }
  // Directory iteration has no specified order; sorting keeps the failure list stable.
  std::sort(sources.begin(), sources.end(),
            [](const Source& a, const Source& b) { return a.path < b.path; });
  return sources;
}

TEST(DriverLayeringTest, TheRuleFindsWhatBreaksIt) {
  const std::vector<std::string> order = {"core", "color", "text"};
  const std::vector<Source> fixture = {
      {"color/a.cpp", "#include \"driver/core/x.h\"\n#include \"driver/color/y.h\"\n"},
      {"color/b.cpp", "#include <cstdint>\n\n  #include \"driver/text/z.h\"\n"},
      {"core/c.h", "#include \"platform/api/far_ptr.h\"\n#include \"platform/board/s3_board.h\"\n"},
      {"text/d.h", "#include \"driver/hicolor/w.h\"\n#include \"gdi/session.h\"\n"},
      {"other/e.cpp", "#include \"driver/core/x.h\"\n"},
  };
  // The messages must come in fixture order, and the blank line in color/b.cpp shows that
  // unmatched lines still count.
  EXPECT_EQ(violations(order, fixture),
            (std::vector<std::string>{
                "color/b.cpp:3: driver/text/z.h: points up, from color to text",
                "core/c.h:2: platform/board/s3_board.h: the driver sees only platform/api/",
                "text/d.h:1: driver/hicolor/w.h: no room 'hicolor' in the order",
                "text/d.h:2: gdi/session.h: the driver sees only platform/api/",
                "other/e.cpp: the room 'other' has no place in the order",
            }));
}

TEST(DriverLayeringTest, NoIncludeUnderDriverPointsUpTheDocumentedOrder) {
  const std::vector<std::string> order = documentedOrder();
  ASSERT_FALSE(order.empty()) << "docs/architecture.md lists no rooms";
  const std::vector<Source> sources = driverSources();
  // A scan that found few or no files would report no violations and pass, so a minimum count is
  // required first.
  ASSERT_GT(sources.size(), 100u);
  for (const std::string& v : violations(order, sources)) ADD_FAILURE() << v;
}

}  // namespace
