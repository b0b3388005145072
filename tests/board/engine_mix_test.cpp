// Every mix with every colour source, against the truth-table reference.
#include <gtest/gtest.h>

#include <string>

#include "tests/board/board_driver.h"
#include "tests/reference/mix_reference.h"

namespace orvane::board {
namespace {

using reference::referenceMix;
using testkit::BoardDriver;

// Runs the 16 mix codes with four colour sources at 4 and 8 bits per pixel and compares pixels
// with a reference function. The enumerators follow the order of the source field in the mix
// register, so their values are shifted straight into it and also index the name table. A
// parameterised test lays down destination and source pixels, programs one mix, feeds the source
// by fill, host words or copy, and checks eight pixels. A second test repeats the mixes over long
// rows with odd ends. Test pixels go down before the mix is programmed, because they are drawn
// with solid fills.
enum class Source { BackgroundRegister, ForegroundRegister, HostData, VideoMemory };

// Read column by column with kSources, each bit position meets all four source and destination
// combinations, so eight pixels exercise a whole truth table.
constexpr uint8_t kDestinations[8] = {0x00, 0xFF, 0x0F, 0xF0, 0x5A, 0xA5, 0x3C, 0xC3};
constexpr uint8_t kSources[8] = {0x00, 0xFF, 0x33, 0xCC, 0x96, 0x69, 0x0F, 0xF0};
// The two register colours are complements (0x6C ^ 0x93 = 0xFF), so reading the wrong register
// flips the source in each bit.
constexpr uint8_t kBackground = 0x6C;
constexpr uint8_t kForeground = 0x93;

struct MixCase {
  int code;
  Source source;
  uint16_t mode;  // 205h: 8 bits per pixel; 204h: 4
};

// The code must be 0-15, as it indexes the string of hex digits.
std::string caseName(const ::testing::TestParamInfo<MixCase>& info) {
  static const char* kNames[] = {"BackgroundRegister", "ForegroundRegister", "HostData",
                                 "VideoMemory"};
  return std::string("Mix") + "0123456789ABCDEF"[info.param.code] + "_" +
         kNames[static_cast<int>(info.param.source)] +
         (info.param.mode == 0x204 ? "_4bpp" : "_8bpp");
}

class MixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixTest, ResultFollowsTheTruthTable) {
  const MixCase& c = GetParam();
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(c.mode));
  BoardDriver drv{board};
  const int bits = c.mode == 0x204 ? 4 : 8;
  // At 4 bits this is 0x0F, and colours, pixels and expected values are all cut to it.
  const uint8_t mask = static_cast<uint8_t>((1u << bits) - 1);

  // Destination row 0, source row 5 (for video memory as the source).
  auto put = [&](int x, int y, uint8_t v) { drv.solidFill(x, y, 1, 1, v); };
  for (int x = 0; x < 8; ++x) {
    put(x, 0, kDestinations[x] & mask);
    put(x, 5, kSources[x] & mask);
  }

  // Host data is 2, so with code 7 the register gets 0x40 | 7 = 0x47.
  const int sourceBits = static_cast<int>(c.source) << 5;
  drv.reg(0xA2E8, kBackground);
  drv.reg(0xA6E8, kForeground);
  drv.reg(0xBAE8, static_cast<uint16_t>(sourceBits | c.code));
  drv.multifunction(0xA, 0);
  switch (c.source) {
    case Source::BackgroundRegister:
    case Source::ForegroundRegister:
      drv.rect(0, 0, 8, 1);
      drv.command(0x40B3);
      break;
    case Source::HostData: {
      drv.rect(0, 0, 8, 1);
      // This command waits for pixels from the host, so the words sent below are what completes
      // it.
      drv.command(0x53B1);
      std::vector<uint16_t> words;
      if (bits == 8) {
        // The left pixel goes in the low byte: sources 0x00 and 0xFF make 0xFF00.
        for (int i = 0; i < 8; i += 2)
          words.push_back(static_cast<uint16_t>(kSources[i] | (kSources[i + 1] << 8)));
      } else {
        // Four pixels a word: low byte first, high nibble first.
        for (int i = 0; i < 8; i += 4) {
          // Sources cut to 0, F, 3 and C give bytes 0x0F and 0x3C, so the first word is 0x3C0F.
          const auto b0 = static_cast<uint8_t>(((kSources[i] & 15) << 4) | (kSources[i + 1] & 15));
          const auto b1 =
              static_cast<uint8_t>(((kSources[i + 2] & 15) << 4) | (kSources[i + 3] & 15));
          words.push_back(static_cast<uint16_t>(b0 | (b1 << 8)));
        }
      }
      drv.sendWords(words);
      break;
    }
    case Source::VideoMemory:
      // A copy takes its source from 86E8h/82E8h, here (0, 5), and its destination from
      // 8EE8h/8AE8h, here (0, 0). Width and height are written less one: 7 means eight pixels and
      // 0 one row.
      drv.reg(0x86E8, 0);
      drv.reg(0x82E8, 5);
      drv.reg(0x8EE8, 0);
      drv.reg(0x8AE8, 0);
      drv.reg(0x96E8, 7);
      drv.multifunction(0, 0);
      drv.command(0xC0B3);
      break;
  }

