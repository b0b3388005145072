/*
 * Checks the readers of option values: numbers with an upper limit, choices from a fixed set, and
 * input files with a size limit. Each of them returns the value or throws CLI::ValidationError,
 * and the tests go to both sides of each limit.
 */
#include "tools/orvane/option_values.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "tests/support/scratch.h"

namespace orvane::tools {
namespace {

TEST(OptionValuesTest, NumbersAreDecimalOrHexadecimalAfter0x) {
  // A leading zero does not mean octal, so "010" is 10. Signs, spaces and trailing letters are
  // refused rather than skipped. The limit applies to the value, not the number of digits: 7
  // behind a long row of zeros passes, while 4294967296, one past 32 bits, must be refused and not
  // wrap to 0.
  const struct {
    const char* text;
    uint32_t max;
    std::optional<uint32_t> value;  // nothing: refused
  } cases[] = {
      {"0", 255, 0},
      {"255", 255, 255},
      {"256", 255, std::nullopt},
      {"010", 255, 10},
      {"0x10", 255, 16},
      {"0X1f", 255, 31},
      {"0xff", 255, 255},
      {"0x100", 255, std::nullopt},
      {"", 255, std::nullopt},
      {"0x", 255, std::nullopt},
      {"-1", 255, std::nullopt},
      {"+1", 255, std::nullopt},
      {" 1", 255, std::nullopt},
      {"1 ", 255, std::nullopt},
      {"1e3", 65535, std::nullopt},
      {"0b1", 255, std::nullopt},
      {"0o7", 255, std::nullopt},
      {"12a", 255, std::nullopt},
      {"4294967295", 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"4294967296", 0xFFFFFFFFu, std::nullopt},
      {"0xFFFFFFFF", 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"0x100000000", 0xFFFFFFFFu, std::nullopt},
      {"000000000000000000000007", 255, 7},
      {"99999999999999999999999", 0xFFFFFFFFu, std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.value)
      EXPECT_EQ(parseNumber(c.text, c.max, "--n"), *c.value) << c.text;
    else
      EXPECT_THROW(parseNumber(c.text, c.max, "--n"), CLI::ValidationError) << c.text;
  }
}

TEST(OptionValuesTest, ChoicesAcceptOnlyTheirMembers) {
  EXPECT_EQ(parseNumberIn("0x100", {16, 256}, "--firmware"), 256u);
  // The text is compared by value: "016" is 16 and therefore a member.
  EXPECT_EQ(parseNumberIn("016", {16, 256}, "--firmware"), 16u);
  for (const char* bad : {"", "17", "0", "256 ", "65536"})
    EXPECT_THROW(parseNumberIn(bad, {16, 256}, "--firmware"), CLI::ValidationError) << bad;
  // Returns the position in the list, so "1m" gives 1. Words must match exactly, including case.
  EXPECT_EQ(parseWordIn("1m", {"512k", "1m"}, "--memory"), 1u);
  for (const char* bad : {"", "1M", "1m ", "2m"})
    EXPECT_THROW(parseWordIn(bad, {"512k", "1m"}, "--memory"), CLI::ValidationError) << bad;
  // The message names the option.
  try {
    parseNumberIn("", {25, 43, 50}, "--rows");
    FAIL();
  } catch (const CLI::ValidationError& e) {
    EXPECT_NE(std::string(e.what()).find("--rows"), std::string::npos) << e.what();
  }
}

TEST(OptionValuesTest, InputFilesAreReadWithABound) {
  const std::string path = testsupport::scratch("input.txt");
  std::ofstream(path) << std::string(100, 'x');
  // The bound is inclusive: 100 bytes pass with a limit of 100 and fail with 99.
  EXPECT_EQ(readInputFile(path, 100, "FILE"), std::string(100, 'x'));
  EXPECT_THROW(readInputFile(path, 99, "FILE"), CLI::ValidationError);
  // Empties the file; reading nothing is a valid result, not an error.
  std::ofstream(path, std::ios::trunc).flush();
  EXPECT_EQ(readInputFile(path, 100, "FILE"), "");
  // An endless device stops at the bound; a folder and a missing file have their own messages.
  EXPECT_THROW(readInputFile("/dev/zero", 4096, "FILE"), CLI::ValidationError);
  // Gives an empty string when nothing is thrown, so the searches below fail if a path is
  // accepted.
  const auto message = [](const std::string& p) {
    try {
      readInputFile(p, 4096, "FILE");
    } catch (const CLI::ValidationError& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_NE(message(::testing::TempDir()).find("is a folder"), std::string::npos);
  EXPECT_NE(message("/nonexistent/file").find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace orvane::tools
