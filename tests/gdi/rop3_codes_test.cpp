/*
 * Holds the table of 256 raster operations to three checks. Each reverse-Polish form is evaluated
 * and must give its own index, each row must equal the one in a reference text file, and a lookup
 * by name or form must give the code or nothing.
 */
#include "gdi/rop3_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::gdi {
namespace {

// Evaluates a reverse-Polish form over the three operands' truth columns, giving the index.
int evaluatePolish(std::string_view polish) {
  // The constant forms have no operands; the loop would take them for binary operators on an empty
  // stack.
  if (polish == "0") return 0x00;
  if (polish == "1") return 0xFF;
  std::vector<int> stack;
  for (char c : polish) {
    switch (c) {
      // Bit i of each column is the operand's value where i = 4P + 2S + D.
      case 'P': stack.push_back(0xF0); break;
      case 'S': stack.push_back(0xCC); break;
      case 'D': stack.push_back(0xAA); break;
      case 'n': stack.back() ^= 0xFF; break;
      default: {
        // DPSoon: F0 | CC = FC, AA | FC = FE, inverted 01, its index.
        const int b = stack.back();
        stack.pop_back();
        int& a = stack.back();
        a = c == 'a' ? (a & b) : c == 'o' ? (a | b) : (a ^ b);
      }
    }
  }
  EXPECT_EQ(stack.size(), 1u) << polish;
  return stack.back();
}

TEST(Rop3CodesTest, EveryFormComputesItsIndexAndEveryCodeCarriesIt) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(evaluatePolish(kRop3Codes[i].polish), i) << kRop3Codes[i].polish;
    // The shift keeps the top byte, so that must be zero too.
    EXPECT_EQ(kRop3Codes[i].code >> 16, static_cast<uint32_t>(i));
  }
}

// The published table, line by line: index, the whole 32-bit code (its low word is the
// operation's encoding for drivers that compile it), the form and the name.
TEST(Rop3CodesTest, EveryCodeFormAndNameIsThePublishedOne) {
  std::ifstream in(ORVANE_ROP3_CODES);
  ASSERT_TRUE(in) << ORVANE_ROP3_CODES;
  std::vector<bool> seen(256, false);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string index, code, polish, name;
    // A row without a name leaves `name` empty, and the entry's must match.
    fields >> index >> code >> polish >> name;
    const int i = std::stoi(index, nullptr, 16);
    // Checked before `seen` is indexed; a repeated index fails here, a missing one at the final
    // count.
    ASSERT_TRUE(i >= 0 && i < 256 && !seen[i]) << line;
    seen[i] = true;
    EXPECT_EQ(kRop3Codes[i].code, std::stoul(code, nullptr, 16)) << line;
    EXPECT_EQ(kRop3Codes[i].polish, polish) << line;
    EXPECT_EQ(kRop3Codes[i].name, name) << line;
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST(Rop3CodesTest, NamesAndFormsFindTheirCodes) {
  // Names match in either case, forms only as written.
  const struct {
    const char* name;
    std::optional<uint32_t> code;
  } cases[] = {
      {"SRCCOPY", 0x00CC0020},  {"srccopy", 0x00CC0020},    {"PATINVERT", 0x005A0049},
      {"DPSoon", 0x00010289},   {"0", 0x00000042},          {"1", 0x00FF0062},
      {"dpsoon", std::nullopt}, {"SRCCOPYX", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(rop3CodeByName(c.name), c.code) << c.name;
}

}  // namespace
}  // namespace orvane::gdi