  for (int x = 0; x < 8; ++x) {
    uint8_t s = 0;
    switch (c.source) {
      case Source::BackgroundRegister: s = kBackground; break;
      case Source::ForegroundRegister: s = kForeground; break;
      default: s = kSources[x]; break;
    }
    const uint8_t expected = referenceMix(c.code, s & mask, kDestinations[x] & mask, bits);
    EXPECT_EQ(board.pixel(x, 0), expected) << "pixel " << x;
  }
  // The strict board records rule violations, so correct pixels alone do not pass.
  EXPECT_TRUE(board.violations().empty());
}

// Two modes, four sources and 16 codes make 128 cases.
std::vector<MixCase> allCases() {
  std::vector<MixCase> out;
  for (uint16_t mode : {0x205, 0x204})
    for (Source s : {Source::BackgroundRegister, Source::ForegroundRegister, Source::HostData,
                     Source::VideoMemory})
      for (int code = 0; code < 16; ++code) out.push_back({code, s, mode});
  return out;
}

INSTANTIATE_TEST_SUITE_P(AllMixesAndSources, MixTest, ::testing::ValuesIn(allCases()), caseName);

// Rows long enough to go many bytes at a time, starting and ending at odd columns: fills with
// a colour register and block copies, every mix, at both depths.
TEST(MixRowTest, LongRowsFollowTheTruthTable) {
  for (uint16_t mode : {0x205, 0x204})
    for (int code = 0; code < 16; ++code)
      for (bool copy : {false, true}) {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << mode << " mix " << code
                                        << (copy ? " copy" : " fill"));
        // A new board per combination keeps registers and pixels from leaking into the next.
        S3Board board{testkit::strictSettings()};
        ASSERT_TRUE(board.setMode(mode));
        BoardDriver drv{board};
        const uint8_t mask = mode == 0x204 ? 0x0F : 0xFF;
        // The two patterns differ in multiplier and offset, so source and destination pair up
        // differently along the row.
        auto d0 = [&](int x) { return static_cast<uint8_t>((x * 37 + 11) & mask); };
        auto s0 = [&](int x) { return static_cast<uint8_t>((x * 91 + 5) & mask); };
        for (int x = 0; x < 200; ++x) {
          drv.solidFill(x, 3, 1, 1, d0(x));
          drv.solidFill(x, 9, 1, 1, s0(x));
        }
        // Columns 3 to 159 are covered, so at 4 bits the row starts and ends on the low nibble of
        // a byte.
        const int x0 = 3, width = 157;
        drv.reg(0xA6E8, 0x5C);
        drv.reg(0xBAE8, static_cast<uint16_t>((copy ? 0x60 : 0x20) | code));
        drv.multifunction(0xA, 0);
        if (copy) {
          // The source starts two columns right of the destination, which is why the expected
          // source below is s0(x + 2).
          drv.reg(0x86E8, x0 + 2);
          drv.reg(0x82E8, 9);
          drv.reg(0x8EE8, x0);
          drv.reg(0x8AE8, 3);
          drv.reg(0x96E8, width - 1);
          drv.multifunction(0, 0);
          drv.command(0xC0B3);
        } else {
          drv.rect(x0, 3, width, 1);
          drv.command(0x40B3);
        }
        // The scan runs past both ends, so columns 0-2 and 160-199 must keep their destination
        // values.
        for (int x = 0; x < 200; ++x) {
          const bool inside = x >= x0 && x < x0 + width;
          const uint8_t s = copy ? s0(x + 2) : static_cast<uint8_t>(0x5C & mask);
          const uint8_t expected =
              inside ? referenceMix(code, s, d0(x), mode == 0x204 ? 4 : 8) : d0(x);
          ASSERT_EQ(board.pixel(x, 3), expected) << "pixel " << x;
        }
        EXPECT_TRUE(board.violations().empty());
      }
}

}  // namespace
}  // namespace orvane::board
