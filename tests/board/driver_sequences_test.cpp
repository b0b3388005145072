// The register sequences the display driver issues, in its order and with its waits, run on a
// strict board: each must execute as described and raise no protocol violation.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;
using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// Plays whole drawing and readback sequences into the board's ports and compares the resulting
// pixels with values computed on the CPU. A test calls start first, because board and driver are
// null until then, and plants its pixels before programming registers of its own. The usual path
// is wait for queue room, set mixes, position and size, write the command to 0x9AE8, then stream
// data through 0xE2E8 or wait and read it there. TearDown finally requires that the board has
// recorded no violations.
class SequenceTest : public ::testing::Test {
 protected:
  // Replaces both board and driver, so a test that loops over modes begins each round with fresh
  // video memory and must take its reference to *drv again after the call.
  void start(uint16_t mode, uint32_t memory = 1u << 20) {
    board = std::make_unique<S3Board>(testkit::strictSettings(memory));
    ASSERT_TRUE(board->setMode(mode));
    drv = std::make_unique<BoardDriver>(*board);
  }
  // The default engine clip of the S3 builds: columns 0-1023, rows 0-1021.
  void defaultClip() {
    // Four queue entries for the four writes below. The top four bits of a 0xBEE8 word pick the
    // register and the rest is its value: 0x43FF puts 1023 in register 4, 0x33FD puts 1021 in
    // register 3.
    drv->waitQueue(4);
    drv->out16(0xBEE8, 0x2000);
    drv->out16(0xBEE8, 0x1000);
    drv->out16(0xBEE8, 0x43FF);
    drv->out16(0xBEE8, 0x33FD);
  }
  // Goes through the engine like any other fill, so it changes engine state; use it before a
  // sequence, not in the middle of one.
  void put(int x, int y, uint8_t v) { drv->solidFill(x, y, 1, 1, v); }
  void TearDown() override {
    if (board) {
      EXPECT_TRUE(board->violations().empty());
    }
  }

  // Declared before drv so that the driver, which refers to the board, is destroyed first.
  std::unique_ptr<S3Board> board;
  std::unique_ptr<BoardDriver> drv;
};

TEST_F(SequenceTest, HardwareInitialisationClearsExactlyTheVisibleScreen) {
  for (auto [mode, width, height] : {std::tuple{0x205, 1024, 768}, std::tuple{0x203, 800, 600},
                                     std::tuple{0x201, 640, 480}, std::tuple{0x301, 640, 480}}) {
    start(static_cast<uint16_t>(mode));
    auto mem = board->videoMemory();
    // The whole memory gets a marker value, so a clear that is too wide or too tall shows as a
    // lost 0x99 just outside the screen.
    std::fill(mem.begin(), mem.end(), uint8_t{0x99});
    BoardDriver& d = *drv;
    d.waitIdle();
    d.out16(0xAAE8, 0xFF);
    d.out16(0x86E8, 0);
    d.out16(0x82E8, 0);
    d.out16(0xA2E8, 0);
    // Sizes are programmed as count minus one. The largest height gives 767 (0x2FF), which leaves
    // the top four bits of the 0xBEE8 word zero and so still addresses register 0.
    d.out16(0x96E8, static_cast<uint16_t>(width - 1));
    d.out16(0xBEE8, static_cast<uint16_t>(height - 1));
    d.waitIdle();
    d.out16(0xB6E8, 0x07);
    d.out16(0xBAE8, 0x07);
    d.out16(0xBEE8, 0xA000);
    d.out16(0x9AE8, 0x40B3);
    d.waitIdle();
    EXPECT_EQ(board->pixel(0, 0), 0);
    EXPECT_EQ(board->pixel(width - 1, height - 1), 0);
    // At 1024 pixels the screen is as wide as the grid and has no column to its right to check.
    if (width < board->gridWidth()) {
      EXPECT_EQ(board->pixel(width, 0), 0x99);
    }
    EXPECT_EQ(board->pixel(0, height), 0x99);
  }
}

TEST_F(SequenceTest, WriteScreenColor8RowPathWithMixAndOddWidth) {
  start(0x205);
  defaultClip();
  const Bytes bitmap = {0x10, 0x21, 0x32, 0x43, 0x54, 0, 0, 0,  // bmWidthBytes 8, width 5
                        0x65, 0x76, 0x87, 0x98, 0xA9, 0, 0, 0};
  // Row 31 starts as 0x0F and row 30 as 0, so the xor must give the plain source in the first row
  // and source ^ 0x0F in the second.
  for (int x = 0; x < 5; ++x) put(200 + x, 31, 0x0F);
  const int width = 5, mix = 0x5;  // S xor D
  BoardDriver& d = *drv;
  d.waitIdle();
  d.out16(0xBEE8, 0xA080);
  d.out16(0xBEE8, 0x0000);
  d.waitQueue(8);
  d.out16(0xB6E8, 0x40 | mix);
  d.out16(0xBAE8, 0x40 | mix);
  d.out16(0x96E8, width - 1);
  // A command per row lets the source skip the padding between scans: the rows lie 8 bytes apart
  // but send just 5 pixels.
  for (int r = 0; r < 2; ++r) {
    d.waitQueue(3);
    d.out16(0x86E8, 200);
    d.out16(0x82E8, static_cast<uint16_t>(30 + r));
    d.out16(0x9AE8, 0x53B1);
    const uint8_t* row = &bitmap[r * 8];
    Words words;
    // Pairs go out with the left pixel in the low byte, and the odd last pixel travels alone: row
    // 0 becomes 0x2110, 0x4332, 0x0054. The spare high byte falls outside the width, which the
    // check of column 205 confirms.
    for (int i = 0; i + 1 < width; i += 2)
      words.push_back(static_cast<uint16_t>(row[i] | (row[i + 1] << 8)));
    words.push_back(row[width - 1]);
    d.sendWords(words);
  }
  for (int x = 0; x < width; ++x) {
    EXPECT_EQ(board->pixel(200 + x, 30), bitmap[x]);
    EXPECT_EQ(board->pixel(200 + x, 31), bitmap[8 + x] ^ 0x0F);
  }
  EXPECT_EQ(board->pixel(205, 30), 0);
}

