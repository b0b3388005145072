// Host transfers in both directions: unit sizes, byte orders, depths, across-the-plane data.
#include <gtest/gtest.h>

#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;
using Bytes = std::vector<uint8_t>;
using Words = std::vector<uint16_t>;

// Common ground for the transfer tests: a strict board and a driver for its ports. A test picks a
// mode, loads the engine registers, issues a command, then feeds or takes the pixel data. Written
// pixels are checked through the board's own pixel view, so the check does not depend on the read
// transfers, which have tests of their own.
class TransferTest : public ::testing::Test {
 protected:
  void start(uint16_t mode) { ASSERT_TRUE(board.setMode(mode)); }

  // Host-data write set-up: both mixes replace with host data, unless told otherwise.
  void beginWrite(int x, int y, int w, int h, uint16_t command, uint16_t pixelControl = 0,
                  uint16_t foregroundMix = 0x47, uint16_t backgroundMix = 0x47) {
    // The command goes last because it starts the operation with whatever the registers hold by
    // then. Scissors and write mask are not set here, so a test that needs others sets them before
    // the call.
    drv.reg(0xB6E8, backgroundMix);
    drv.reg(0xBAE8, foregroundMix);
    drv.multifunction(0xA, pixelControl);
    drv.rect(x, y, w, h);
    drv.command(command);
  }
  // Collects pixels left to right whatever direction the command drew in, so a right-to-left write
  // shows up reversed.
  Bytes row(int x, int y, int w) {
    Bytes out;
    for (int i = 0; i < w; ++i) out.push_back(board.pixel(x + i, y));
    return out;
  }
  // Draws each pixel as a 1 x 1 fill, so read tests get their source data without relying on host
  // writes.
  void paint(int x, int y, const Bytes& pixels) {
    for (size_t i = 0; i < pixels.size(); ++i)
      drv.solidFill(x + static_cast<int>(i), y, 1, 1, pixels[i]);
  }

  // Declared before the driver, which is built from it: members are constructed in declaration
  // order.
  S3Board board{testkit::strictSettings()};
  BoardDriver drv{board};
};

// One host write and the pixels it must leave. The tests send `words` if there are any and `bytes`
// otherwise, so a case fills just one of them. Rows start at y = 7, and x must be at least 1
// because the column to the left is checked too.
struct WriteCase {
  const char* name;
  uint16_t mode, command;
  int x, width, height;
  Words words;     // 16-bit string transfer
  Bytes bytes;     // 8-bit string transfer when words is empty
  Bytes expected;  // rows one after another
};

class HostWriteTest : public TransferTest, public ::testing::WithParamInterface<WriteCase> {};

// Sends the stream with the driver's bulk calls, then compares the rectangle row by row with the
// expected list.
TEST_P(HostWriteTest, StreamLandsPixelByPixel) {
  const WriteCase& c = GetParam();
  start(c.mode);
  beginWrite(c.x, 7, c.width, c.height, c.command);
  if (!c.words.empty())
    drv.sendWords(c.words);
  else
    drv.sendBytes(c.bytes);
  Bytes got;
  for (int r = 0; r < c.height; ++r)
    for (uint8_t p : row(c.x, 7 + r, c.width)) got.push_back(p);
  EXPECT_EQ(got, c.expected);
  // The neighbours stay untouched.
  EXPECT_EQ(board.pixel(c.x - 1, 7), 0);
  // One column past the right edge: a padding byte or nibble drawn by mistake in the first row
  // would land here.
  EXPECT_EQ(board.pixel(c.x + c.width, 7), 0);
  // Strict mode raises a violation when a wait spins on a command that still wants data, so
  // getting through this shows the stream had exactly as many units as the rectangle needs.
  drv.waitIdle();
}

// Runs the same cases with one port write per unit, so single and string output must agree. No
// queue wait is needed between units, because pixel data takes no queue entry.
TEST_P(HostWriteTest, OneWordAtATimeGivesTheSameResult) {
  const WriteCase& c = GetParam();
  start(c.mode);
  beginWrite(c.x, 7, c.width, c.height, c.command);
  if (!c.words.empty())
    for (uint16_t w : c.words) drv.out16(0xE2E8, w);
  else
    for (uint8_t b : c.bytes) drv.out8(0xE2E8, b);
  Bytes got;
  for (int r = 0; r < c.height; ++r)
    for (uint8_t p : row(c.x, 7 + r, c.width)) got.push_back(p);
  EXPECT_EQ(got, c.expected);
}

