// The port-stream fuzz target's starting inputs: the files in the tree are what the corpus
// code makes, and every one is a correct driver's command sequence, which strict mode runs to
// the end (except the one made to break the queue contract, which strict mode stops).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/board_ports_corpus.h"
#include "fuzz/port_stream.h"

namespace orvane::fuzz {
namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PortStreamCorpusTest, FilesInTheTreeAreWhatTheCorpusCodeMakes) {
  const std::filesystem::path folder = ORVANE_BOARD_PORTS_CORPUS;
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    files.insert(entry.path().filename().string());
  std::set<std::string> names;
  for (const CorpusInput& input : boardPortsCorpus()) {
    names.insert(input.name);
    EXPECT_EQ(readFile(folder / input.name), input.bytes)
        << input.name << " is stale: run board_ports_corpus " << folder.string();
  }
  EXPECT_EQ(files, names);
}

TEST(PortStreamCorpusTest, EveryInputRunsInStrictModeAsMade) {
  for (const CorpusInput& input : boardPortsCorpus()) {
    ASSERT_FALSE(input.bytes.empty());
    EXPECT_TRUE(input.bytes[0] & 0x08) << input.name << " must run the board in strict mode";
    EXPECT_EQ(runPortStream(input.bytes).violated, input.violates) << input.name;
  }
}

}  // namespace
}  // namespace orvane::fuzz