TEST_F(SequenceTest, WriteScreenColor8TranslatedRowSendsHighByteFirst) {
  start(0x205);
  defaultClip();
  std::array<uint8_t, 256> t;
  // An inverting table makes a skipped translation visible: 1, 2, 3 become 0xFE, 0xFD, 0xFC.
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(255 - i);
  const Bytes row = {1, 2, 3};
  BoardDriver& d = *drv;
  d.waitIdle();
  d.out16(0xBEE8, 0xA080);
  d.out16(0xBEE8, 0x0000);
  d.waitQueue(8);
  d.out16(0xB6E8, 0x47);
  d.out16(0xBAE8, 0x47);
  d.out16(0x96E8, 2);
  d.waitQueue(3);
  d.out16(0x86E8, 10);
  d.out16(0x82E8, 10);
  // Without the 0x1000 bit of 0x53B1 the high byte is the left pixel, so the words are 0xFEFD and
  // 0xFCFC. The last pixel fills both halves; the copy in the low byte lies past the width and is
  // not drawn.
  d.out16(0x9AE8, 0x43B1);
  d.sendWords(
      {static_cast<uint16_t>((t[1] << 8) | t[2]), static_cast<uint16_t>((t[3] << 8) | t[3])});
  for (int x = 0; x < 3; ++x) EXPECT_EQ(board->pixel(10 + x, 10), t[row[x]]);
}

TEST_F(SequenceTest, ReadScreenColor8BothByteOrders) {
  start(0x205);
  for (int x = 0; x < 5; ++x) put(40 + x, 7, static_cast<uint8_t>(0xA0 + x));
  BoardDriver& d = *drv;
  d.waitQueue(8);
  d.out16(0xAEE8, 0xFF);
  d.out16(0xBEE8, 0xA000);
  d.out16(0x96E8, 4);
  // The two commands differ in bit 0x1000 alone, which swaps the bytes of the words delivered.
  // Position is set again for the second read, while the size is left as programmed.
  for (uint16_t command : {0x53B0, 0x43B0}) {
    d.waitQueue(3);
    d.out16(0x86E8, 40);
    d.out16(0x82E8, 7);
    d.out16(0x9AE8, command);
    d.waitReadData();
    // Five pixels need three words. The unused half of the last one reads as zero, and it is the
    // high or the low half depending on the byte order.
    Words w(3);
    board->readString16(0xE2E8, w.data(), 3);
    if (command == 0x53B0)
      EXPECT_EQ(w, (Words{0xA1A0, 0xA3A2, 0x00A4}));
    else
      EXPECT_EQ(w, (Words{0xA0A1, 0xA2A3, 0xA400}));
  }
}

TEST_F(SequenceTest, ScreenColor4TransfersBothWays) {
  start(0x204);
  defaultClip();
  BoardDriver& d = *drv;
  // Write six pixels 1..6 at x = 9, four to a word.
  d.waitIdle();
  d.out16(0xBEE8, 0xA080);
  d.out16(0xBEE8, 0x0000);
  d.waitQueue(8);
  d.out16(0xB6E8, 0x47);
  d.out16(0xBAE8, 0x47);
  d.out16(0x96E8, 5);
  d.waitQueue(3);
  d.out16(0x86E8, 9);
  d.out16(0x82E8, 4);
  d.out16(0x9AE8, 0x53B1);
  // The low byte goes first and its high nibble is the left pixel, so 0x3412, 0x0056 unpacks to 1,
  // 2, 3, 4, 5, 6. Packing starts at the rectangle's left edge, even at the odd column 9.
  d.sendWords({0x3412, 0x0056});
  for (int x = 0; x < 6; ++x) EXPECT_EQ(board->pixel(9 + x, 4), x + 1);
  // Read five of them back from x = 10, two pixels per 8-bit transfer in the word's low byte.
  d.waitQueue(8);
  d.out16(0xBEE8, 0xA000);
  d.out16(0x96E8, 4);
  d.out16(0xBEE8, 0x0000);
  d.waitQueue(3);
  d.out16(0x86E8, 10);
  d.out16(0x82E8, 4);
  // This command moves one byte per read. Pixels 2 to 6 arrive as 0x23, 0x45 and 0x60, the odd
  // last one in the high nibble with zero below it.
  d.out16(0x9AE8, 0x41B0);
  d.waitReadData();
  EXPECT_EQ(d.in16(0xE2E8), 0x0023);
  EXPECT_EQ(d.in16(0xE2E8), 0x0045);
  EXPECT_EQ(d.in16(0xE2E8), 0x0060);
}