// The E nibbles are filler for positions the engine must drop; no expected list contains an E, so
// a leak is visible. In Bpp4RowsPadToUnits a row of five pixels takes two words: 0x3412 gives 1 2
// 3 4, then 0xEE5E gives 5 from the high nibble of its low byte, and the other three nibbles are
// dropped. The second row starts afresh at 0xAB89. Bpp4OddColumn starts at column 3, so the
// stream's high nibble goes to an odd column.
INSTANTIATE_TEST_SUITE_P(
    UnitsOrdersDepths, HostWriteTest,
    ::testing::Values(
        // 8 bpp, 16-bit units, low byte first: the odd last word's high byte is ignored.
        WriteCase{"Bpp8WideLowFirst",
                  0x205,
                  0x53B1,
                  10,
                  5,
                  1,
                  {0x2211, 0x4433, 0xEE55},
                  {},
                  {0x11, 0x22, 0x33, 0x44, 0x55}},
        WriteCase{"Bpp8WideHighFirst",
                  0x205,
                  0x43B1,
                  10,
                  5,
                  1,
                  {0x1122, 0x3344, 0x55EE},
                  {},
                  {0x11, 0x22, 0x33, 0x44, 0x55}},
        WriteCase{
            "Bpp8Narrow", 0x205, 0x41B1, 10, 3, 1, {}, {0x11, 0x22, 0x33}, {0x11, 0x22, 0x33}},
        // Every row starts with a fresh unit.
        WriteCase{"Bpp8RowsPadToUnits",
                  0x205,
                  0x53B1,
                  10,
                  3,
                  2,
                  {0x2211, 0xEE33, 0x5544, 0xEE66},
                  {},
                  {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
        // 4 bpp: four pixels a word, low byte first, high nibble first.
        WriteCase{
            "Bpp4WideLowFirst", 0x204, 0x53B1, 4, 6, 1, {0x3412, 0xEE56}, {}, {1, 2, 3, 4, 5, 6}},
        WriteCase{
            "Bpp4WideHighFirst", 0x204, 0x43B1, 4, 6, 1, {0x1234, 0x56EE}, {}, {1, 2, 3, 4, 5, 6}},
        WriteCase{"Bpp4Narrow", 0x204, 0x41B1, 4, 5, 1, {}, {0x12, 0x34, 0x5E}, {1, 2, 3, 4, 5}},
        WriteCase{"Bpp4OddColumn", 0x204, 0x53B1, 3, 4, 1, {0x3412}, {}, {1, 2, 3, 4}},
        WriteCase{"Bpp4RowsPadToUnits",
                  0x204,
                  0x53B1,
                  8,
                  5,
                  2,
                  {0x3412, 0xEE5E, 0xAB89, 0xEECE},
                  {},
                  {1, 2, 3, 4, 5, 8, 9, 0xA, 0xB, 0xC}}),
    [](const auto& info) { return std::string(info.param.name); });

// With X decreasing, the start column is the right end: 0x11 lands at 20, 0x22 at 19, 0x33 at 18
// and 0x44 at 17.
TEST_F(TransferTest, RightToLeftRowsTakeTheStreamFromTheRight) {
  start(0x205);
  beginWrite(20, 3, 4, 1, 0x5391);  // X decreasing
  drv.sendWords({0x2211, 0x4433});
  EXPECT_EQ(row(17, 3, 4), (Bytes{0x44, 0x33, 0x22, 0x11}));
}

// The start row is the bottom one, and each following pair of bytes goes one row up: 1, 2 at y =
// 10, then 3, 4 at y = 9, then 5, 6 at y = 8.
TEST_F(TransferTest, BottomUpRectangleTakesRowsUpwards) {
  start(0x205);
  beginWrite(0, 10, 2, 3, 0x5171);  // 8-bit units, Y decreasing
  drv.sendBytes({1, 2, 3, 4, 5, 6});
  EXPECT_EQ(row(0, 10, 2), (Bytes{1, 2}));
  EXPECT_EQ(row(0, 9, 2), (Bytes{3, 4}));
  EXPECT_EQ(row(0, 8, 2), (Bytes{5, 6}));
}

// The same 20-bit pattern packed for one unit size and byte order; as in WriteCase, only one of
// the two lists is filled.
struct AcrossCase {
  const char* name;
  uint16_t command;
  Words words;
  Bytes bytes;
};

class AcrossThePlaneTest : public TransferTest, public ::testing::WithParamInterface<AcrossCase> {};

// Each host bit picks a mix for one pixel: 1 takes the foreground mix and colour 9, 0 the
// background mix and colour 3. Pixel control 0x080 makes the host data the selector, and mixes
// 0x27 and 0x07 draw the colour registers instead of the data.
TEST_P(AcrossThePlaneTest, EachBitSelectsForegroundOrBackground) {
  const AcrossCase& c = GetParam();
  start(0x205);
  drv.reg(0xA2E8, 3);
  drv.reg(0xA6E8, 9);
  beginWrite(0, 0, 20, 1, c.command, 0x080, 0x27, 0x07);
  if (!c.words.empty())
    drv.sendWords(c.words);
  else
    drv.sendBytes(c.bytes);
  // Bits 10110000 00001111 11, most significant first.
  const Bytes expected = {9, 3, 9, 9, 3, 3, 3, 3, 3, 3, 3, 3, 9, 9, 9, 9, 9, 9, 3, 3};
  // Twenty pixels need two and a half bytes. The last byte, 0xC0, supplies 1100 for pixels 16 to
  // 19, and its low four bits are left over.
  EXPECT_EQ(row(0, 0, 20), expected);
  drv.waitIdle();
}

INSTANTIATE_TEST_SUITE_P(UnitsAndOrders, AcrossThePlaneTest,
                         ::testing::Values(AcrossCase{"WideLowFirst", 0x53B3, {0x0FB0, 0x00C0}, {}},
                                           AcrossCase{
                                               "WideHighFirst", 0x43B3, {0xB00F, 0xC000}, {}},
                                           AcrossCase{"Narrow", 0x41B3, {}, {0xB0, 0x0F, 0xC0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The screen holds 5 (0101) and only bit 1 may change. Host bits of 1 set it, giving 7; host bits
// of 0 clear it, which leaves 5 as it was. Without the write mask the two mixes would produce 0xF
// and 0.
TEST_F(TransferTest, AcrossThePlaneAtFourBitsWritesOnlyTheMaskedPlane) {
  start(0x204);
  drv.solidFill(0, 0, 8, 1, 0x5);
  drv.reg(0xAAE8, 0x02);
  drv.reg(0xB6E8, 0x01);  // zeros
  drv.reg(0xBAE8, 0x02);  // ones
  drv.multifunction(0xA, 0x080);
  drv.rect(0, 0, 8, 1);
  drv.command(0x41B3);
  drv.sendBytes({0b11000011});
  EXPECT_EQ(row(0, 0, 8), (Bytes{7, 7, 5, 5, 5, 5, 7, 7}));
}

// One host read and the words it must return. The rectangle starts at (30, 20) and has to stay
// within the six columns and two rows that the test paints.
struct ReadCase {
  const char* name;
  uint16_t mode, command;
  int width, height;
  Words expected;
};

class HostReadTest : public TransferTest, public ::testing::WithParamInterface<ReadCase> {};

// Row 19 is painted as well because commands 0x4130 and 0x5330 run upwards: they deliver row 20
// first, then row 19. Positions in a unit beyond the end of a row come back as zero, as in 0x0005
// for the fifth pixel of an 8 bpp row.
TEST_P(HostReadTest, PixelsComeBackInTheUnitFormat) {
  const ReadCase& c = GetParam();
  start(c.mode);
  paint(30, 20, {0x1, 0x2, 0x3, 0x4, 0x5, 0x6});
  paint(30, 19, {0x7, 0x8, 0x9, 0xA, 0xB, 0xC});
  // Sets every bit of the read mask, so no plane is left out by an earlier value.
  drv.reg(0xAEE8, 0xFF);
  drv.multifunction(0xA, 0);
  drv.rect(30, 20, c.width, c.height);
  drv.command(c.command);
  EXPECT_EQ(drv.readWords(c.expected.size()), c.expected);
  EXPECT_TRUE(board.violations().empty());
}

INSTANTIATE_TEST_SUITE_P(
    UnitsOrdersDepths, HostReadTest,
    ::testing::Values(
        ReadCase{"Bpp8WideLowFirst", 0x205, 0x53B0, 5, 1, {0x0201, 0x0403, 0x0005}},
        ReadCase{"Bpp8WideHighFirst", 0x205, 0x43B0, 5, 1, {0x0102, 0x0304, 0x0500}},
        // An 8-bit unit read as a word: the pixel in the low byte.
        ReadCase{"Bpp8Narrow", 0x205, 0x41B0, 3, 1, {0x0001, 0x0002, 0x0003}},
        ReadCase{"Bpp4Narrow", 0x204, 0x41B0, 5, 1, {0x0012, 0x0034, 0x0050}},
        ReadCase{"Bpp4WideLowFirst", 0x204, 0x53B0, 6, 1, {0x3412, 0x0056}},
        ReadCase{"Bpp8BottomUp", 0x205, 0x4130, 2, 2, {0x01, 0x02, 0x07, 0x08}},
        ReadCase{"Bpp8RowsPadToUnits", 0x205, 0x5330, 3, 2, {0x0201, 0x0003, 0x0807, 0x0009}}),
    [](const auto& info) { return std::string(info.param.name); });

// The mask alone would cut 0xA5 to 0x01, and the scissors admit only column 1. Both pixels must
// still come back whole, the first in the low byte.
TEST_F(TransferTest, ReadsTakeWholePixelsWhateverTheReadMaskAndScissors) {
  start(0x205);
  paint(0, 0, {0xA5, 0x5A});
  drv.reg(0xAEE8, 0x01);
  drv.clip(1, 0, 1, 0);
  drv.rect(0, 0, 2, 1);
  drv.command(0x53B0);
  EXPECT_EQ(drv.readWords(1), (Words{0x5AA5}));
}

TEST_F(TransferTest, EachReadRowComesFromMemoryWhenTheHostReachesIt) {
  // As the engine's FIFO fills: a row not yet reached shows what memory holds when it is.
  start(0x204);
  paint(0, 0, {0x1, 0x2, 0x3, 0x4});
  paint(0, 1, {0x5, 0x6, 0x7, 0x8});
  drv.rect(0, 0, 4, 2);
  drv.command(0x53B0);  // one word of four pixels a row
  EXPECT_EQ(drv.readWords(1), (Words{0x3412}));
  // A row of 2048 pixels at 4 bpp takes 1024 bytes, so byte 1024 holds the first two pixels of row
  // 1.
  board.videoMemory()[1024] = 0x9A;  // row 1, pixels 0 and 1, written past the engine
  drv.waitReadData();
  uint16_t second = 0;
  board.readString16(0xE2E8, &second, 1);
  // Row 1 now reads 9 A 7 8: the first byte, 0x9A, is the low half of the word and 0x78 the high
  // half.
  EXPECT_EQ(second, 0x789A);
  EXPECT_FALSE(drv.in16(0x9AE8) & 0x0100);  // nothing more to read
  EXPECT_TRUE(board.violations().empty());
}

TEST_F(TransferTest, BlockPathStreamIsCutByTheRightScissorAndEndsTheCommand) {
  start(0x205);
  // A bitmap 8 bytes wide, rectangle 5 x 3: the engine takes whole scans, the scissor drops
  // the rest, and the stream stops after the rectangle's last pixel.
  const int bmWidthBytes = 8, width = 5, height = 3;
  Bytes bitmap;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < bmWidthBytes; ++c) bitmap.push_back(static_cast<uint8_t>(r * 16 + c + 1));
  // The stream ends at the last visible pixel: 3 * 8 - (8 - 5) = 21 bytes, the unused tail of the
  // last scan being left out.
  const size_t n = height * bmWidthBytes - (bmWidthBytes - width);
  Words words;
  // With 21 bytes the eleventh word has no partner for its low byte, so its high byte is zero and
  // nothing is read past the bytes being sent.
  for (size_t i = 0; i < n; i += 2)
    words.push_back(static_cast<uint16_t>(bitmap[i] | (i + 1 < n ? bitmap[i + 1] << 8 : 0)));
  drv.reg(0xB6E8, 0x47);
  drv.reg(0xBAE8, 0x47);
  drv.multifunction(0xA, 0x080);
  // The rectangle spans the whole 8-byte scan so that rows stay in step with the bitmap; the right
  // scissor at 104 then drops columns 105 to 107.
  drv.rect(100, 50, bmWidthBytes, height);
  drv.multifunction(4, 100 + width - 1);
  drv.command(0x53B1);
  drv.sendWords(words);
  // A full rectangle would take 12 words but only 11 were sent, so this wait ends only if the
  // command finished at the last pixel inside the scissor.
  drv.waitIdle();  // nothing left to wait for
  // Puts the right scissor back before the checks; the last expectation confirms that it took
  // effect.
  drv.multifunction(4, 1023);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) EXPECT_EQ(board.pixel(100 + c, 50 + r), r * 16 + c + 1);
    for (int c = width; c < bmWidthBytes; ++c) EXPECT_EQ(board.pixel(100 + c, 50 + r), 0);
  }
  EXPECT_EQ(board.engineRegisters().clipRight(), 1023);
}

// Row 200 lies below the bottom scissor at 100, so no pixel can be drawn and the command must end
// without data. If it still wanted its 8 words, the wait would raise a violation.
TEST_F(TransferTest, HostCommandWhollyOutsideTheScissorsWaitsForNothing) {
  start(0x205);
  drv.clip(0, 0, 1023, 100);
  beginWrite(0, 200, 16, 1, 0x53B1);
  drv.waitIdle();
  EXPECT_FALSE(board.engineBusy());
}

TEST_F(TransferTest, HostCommandStaysBusyUntilItsLastUnit) {
  start(0x205);
  beginWrite(0, 0, 4, 1, 0x53B1);
  // Drains the queue first, because queued entries also set the busy bit; after this, busy can
  // only come from the transfer itself.
  drv.waitQueue(8);
  EXPECT_TRUE(board.read16(0x9AE8) & 0x0200);
  drv.out16(0xE2E8, 0x0201);
  // Four pixels need two words, so after the first the command is still unfinished.
  EXPECT_TRUE(board.read16(0x9AE8) & 0x0200);
  drv.out16(0xE2E8, 0x0403);
  EXPECT_FALSE(board.read16(0x9AE8) & 0x0200);
}

// The first word has drawn pixels 0 and 1 when the fill replaces the command. The second word must
// then change nothing, and the final wait must not hang on the six pixels never sent.
TEST_F(TransferTest, NewCommandAbandonsAnUnfinishedStream) {
  start(0x205);
  beginWrite(0, 0, 8, 1, 0x53B1);
  drv.out16(0xE2E8, 0x0201);
  drv.solidFill(100, 0, 1, 1, 7);
  drv.out16(0xE2E8, 0x0403);  // no command wants it
  EXPECT_EQ(row(0, 0, 4), (Bytes{1, 2, 0, 0}));
  drv.waitIdle();
}

TEST(HiColorTransferTest, EnginePixelsAreBytesOnTheWideGrid) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x301));
  BoardDriver drv{board};
  // Low bytes at column x, high bytes at x + 1024, as the 16-bit routines send them.
  const uint16_t pixels[3] = {0x7C00, 0x03E0, 0x001F};
  drv.reg(0xB6E8, 0x47);
  drv.reg(0xBAE8, 0x47);
  drv.multifunction(0xA, 0);
  // The first pass writes the low bytes from column 5, the second the high bytes from column 1029.
  for (int pass = 0; pass < 2; ++pass) {
    drv.rect(5 + pass * 1024, 2, 3, 1);
    drv.command(0x53B1);
    Words words;
    // For 0x7C00, 0x03E0 and 0x001F the first pass sends 0xE000 and 0x001F, the second 0x037C and
    // 0x0000. The high byte of each second word is padding, as the rectangle is three wide.
    auto byteOf = [&](int i) { return static_cast<uint8_t>(pass ? pixels[i] >> 8 : pixels[i]); };
    words.push_back(static_cast<uint16_t>(byteOf(0) | (byteOf(1) << 8)));
    words.push_back(byteOf(2));
    drv.sendWords(words);
  }
  auto mem = board.videoMemory();
  for (int i = 0; i < 3; ++i) {
    // A grid row is 2048 bytes, so row 2 starts at byte 4096 and the two halves of a pixel lie
    // 1024 bytes apart.
    EXPECT_EQ(mem[2 * 2048 + 5 + i], pixels[i] & 0xFF);
    EXPECT_EQ(mem[2 * 2048 + 1024 + 5 + i], pixels[i] >> 8);
  }
}

}  // namespace
}  // namespace orvane::board
