// Every example script of docs/scripts.md, run as written on a build of each depth, so that
// the document stays true: each must render with status 0 and no refusal it does not test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/render_test_support.h"

namespace orvane::tools::render_test {
namespace {

struct Example {
  int line = 0;  // where its block starts in the document
  std::string text;
};

// The fenced blocks without a language; shell sessions ($ ...) and quoted messages
// (picture.orv:...) are not scripts.
std::vector<Example> examples() {
  std::ifstream in(ORVANE_SCRIPTS_DOC);
  std::vector<Example> out;
  std::string line;
  int number = 0;
  bool inside = false, script = false;
  Example e;
  while (std::getline(in, line)) {
    ++number;
    if (line.rfind("```", 0) == 0) {
      if (!inside) {
        inside = true;
        script = line == "```";
        e = {number + 1, ""};
      } else {
        inside = false;
        if (script && e.text.rfind("$ ", 0) != 0 && e.text.rfind("picture.orv:", 0) != 0)
          out.push_back(e);
      }
      continue;
    }
    if (inside) e.text += line + "\n";
  }
  EXPECT_FALSE(inside) << "a code block is not closed";
  return out;
}

TEST(ScriptsDocumentTest, EveryExampleRunsAsWritten) {
  const std::vector<Example> all = examples();
  ASSERT_GT(all.size(), 30u);
  for (const Machine m : {Machine{"drv1024", 256}, Machine{"drv800", 16}, Machine{"drv32k", 256}}) {
    for (const Example& e : all) {
      SCOPED_TRACE("docs/scripts.md:" + std::to_string(e.line) + " on " + m.build);
      const RenderRun r = renderScript(e.text, m);
      EXPECT_EQ(r.status, 0) << e.text << r.err;
      EXPECT_EQ(r.err.find("refused the call"), std::string::npos) << e.text << r.err;
    }
  }
}

}  // namespace
}  // namespace orvane::tools::render_test