TEST_F(SequenceTest, MonochromeBitmapExpansionInOneCommandWithPhase) {
  start(0x205);
  defaultClip();
  // A 48-pixel-wide monochrome bitmap (6 bytes a scan); put 10 pixels from source x = 13.
  const int bmWidthBytes = 6, height = 3, width = 10, sx = 13, x = 100, y = 20;
  Bytes bits(bmWidthBytes * height);
  for (size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
  // The leftmost pixel of a byte is its highest bit.
  auto bitAt = [&](int r, int c) { return (bits[r * bmWidthBytes + c / 8] >> (7 - c % 8)) & 1; };
  const uint8_t textColor = 0x11, backgroundColor = 0xEE, mix = 0x7;
  BoardDriver& d = *drv;
  d.waitIdle();
  d.out16(0xBEE8, 0xA080);
  d.out16(0xBEE8, 0x0000);
  d.waitQueue(8);
  // Clear bits draw in the colour at 0xA2E8 and set bits in the one at 0xA6E8. A set bit means
  // background here, hence the text colour in the first register.
  d.out16(0xA2E8, textColor);
  d.out16(0xA6E8, backgroundColor);
  d.out16(0xB6E8, mix);
  d.out16(0xBAE8, 0x20 | mix);
  // The clip does the trimming to ten pixels. The command itself draws whole 48-pixel scans from a
  // byte boundary, so the surplus on both sides must be cut off by columns 100 and 109.
  d.out16(0xBEE8, static_cast<uint16_t>(0x2000 | x));
  d.out16(0xBEE8, static_cast<uint16_t>(0x4000 | (x + width - 1)));
  // Source x = 13 lies 5 bits into its byte, so drawing starts 5 columns early, at 95, and bit 13
  // lands on column 100. Here n is (10 + 5 + 21) / 8 = 4 bytes.
  const int phase = sx & 7, startColumn = x - phase, n = (width + phase + 21) / 8;
  d.waitQueue(1);
  d.out16(0x96E8, static_cast<uint16_t>(((width + phase + 21) & 0x7F8) - 1));
  d.waitQueue(2);
  // Replaces the width written just before: the command covers 48 columns, a full scan of 6 bytes,
  // so consecutive scans can be streamed without gaps.
  d.out16(0x96E8, static_cast<uint16_t>(8 * bmWidthBytes - 1));
  d.out16(0xBEE8, height - 1);
  d.waitQueue(8);
  d.out16(0x86E8, static_cast<uint16_t>(startColumn));
  d.out16(0x82E8, y);
  d.out16(0x9AE8, 0x53B3);
  // The stream begins one byte into the bitmap and the last scan stops after n bytes: 18 - (6 - 4)
  // = 16. The final byte read is bits[16], still inside the 18-byte buffer.
  const size_t count = static_cast<size_t>(bmWidthBytes * height - (bmWidthBytes - n));
  const uint8_t* stream = &bits[sx / 8];
  Words words;
  for (size_t i = 0; i < count; i += 2)
    words.push_back(static_cast<uint16_t>(stream[i] | (i + 1 < count ? stream[i + 1] << 8 : 0)));
  d.sendWords(words);
  // The narrow clip would cut later drawing, so the left and right edges go back to 0 and 1023.
  d.waitQueue(2);
  d.out16(0xBEE8, 0x2000);
  d.out16(0xBEE8, 0x43FF);
  d.waitIdle();
  for (int r = 0; r < height; ++r) {
    for (int i = 0; i < width; ++i)
      EXPECT_EQ(board->pixel(x + i, y + r), bitAt(r, sx + i) ? backgroundColor : textColor) << i;
    EXPECT_EQ(board->pixel(x - 1, y + r), 0);
    EXPECT_EQ(board->pixel(x + width, y + r), 0);
  }
}

TEST_F(SequenceTest, ColourPatternFillStagesWidensAndCopiesInBlocks) {
  start(0x205);
  defaultClip();
  std::array<std::array<uint8_t, 8>, 8> pattern;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) pattern[r][c] = static_cast<uint8_t>(0x10 * r + c + 1);
  const int x = 10, y = 100, w = 1000, h = 20, ox = 3, oy = 5, mix = 0x7;
  BoardDriver& d = *drv;
  // Stage the pattern rotated to the origin at row 1014.
  d.waitIdle();
  // Eight rows from 1014 end at 1021, the last row the default clip lets through.
  d.out16(0x82E8, 1014);
  d.out16(0x86E8, x);
  d.out16(0xBAE8, 0x47);
  d.out16(0x96E8, 7);
  d.out16(0xBEE8, 7);
  d.out16(0xBEE8, 0xA000);
  d.out16(0x9AE8, 0x53B1);
  Words staged;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; c += 2)
      staged.push_back(static_cast<uint16_t>(pattern[(r + oy) & 7][(c + ox) & 7] |
                                             (pattern[(r + oy) & 7][(c + 1 + ox) & 7] << 8)));
  d.sendWords(staged);
  // Widen across the strip by doubling copies, always from column x.
  d.waitQueue(6);
  d.out16(0x82E8, 1014);
  d.out16(0x86E8, x);
  d.out16(0xBEE8, 7);
  d.out16(0xBEE8, 0xA000);
  d.out16(0xBAE8, 0x67);
  std::vector<int> spans;
  // Source position and height are set once and hold for the whole loop; width and destination
  // change. The spans 8, 16, 32 and 64 fill up to column 137, then the rest, 1010 - 138 = 872,
  // goes in one copy. That copy overlaps its source and reads pixels it has just written, which
  // works because it runs left to right at a distance of 128, a multiple of the pattern width.
  for (int s = 8, c = x + 8;;) {
    d.waitQueue(4);
    d.out16(0x96E8, static_cast<uint16_t>(s - 1));
    d.out16(0x8EE8, static_cast<uint16_t>(c));
    d.out16(0x8AE8, 1014);
    d.out16(0x9AE8, 0xC0B3);
    spans.push_back(s);
    c += s;
    if (c >= x + w) break;
    s = (2 * s >= 128 || c + 2 * s >= x + w) ? x + w - c : 2 * s;
  }
  EXPECT_EQ(spans, (std::vector<int>{8, 16, 32, 64, 872}));
  // Copy blocks of eight rows, the bottom clip trimming the last.
  d.waitQueue(7);
  // Right edge 1009 and bottom edge 119, the last column and row of the target.
  d.out16(0xBEE8, static_cast<uint16_t>(0x4000 | (x + w - 1)));
  d.out16(0xBEE8, static_cast<uint16_t>(0x3000 | (y + h - 1)));
  d.out16(0xBAE8, 0x60 | mix);
  d.out16(0x96E8, w - 1);
  d.out16(0xBEE8, 7);
  d.out16(0x82E8, 1014);
  d.out16(0x86E8, x);
  // Twenty rows take three blocks, at 100, 108 and 116. The third would reach row 123 and is cut
  // after 119 by the bottom clip. The source position is not written again.
  for (int k = 0; k < (h + 7) / 8; ++k) {
    d.waitQueue(3);
    d.out16(0x8EE8, x);
    d.out16(0x8AE8, static_cast<uint16_t>(y + 8 * k));
    d.out16(0x9AE8, 0xC0B3);
  }
  d.waitQueue(2);
  d.out16(0xBEE8, 0x43FF);
  d.out16(0xBEE8, 0x33FD);
  // Mismatches are counted, so a broken fill gives one failure and not thousands.
  int wrong = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (board->pixel(x + i, y + j) != pattern[(oy + j) & 7][(ox + i) & 7]) ++wrong;
  EXPECT_EQ(wrong, 0);
  for (int i = 0; i < w; ++i) EXPECT_EQ(board->pixel(x + i, y + h), 0);
  EXPECT_EQ(board->pixel(x + w, y), 0);
}

TEST_F(SequenceTest, TwoColourPatternFillThroughThePatternPort) {
  start(0x205);
  defaultClip();
  const uint8_t rows[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
  const int x = 5, y = 3, w = 30, h = 10, ox = 2, oy = 1, mix = 0x7;
  const uint8_t bg = 0x22, fg = 0xDD;
  BoardDriver& d = *drv;
  d.waitQueue(7);
  d.out16(0xBEE8, 0xA080);
  d.out16(0xA2E8, bg);
  d.out16(0xA6E8, fg);
  d.out16(0xB6E8, mix);
  d.out16(0xBAE8, 0x20 | mix);
  d.out16(0x96E8, w - 1);
  d.out16(0xBEE8, 0x0000);
  for (int k = 0; k < h; ++k) {
    const uint8_t b = rows[(oy + k) & 7];
    // Turns the row left by the origin so that its top bit belongs to the first column drawn: 0x42
    // turned by 2 is 0x09. With a zero origin the right shift is by 8, which yields 0 in int
    // arithmetic and leaves b unchanged.
    const auto rotated = static_cast<uint8_t>((b << (ox & 7)) | (b >> (8 - (ox & 7))));
    d.waitQueue(8);
    d.out16(0x86E8, x);
    d.out16(0x82E8, static_cast<uint16_t>(y + k));
    d.out16(0x9AE8, 0x53B3);
    // A single word serves all 30 columns of the row, so it has to repeat across them; equal bytes
    // in both halves keep the 8-pixel period.
    d.out16(0xB2E8, static_cast<uint16_t>(rotated | (rotated << 8)));
  }
  d.waitIdle();
  for (int k = 0; k < h; ++k)
    for (int i = 0; i < w; ++i) {
      const bool on = (rows[(oy + k) & 7] >> (7 - ((ox + i) & 7))) & 1;
      EXPECT_EQ(board->pixel(x + i, y + k), on ? fg : bg) << i << "," << k;
    }
}

// A display mode paired with the highest colour value its pixels can hold, which also serves as
// the mask of all its planes.
struct GlyphCase {
  uint16_t mode;
  uint8_t maxColorIndex;
};

class GlyphCacheTest : public SequenceTest, public ::testing::WithParamInterface<GlyphCase> {};

// Both glyphs share one cell of video memory, told apart by the plane mask: the write mask keeps
// an upload from touching the other glyph, and the read mask picks which one a draw sees.
TEST_P(GlyphCacheTest, GlyphsKeptInOnePlaneEachExpandInTheTextColour) {
  start(GetParam().mode);
  defaultClip();
  const uint8_t maxColorIndex = GetParam().maxColorIndex;
  // Two 10 x 3 glyphs at the same place in planes 2 and 1; columns of 8 pixels, row by row.
  const std::array<std::array<uint8_t, 2>, 3> glyphA = {{{0xF0, 0xC0}, {0x0F, 0x00}, {0xAA, 0x40}}};
  const std::array<std::array<uint8_t, 2>, 3> glyphB = {{{0xFF, 0xC0}, {0x00, 0x00}, {0x81, 0x80}}};
  const int gx = 64, gy = 768, width = 10;
  BoardDriver& d = *drv;
  auto upload = [&](const std::array<std::array<uint8_t, 2>, 3>& g, uint8_t plane) {
    d.waitQueue(8);
    d.out16(0xBEE8, 0x0000);
    d.out16(0xBEE8, 0xA080);
    // Clear bits use the first mix and set bits the second. They write zeros and ones without a
    // colour, so the selected plane ends up as an exact copy of the glyph bits.
    d.out16(0xB6E8, 0x01);
    d.out16(0xBAE8, 0x02);
    d.out16(0xAAE8, plane);
    d.out16(0x96E8, width - 1);
    for (int r = 0; r < 3; ++r) {
      d.waitQueue(4);
      d.out16(0x86E8, gx);
      d.out16(0x82E8, static_cast<uint16_t>(gy + r));
      d.out16(0x9AE8, 0x41B3);
      // Ten pixels take two bytes per row; the low six bits of the second lie beyond the width.
      d.sendBytes({g[r][0], g[r][1]});
    }
    d.waitQueue(1);
    // Opens all planes again; otherwise the following fill and text would reach just the glyph's
    // plane.
    d.out16(0xAAE8, maxColorIndex);
  };
  upload(glyphA, 0x02);
  upload(glyphB, 0x01);
  auto on = [](const std::array<std::array<uint8_t, 2>, 3>& g, int r, int c) {
    return (g[r][c / 8] >> (7 - c % 8)) & 1;
  };
  const uint8_t text = 0x0C & maxColorIndex, background = 0x03;
  // A background other than zero under both glyphs, so the transparent draw can be seen to leave
  // it alone.
  drv->solidFill(300, 40, 40, 3, 0x05);
  auto draw = [&](uint8_t plane, int penX, uint16_t backgroundMix) {
    d.waitQueue(7);
    d.out16(0xA2E8, background);
    d.out16(0xA6E8, text);
    d.out16(0xB6E8, backgroundMix);
    d.out16(0xBAE8, 0x27);
    // Makes the source plane choose the mix for each pixel: a set bit draws the text colour, a
    // clear bit follows backgroundMix, where 0x07 paints the background and 0x03 keeps what is
    // there.
    d.out16(0xBEE8, 0xA0C0);
    d.out16(0xBEE8, 2);
    d.waitQueue(7);
    // Keeps eleven bits, so a negative pen position would go out in two's complement form without
    // spilling into higher bits.
    d.out16(0x8EE8, static_cast<uint16_t>(penX & 0x7FF));
    d.out16(0x8AE8, 40);
    d.out16(0x96E8, width - 1);
    d.out16(0xAEE8, plane);
    d.out16(0x86E8, gx);
    d.out16(0x82E8, gy);
    d.out16(0x9AE8, 0xC0B3);
  };
  draw(0x02, 300, 0x07);  // opaque
  draw(0x01, 320, 0x03);  // transparent
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < width; ++c) {
      EXPECT_EQ(board->pixel(300 + c, 40 + r), on(glyphA, r, c) ? text : background) << r << c;
      EXPECT_EQ(board->pixel(320 + c, 40 + r), on(glyphB, r, c) ? text : 0x05) << r << c;
    }
}

INSTANTIATE_TEST_SUITE_P(BothDepths, GlyphCacheTest,
                         ::testing::Values(GlyphCase{0x205, 0xFF}, GlyphCase{0x204, 0x0F}),
                         [](const auto& info) {
                           return info.param.mode == 0x204 ? "Bpp4" : "Bpp8";
                         });

TEST_F(SequenceTest, ScanlineTwoColourRunSendsRotatedRowBytes) {
  start(0x205);
  defaultClip();
  const uint8_t rowByte = 0xC3;
  const int y = 9, runStart = 13, length = 21;
  const uint8_t ones = 0x77, zeros = 0x44;
  BoardDriver& d = *drv;
  d.waitQueue(2);
  d.out16(0xBAE8, 0x27);
  d.out16(0xB6E8, 0x07);
  d.waitQueue(6);
  d.out16(0xBEE8, 0xA080);
  d.out16(0xBEE8, 0x0000);
  d.out16(0xA6E8, ones);
  d.out16(0xA2E8, zeros);
  d.out16(0x82E8, y);
  d.waitQueue(4);
  d.out16(0x82E8, y);
  d.out16(0x86E8, runStart);
  d.out16(0x96E8, length - 1);
  d.out16(0x9AE8, 0x43B3);
  const int rot = runStart % 8;
  // The pattern is tied to screen columns, while the transfer starts at the run. Column 13 is bit
  // position 5, so 0xC3 turned left by 5 gives 0x78.
  const auto rotated = static_cast<uint8_t>((rowByte << rot) | (rowByte >> (8 - rot)));
  d.waitQueue(8);
  // 21 pixels round up to two words. Both halves hold the same byte, so the byte order of the
  // command does not matter.
  d.sendWords(Words((length + 15) / 16, static_cast<uint16_t>(rotated | (rotated << 8))));
  d.waitIdle();
  for (int x = runStart; x < runStart + length; ++x)
    EXPECT_EQ(board->pixel(x, y), ((rowByte >> (7 - x % 8)) & 1) ? ones : zeros) << x;
  EXPECT_EQ(board->pixel(runStart + length, y), 0);
}

class ColourSpanTest : public SequenceTest, public ::testing::WithParamInterface<uint16_t> {};

TEST_P(ColourSpanTest, ColourPatternSpanGivesTheSamePixelsAtBothDepths) {
  start(GetParam());
  defaultClip();
  const bool bpp4 = board->gridBitsPerPixel() == 4;
  const uint8_t row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const int y = 2, x0 = 5, n = 11;
  uint8_t rotated[8];
  // Starting at column 5 the sequence becomes 6, 7, 8, 1, 2, 3, 4, 5; its values fit in four bits,
  // so both depths can expect the same pixels.
  for (int i = 0; i < 8; ++i) rotated[i] = row[(x0 + i) % 8];
  BoardDriver& d = *drv;
  d.waitQueue(2);
  d.out16(0xBAE8, 0x47);
  d.out16(0xB6E8, 0x07);
  d.waitQueue(1);
  d.out16(0xBEE8, 0xA000);
  d.waitQueue(4);
  d.out16(0x82E8, y);
  d.out16(0x86E8, x0);
  d.out16(0x96E8, n - 1);
  d.out16(0x9AE8, 0x53B1);
  d.waitQueue(8);
  Words words;
  if (!bpp4) {
    // Six words for eleven pixels; the twelfth byte falls past the width.
    for (int i = 0; i < (n + 1) / 2; ++i)
      words.push_back(
          static_cast<uint16_t>(rotated[(2 * i) % 8] | (rotated[(2 * i + 1) % 8] << 8)));
  } else {
    // Eight pixels pack into four bytes, 0x67, 0x81, 0x23, 0x45, and the byte index wraps at 4.
    // Three words cover the span: 0x8167, 0x4523, 0x8167.
    uint8_t packed[4];
    for (int i = 0; i < 4; ++i)
      packed[i] = static_cast<uint8_t>((rotated[2 * i] << 4) | rotated[2 * i + 1]);
    for (int i = 0; i < (n + 3) / 4; ++i)
      words.push_back(static_cast<uint16_t>(packed[(2 * i) % 4] | (packed[(2 * i + 1) % 4] << 8)));
  }
  d.sendWords(words);
  d.waitIdle();
  for (int x = x0; x < x0 + n; ++x) EXPECT_EQ(board->pixel(x, y), row[x % 8]) << x;
  EXPECT_EQ(board->pixel(x0 + n, y), 0);
}

INSTANTIATE_TEST_SUITE_P(BothDepths, ColourSpanTest, ::testing::Values(0x205, 0x204),
                         [](const auto& info) { return info.param == 0x204 ? "Bpp4" : "Bpp8"; });

TEST_F(SequenceTest, DibBandGoesBottomRowFirstInNarrowTransfers) {
  for (uint16_t mode : {0x205, 0x204}) {
    start(mode);
    defaultClip();
    const bool bpp4 = mode == 0x204;
    // Scans bottom-up: scan 0 lands on the bottom row (y = 11), scan 1 above it.
    const Bytes scans[2] = {{1, 2, 3}, {4, 5, 6}};
    BoardDriver& d = *drv;
    d.waitIdle();
    d.out16(0xBEE8, 0xA000);
    d.out16(0xBAE8, 0x47);
    d.out16(0xB6E8, 0x47);
    d.out16(0x86E8, 50);
    // The start is the bottom row, because this command steps upwards from 11 to 10 within a
    // single two-row transfer.
    d.out16(0x82E8, 11);
    d.out16(0x96E8, 2);
    d.out16(0xBEE8, 1);
    d.waitQueue(2);
    d.out16(0x9AE8, 0x5171);
    for (const Bytes& s : scans) {
      // A scan starts on a new byte, so at four bits the first one is sent as 0x12, 0x30 with an
      // unused low nibble.
      if (bpp4)
        d.sendBytes({static_cast<uint8_t>((s[0] << 4) | s[1]), static_cast<uint8_t>(s[2] << 4)});
      else
        d.sendBytes(s);
    }
    d.waitIdle();
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(board->pixel(50 + c, 11), scans[0][c]);
      EXPECT_EQ(board->pixel(50 + c, 10), scans[1][c]);
    }
  }
}

TEST_F(SequenceTest, RunLengthEncoderReadsTheAreaBottomUp) {
  for (uint16_t mode : {0x205, 0x204}) {
    start(mode);
    const bool bpp4 = mode == 0x204;
    for (int c = 0; c < 3; ++c) {
      put(60 + c, 21, static_cast<uint8_t>(c + 1));
      put(60 + c, 20, static_cast<uint8_t>(c + 7));
    }
    BoardDriver& d = *drv;
    d.waitIdle();
    d.out16(0x86E8, 60);
    d.out16(0x82E8, 21);
    d.out16(0x96E8, 2);
    d.out16(0xBEE8, 0xA000);
    d.out16(0xBEE8, 1);
    d.out16(0x9AE8, 0x4130);
    d.waitReadData();
    Bytes got;
    // Three bytes a row at eight bits, two at four bits, where the odd pixel leaves a zero low
    // nibble before the next row begins.
    for (int i = 0; i < (bpp4 ? 4 : 6); ++i) got.push_back(d.in8(0xE2E8));
    if (bpp4)
      EXPECT_EQ(got, (Bytes{0x12, 0x30, 0x78, 0x90}));
    else
      EXPECT_EQ(got, (Bytes{1, 2, 3, 7, 8, 9}));
  }
}

TEST_F(SequenceTest, UpdateColorsRemapsRowsInPlace) {
  start(0x205);
  defaultClip();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) put(30 + x, 60 + y, static_cast<uint8_t>(10 * y + x));
  std::array<uint8_t, 256> t;
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i + 100);
  const int startX = 30, startY = 60, extX = 5, extY = 2;
  BoardDriver& d = *drv;
  d.waitQueue(8);
  d.out16(0xAEE8, 0xFF);
  d.out16(0xAAE8, 0xFF);
  while (d.in16(0x9AE8) & 0x0100) d.in16(0xE2E8);
  d.out16(0xBAE8, 0x47);
  d.out16(0xB6E8, 0x47);
  // A row is read completely before it is written back, because both transfers share the data port
  // and the same pixels. Pixel 11 at (31, 61), for example, comes back as 111.
  for (int y = startY; y < startY + extY; ++y) {
    d.waitQueue(5);
    d.out16(0x86E8, startX);
    d.out16(0x82E8, static_cast<uint16_t>(y));
    d.out16(0x96E8, extX - 1);
    d.out16(0xBEE8, 0x0000);
    d.out16(0x9AE8, 0x53F8);
    d.waitReadData();
    Bytes line;
    for (int i = 0; i < extX / 2; ++i) {
      const uint16_t w = d.in16(0xE2E8);
      line.push_back(t[w & 0xFF]);
      line.push_back(t[w >> 8]);
    }
    // The fifth pixel arrives alone in the low byte of a third word; the high byte is ignored.
    line.push_back(t[d.in16(0xE2E8) & 0xFF]);
    // The position is set again for the write, while width and height still hold from the read.
    d.waitQueue(3);
    d.out16(0x86E8, startX);
    d.out16(0x82E8, static_cast<uint16_t>(y));
    d.out16(0x9AE8, 0x53F9);
    d.waitQueue(1);
    for (int i = 0; i < extX / 2; ++i)
      d.out16(0xE2E8, static_cast<uint16_t>(line[2 * i] | (line[2 * i + 1] << 8)));
    d.out16(0xE2E8, line[extX - 1]);
  }
  d.waitQueue(2);
  d.out16(0xBAE8, 0x27);
  d.out16(0xB6E8, 0x27);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(board->pixel(30 + x, 60 + y), t[10 * y + x]);
}

TEST_F(SequenceTest, ScanRowReadAtFourBitsFourPixelsAWord) {
  start(0x204);
  for (int x = 0; x < 7; ++x) put(1017 + x, 5, static_cast<uint8_t>(x + 3));
  const int n = 7;
  BoardDriver& d = *drv;
  d.waitQueue(7);
  d.out16(0xAEE8, 0x0F);
  d.out16(0xBEE8, 0xA000);
  d.out16(0x96E8, n - 1);
  d.out16(0xBEE8, 0x0000);
  d.out16(0x86E8, 1017);
  d.out16(0x82E8, 5);
  d.out16(0x9AE8, 0x53B0);
  d.waitReadData();
  Bytes pixels;
  // Two words give eight pixels for the seven requested, and the resize below drops the filler.
  // The bytes arrive as 0x34, 0x56, 0x78 and 0x90.
  while (pixels.size() < static_cast<size_t>(n)) {
    const uint16_t w = d.in16(0xE2E8);
    for (uint8_t b : {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}) {
      pixels.push_back(b >> 4);
      pixels.push_back(b & 0x0F);
    }
  }
  pixels.resize(n);
  EXPECT_EQ(pixels, (Bytes{3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(SequenceTest, SinglePixelWriteAndReadBack) {
  for (uint16_t mode : {0x205, 0x204}) {
    start(mode);
    defaultClip();
    const bool bpp4 = mode == 0x204;
    BoardDriver& d = *drv;
    d.waitIdle();
    d.out16(0xBAE8, 0x20 | 0x7);
    d.out16(0xA6E8, bpp4 ? 0x0D : 0xD7);
    d.out16(0xBEE8, 0xA000);
    d.out16(0x86E8, 77);
    d.out16(0x82E8, 33);
    d.out16(0x96E8, 0);
    d.out16(0xBEE8, 0x0000);
    d.out16(0x9AE8, 0x40B3);
    // One of the two depth-dependent writes goes out, so six entries cover either path. The read
    // is queued behind the fill without waiting for idle.
    d.waitQueue(6);
    if (!bpp4) d.out16(0xAEE8, 0xFF);
    if (bpp4) d.out16(0xBEE8, 0xA000);
    d.out16(0x96E8, 0);
    d.out16(0xBEE8, 0x0000);
    d.out16(0x86E8, 77);
    d.out16(0x82E8, 33);
    d.out16(0x9AE8, 0x41B0);
    d.waitReadData();
    const uint16_t got = d.in16(0xE2E8);
    // A lone four-bit pixel comes back in the upper nibble of the low byte.
    if (bpp4)
      EXPECT_EQ((got & 0xFF) >> 4, 0x0D);
    else
      EXPECT_EQ(got & 0xFF, 0xD7);
  }
}

TEST_F(SequenceTest, ScreenToMonochromeReadDeliversOnePixelPerReadScanAfterScan) {
  start(0x205);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) put(90 + x, 70 + y, static_cast<uint8_t>(y * 3 + x + 1));
  BoardDriver& d = *drv;
  d.waitQueue(8);
  d.out16(0xBEE8, 0x0000);
  d.out16(0xAEE8, 0xFF);
  d.out16(0x86E8, 90);
  d.out16(0x82E8, 70);
  d.out16(0xBEE8, 0xA000);
  d.out16(0xBEE8, 1);
  d.out16(0x96E8, 2);
  d.out16(0x9AE8, 0x41F0);
  d.waitReadData();
  Bytes got;
  // The values 1 to 6 were planted in reading order, so any other scan order or two pixels in one
  // read would break the sequence.
  for (int i = 0; i < 6; ++i) got.push_back(static_cast<uint8_t>(d.in16(0xE2E8)));
  EXPECT_EQ(got, (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(SequenceTest, InvertTargetNegatesTheRectangle) {
  start(0x205);
  put(5, 5, 0x0F);
  BoardDriver& d = *drv;
  d.waitIdle();
  // This mix inverts the destination, so no colour is set. A width value of 1 covers two pixels:
  // 0x0F becomes 0xF0, 0 becomes 0xFF, and column 7 stays 0.
  d.out16(0xBAE8, 0x20);
  d.out16(0xBEE8, 0xA000);
  d.out16(0x86E8, 5);
  d.out16(0x82E8, 5);
  d.out16(0x96E8, 1);
  d.out16(0xBEE8, 0);
  d.out16(0x9AE8, 0x40F3);
  EXPECT_EQ(board->pixel(5, 5), 0xF0);
  EXPECT_EQ(board->pixel(6, 5), 0xFF);
  EXPECT_EQ(board->pixel(7, 5), 0x00);
}

TEST_F(SequenceTest, EngineOffForASwitchAwayAndTheLocksAfterIt) {
  start(0x205);
  BoardDriver& d = *drv;
  d.out16(0x4AE8, 0x0006);
  // A word written to 0x3D4 carries the index in its low byte and the value in its high byte.
  // Register 0x39 holds 0xA0 while 0x40, 0x42 and 0x45 change, and 0x38 holds 0x48 around the
  // masked updates below; keep those brackets when reordering.
  d.out16(0x3D4, 0xA039);
  d.out8(0x3D4, 0x40);
  const uint8_t r40 = d.in8(0x3D5);
  d.out8(0x3D5, static_cast<uint8_t>(r40 & ~1));
  d.out16(0x3D4, 0x0042);
  d.out16(0x3D4, 0x0045);
  d.out16(0x3D4, 0x0039);
  d.out16(0x3D4, 0x4838);
  for (auto [index, andMask] :
       {std::pair<uint8_t, uint8_t>{0x3A, 0xEF}, {0x31, 0xC5}, {0x32, 0xB7}, {0x34, 0xEC}}) {
    d.out8(0x3D4, index);
    const uint8_t v = d.in8(0x3D5);
    // Read, mask and write back, so that bits outside the mask's zeros survive: 0xEF clears bit 4
    // alone.
    d.out8(0x3D5, v & andMask);
  }
  d.out16(0x3D4, 0x0038);
  EXPECT_EQ(board->crtcRegister(0x40) & 1, 0);
  EXPECT_EQ(board->advancedFunctionControl(), 0x0006);
  EXPECT_EQ(board->frame().width, 640);  // the VGA path shows the text screen
}

}  // namespace
}  // namespace orvane::board
