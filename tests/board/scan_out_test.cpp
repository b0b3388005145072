// Modes and scan-out: every mode's frame from a known pattern, the DAC path, the hardware
// cursor in each of its forms, and the text screen.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/board/board_driver.h"

namespace orvane::board {
namespace {

using testkit::BoardDriver;

// Scales a component of `bits` bits to 0..255 by rounding, so full scale gives exactly 255.
// Six-bit 32 becomes 32 * 255 / 63 = 129.5, rounded to 130, where a plain shift by two would give
// 128.
uint8_t to8(int c, int bits) {
  return static_cast<uint8_t>(std::lround(c * 255.0 / ((1 << bits) - 1)));
}

// Takes components as the DAC registers hold them, six bits each (0 to 63).
Rgb dacRgb(int r, int g, int b) {
  return {to8(r, 6), to8(g, 6), to8(b, 6)};
}

// A palette where every entry is different.
std::array<int, 3> paletteEntry(int i) {
  // The masks keep each component within the DAC's six bits. Entry 5, for example, is {5, 22, 58}.
  return {i & 63, (i * 3 + 7) & 63, 63 - (i & 63)};
}

// Sets the write index once; the DAC then moves to the next entry after every three data writes,
// so the 768 values must go out in red, green, blue order without a gap.
void loadPalette(BoardDriver& drv) {
  drv.out8(0x3C8, 0);
  for (int i = 0; i < 256; ++i)
    for (int c : paletteEntry(i)) drv.out8(0x3C9, static_cast<uint8_t>(c));
}

// The colour a frame should show for index i once loadPalette has run. Entry 1 is {1, 10, 62},
// which scales to (4, 40, 251).
Rgb paletteRgb(int i) {
  const auto e = paletteEntry(i);
  return dacRgb(e[0], e[1], e[2]);
}

// A mode with a memory size and the geometry it should give. The visible size and the engine's
// grid are separate, since the grid is usually larger; a refused mode leaves its sizes at zero,
// and they are not compared.
struct ModeCase {
  uint16_t mode;
  uint32_t memory;
  bool available;
  int width, height, gridWidth, gridHeight, bitsPerPixel;
};

class ModeTableTest : public ::testing::TestWithParam<ModeCase> {};

// Each case starts from a new board, so a refused mode must leave it in text mode 3 with no
// half-made switch.
TEST_P(ModeTableTest, ModeSetsItsGridOrIsRefused) {
  const ModeCase& c = GetParam();
  S3Board board{testkit::strictSettings(c.memory)};
  EXPECT_EQ(board.setMode(c.mode), c.available);
  if (!c.available) {
    EXPECT_EQ(board.mode(), 3);
    return;
  }
  EXPECT_EQ(board.mode(), c.mode);
  EXPECT_EQ(board.modeInfo().width, c.width);
  EXPECT_EQ(board.modeInfo().height, c.height);
  EXPECT_EQ(board.gridWidth(), c.gridWidth);
  EXPECT_EQ(board.gridHeight(), c.gridHeight);
  EXPECT_EQ(board.gridBitsPerPixel(), c.bitsPerPixel);
  const Frame f = board.frame();
  EXPECT_EQ(f.width, c.width);
  EXPECT_EQ(f.height, c.height);
  // Frames hold three bytes per pixel with no padding between rows.
  EXPECT_EQ(f.bytes.size(), static_cast<size_t>(c.width) * c.height * 3);
}

constexpr uint32_t kMB = 1u << 20, kHalf = 512u << 10;

// The memory size is part of the name because the same mode appears with both sizes, and test
// names within a suite must be unique. They may hold only letters, digits and underscores.
std::string modeName(uint16_t mode, uint32_t memory) {
  char name[32];
  std::snprintf(name, sizeof name, "Mode%03X_%s", mode, memory == kMB ? "1MB" : "512KB");
  return name;
}

// The grids follow from the memory. Mode 0x202 at 4 bpp has 2048 x 1024 pixels in 1 MB and 1024 x
// 1024 in 512 KB. Mode 0x203 shows only 480,000 pixels, but 600 rows of 1024 bytes take 614,400
// bytes, more than 512 KB. Mode 0x301 counts as 8 bits because its grid is made of bytes, two to a
// pixel.
INSTANTIATE_TEST_SUITE_P(EveryMode, ModeTableTest,
                         ::testing::Values(ModeCase{0x201, kMB, true, 640, 480, 1024, 1024, 8},
                                           ModeCase{0x201, kHalf, true, 640, 480, 1024, 512, 8},
                                           ModeCase{0x202, kMB, true, 800, 600, 2048, 1024, 4},
                                           ModeCase{0x202, kHalf, true, 800, 600, 1024, 1024, 4},
                                           ModeCase{0x203, kMB, true, 800, 600, 1024, 1024, 8},
                                           ModeCase{0x203, kHalf, false, 0, 0, 0, 0, 0},
                                           ModeCase{0x204, kMB, true, 1024, 768, 2048, 1024, 4},
                                           ModeCase{0x204, kHalf, true, 1024, 768, 1024, 1024, 4},
                                           ModeCase{0x205, kMB, true, 1024, 768, 1024, 1024, 8},
                                           ModeCase{0x205, kHalf, false, 0, 0, 0, 0, 0},
                                           ModeCase{0x206, kMB, true, 1280, 1024, 2048, 1024, 4},
                                           ModeCase{0x206, kHalf, false, 0, 0, 0, 0, 0},
                                           ModeCase{0x301, kMB, true, 640, 480, 2048, 512, 8},
                                           ModeCase{0x301, kHalf, false, 0, 0, 0, 0, 0},
                                           ModeCase{0x100, kMB, false, 0, 0, 0, 0, 0},
                                           ModeCase{0x207, kMB, false, 0, 0, 0, 0, 0}),
                         [](const auto& info) {
                           return modeName(info.param.mode, info.param.memory);
                         });

// Puts pixel (x, y) straight into video memory by the documented layout.
void putPixel(S3Board& board, int x, int y, uint8_t v) {
  const int bpp = board.gridBitsPerPixel();
  // Bytes per grid row, not per visible row: 2048 pixels at 4 bpp make 1024 bytes.
  const size_t stride = static_cast<size_t>(board.gridWidth()) * bpp / 8;
  auto mem = board.videoMemory();
  if (bpp == 8) {
    mem[y * stride + x] = v;
  } else {
    // Two pixels share a byte, the even column in the high nibble. The other nibble is kept, so v
    // must not exceed 0x0F at this depth.
    uint8_t& b = mem[y * stride + x / 2];
    b = (x % 2 == 0) ? static_cast<uint8_t>((b & 0x0F) | (v << 4))
                     : static_cast<uint8_t>((b & 0xF0) | v);
  }
}

class IndexedScanOutTest : public ::testing::TestWithParam<uint16_t> {};

// Writes the pattern straight to memory, so only scan-out and the DAC are under test, not the
// drawing engine.
TEST_P(IndexedScanOutTest, EveryPixelGoesThroughTheDac) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(GetParam()));
  BoardDriver drv{board};
  loadPalette(drv);
  // Keeps the pattern within the pixel size; the same masked formula gives the expected colour
  // below. Neighbours in a row differ by 3, so swapped nibbles would be noticed.
  const int mask = board.gridBitsPerPixel() == 8 ? 0xFF : 0x0F;
  const int w = board.modeInfo().width, h = board.modeInfo().height;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) putPixel(board, x, y, static_cast<uint8_t>((x * 3 + y * 5) & mask));
  const Frame f = board.frame();
  // Counts the differences and checks the total once, since a wrong layout would otherwise print a
  // failure for up to 1280 x 1024 pixels.
  int mismatches = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!(f.at(x, y) == paletteRgb((x * 3 + y * 5) & mask))) ++mismatches;
  EXPECT_EQ(mismatches, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryIndexedMode, IndexedScanOutTest,
                         ::testing::Values(0x201, 0x202, 0x203, 0x204, 0x205, 0x206),
                         [](const auto& info) { return modeName(info.param, kMB); });

// The mask is ANDed with the pixel on its way to the DAC: 0x35 & 0x0F = 0x05. Going back to 0xFF
// brings entry 0x35 back, which shows that video memory itself was not changed.
TEST(ScanOutTest, PixelMaskPicksTheDacEntry) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x201));
  BoardDriver drv{board};
  loadPalette(drv);
  putPixel(board, 0, 0, 0x35);
  drv.out8(0x3C6, 0x0F);
  EXPECT_EQ(board.frame().at(0, 0), paletteRgb(0x05));
  drv.out8(0x3C6, 0xFF);
  EXPECT_EQ(board.frame().at(0, 0), paletteRgb(0x35));
}

TEST(ScanOutTest, HiColorModeShowsFiveFiveFiveFromTwoColumns) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x301));
  auto mem = board.videoMemory();
  // Splits a 16-bit pixel into its low byte at column x and its high byte 1024 bytes further along
  // the same 2048-byte row.
  auto put = [&](int x, int y, uint16_t v) {
    mem[y * 2048 + x] = static_cast<uint8_t>(v);
    mem[y * 2048 + 1024 + x] = static_cast<uint8_t>(v >> 8);
  };
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) put(x, y, static_cast<uint16_t>((x * 37 + y * 101) & 0x7FFF));
  const Frame f = board.frame();
  int mismatches = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Pixel (1, 1) holds 37 + 101 = 138, or 0x008A: red 0, green 4, blue 10, which scale to 0,
      // 33 and 82.
      const int v = (x * 37 + y * 101) & 0x7FFF;
      const Rgb expected{to8((v >> 10) & 31, 5), to8((v >> 5) & 31, 5), to8(v & 31, 5)};
      if (!(f.at(x, y) == expected)) ++mismatches;
    }
  EXPECT_EQ(mismatches, 0);
}

// ---- the hardware cursor ----

struct CursorImage {
  // 64 x 64 one-bit pixels per plane: 8 bytes a row, leftmost pixel in the top bit.
  std::array<uint8_t, 512> andPlane, xorPlane;
};

// Row 0: 8 pixels background (AND 0, XOR 0), 8 foreground (0, 1), 8 inverted (1, 1); the rest
// transparent. Row 1: one foreground pixel at column 63.
CursorImage testCursor() {
  CursorImage c;
  c.andPlane.fill(0xFF);
  c.xorPlane.fill(0x00);
  c.andPlane[0] = 0x00;
  c.andPlane[1] = 0x00;
  c.xorPlane[1] = 0xFF;
  c.xorPlane[2] = 0xFF;
  // Byte 7 of row 1 covers columns 56 to 63, and its lowest bit is column 63. Clearing the AND bit
  // and setting the XOR bit there makes that one pixel foreground.
  c.andPlane[8 + 7] = 0xFE;
  c.xorPlane[8 + 7] = 0x01;
  return c;
}

// Puts the earlier byte in the low half, so a transfer that sends the low byte first stores the
// plane's bytes in their original order.
uint16_t word(const std::array<uint8_t, 512>& plane, int i) {
  return static_cast<uint16_t>(plane[2 * i] | (plane[2 * i + 1] << 8));
}

// The pointer upload of the S3 builds: one 53F1h rectangle at row 1022 of AND/XOR word pairs.
void uploadCursor(BoardDriver& drv, const CursorImage& img, bool bpp4, bool halfMegabyte) {
  // The pattern is 1024 bytes: one full row at 8 bpp, or one row of 2048 pixels at 4 bpp with 1
  // MB. With 512 KB a 4 bpp row is 1024 pixels, only 512 bytes, so the upload needs two rows.
  const int wideColumns = bpp4 && !halfMegabyte ? 2047 : 1023;
  // The scissors must let in rows 1022 and 1023 and the full row width, or part of the pattern
  // would be clipped away.
  drv.clip(0, 0, wideColumns, 1023);
  // Pays for exactly the seven queued writes that follow, up to and including the command; strict
  // mode raises on one more. The pixel data after them takes no entries.
  drv.waitQueue(7);
  drv.out16(0x86E8, 0);
  drv.out16(0x82E8, 1022);
  drv.out16(0x96E8, static_cast<uint16_t>(wideColumns));
  // The register holds the height less one, so 1 means two rows.
  drv.out16(0xBEE8, bpp4 && halfMegabyte ? 1 : 0);
  drv.out16(0xBEE8, 0xA000);
  drv.out16(0xBAE8, 0x47);
  drv.out16(0x9AE8, 0x53F1);
  // Each AND word is followed by its XOR word, which is the order the cursor reads them in at
  // these depths.
  for (int i = 0; i < 256; ++i) {
    drv.out16(0xE2E8, word(img.andPlane, i));
    drv.out16(0xE2E8, word(img.xorPlane, i));
  }
  // Ends the drawing area at row 1021, so that later drawing cannot overwrite the pattern.
  drv.clip(0, 0, 1023, 1021);
}

// Each word written to 0x3D4 carries the register index in its low byte and the value in its high
// byte. The first write unlocks the registers and the last locks them again; a write to a locked
// one is lost and raises in strict mode.
void programCursor(BoardDriver& drv, int address, int x, int y, int hideX, int hideY) {
  drv.out16(0x3D4, 0xA039);
  // Wider values are split over two registers: address 0x3FE goes out as 0x03 to 0x4C and 0xFE to
  // 0x4D. Register 0x45, which turns the cursor on, comes last, when colours, address and position
  // are already set.
  const std::pair<uint8_t, int> regs[] = {
      {0x4A, 0xFF},     {0x4B, 0x00},   {0x4C, address >> 8}, {0x4D, address & 0xFF},
      {0x4E, hideX},    {0x4F, hideY},  {0x47, x & 0xFF},     {0x46, x >> 8},
      {0x49, y & 0xFF}, {0x48, y >> 8}, {0x45, 0x03}};
  for (auto [index, value] : regs) drv.out16(0x3D4, static_cast<uint16_t>(index | (value << 8)));
  drv.out16(0x3D4, 0x0039);
}

// `address` counts units of 1024 bytes and must point at the place uploadCursor fills for that
// mode and memory size.
struct CursorCase {
  uint16_t mode;
  uint32_t memory;
  int address;
};

class CursorTest : public ::testing::TestWithParam<CursorCase> {};

// Checks the three drawn kinds of pattern pixel, then the transparent ones and the positions just
// outside the 64 x 64 square.
TEST_P(CursorTest, AndXorPlanesOverlayTheScreen) {
  const CursorCase& c = GetParam();
  S3Board board{testkit::strictSettings(c.memory)};
  ASSERT_TRUE(board.setMode(c.mode));
  BoardDriver drv{board};
  loadPalette(drv);
  const bool bpp4 = board.gridBitsPerPixel() == 4;
  // A screen colour that differs from the background, foreground and inverted results: 6 inverts
  // to 9 at 4 bpp, 0x3C to 0xC3 at 8 bpp.
  const uint8_t screen = bpp4 ? 0x06 : 0x3C;
  drv.solidFill(0, 0, 400, 300, screen);
  uploadCursor(drv, testCursor(), bpp4, c.memory < kMB);
  programCursor(drv, c.address, 100, 50, 0, 0);
  const Frame f = board.frame();
  const uint8_t white = bpp4 ? 0x0F : 0xFF;  // foreground register FFh through the mask
  const uint8_t inverted = static_cast<uint8_t>(screen ^ white);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(f.at(100 + i, 50), paletteRgb(0x00)) << "background " << i;
    EXPECT_EQ(f.at(108 + i, 50), paletteRgb(white)) << "foreground " << i;
    EXPECT_EQ(f.at(116 + i, 50), paletteRgb(inverted)) << "inverted " << i;
  }
  // Column 24 of the pattern is the first transparent one, right after the inverted run, so the
  // screen shows through.
  EXPECT_EQ(f.at(124, 50), paletteRgb(screen));
  EXPECT_EQ(f.at(99, 50), paletteRgb(screen));
  EXPECT_EQ(f.at(162, 51), paletteRgb(screen));
  // Column 63 of the pattern: 100 + 63 = 163, the last one the cursor can reach.
  EXPECT_EQ(f.at(163, 51), paletteRgb(white));
  EXPECT_EQ(f.at(100, 49), paletteRgb(screen));
  // The pattern covers rows 50 to 113, so this is the first row below it.
  EXPECT_EQ(f.at(100, 114), paletteRgb(screen));
  EXPECT_TRUE(board.violations().empty());
}

// A pattern pixel appears at origin + pattern position - offset. With origin (0, 0) and offsets
// (5, 1), pixel (63, 1) is shown at (58, 0).
TEST_P(CursorTest, DisplayOffsetsHideTheLeftAndTopOfThePattern) {
  const CursorCase& c = GetParam();
  S3Board board{testkit::strictSettings(c.memory)};
  ASSERT_TRUE(board.setMode(c.mode));
  BoardDriver drv{board};
  loadPalette(drv);
  const bool bpp4 = board.gridBitsPerPixel() == 4;
  const uint8_t screen = bpp4 ? 0x06 : 0x3C;
  drv.solidFill(0, 0, 200, 100, screen);
  uploadCursor(drv, testCursor(), bpp4, c.memory < kMB);
  programCursor(drv, c.address, 0, 0, 5, 1);
  const Frame f = board.frame();
  const uint8_t white = bpp4 ? 0x0F : 0xFF;
  // Pattern row 1 is now at the top; its pixel 63 lands at x = 58.
  EXPECT_EQ(f.at(58, 0), paletteRgb(white));
  EXPECT_EQ(f.at(0, 0), paletteRgb(screen));
  // Row 0 is hidden: its foreground run would have shown at x = 3..10.
  EXPECT_EQ(f.at(5, 0), paletteRgb(screen));
}

TEST_P(CursorTest, HiddenCursorShowsNothing) {
  const CursorCase& c = GetParam();
  S3Board board{testkit::strictSettings(c.memory)};
  ASSERT_TRUE(board.setMode(c.mode));
  BoardDriver drv{board};
  loadPalette(drv);
  uploadCursor(drv, testCursor(), board.gridBitsPerPixel() == 4, c.memory < kMB);
  programCursor(drv, c.address, 100, 50, 0, 0);
  drv.out16(0x3D4, 0xA039);
  // Writes 0x02 to register 0x45, clearing the lowest bit that programCursor had set; address and
  // position stay as they were.
  drv.out16(0x3D4, 0x0245);
  drv.out16(0x3D4, 0x0039);
  // Looks at a pattern pixel that would be foreground. A background one would have index 0 as
  // well, the same as the empty screen.
  EXPECT_EQ(board.frame().at(108, 50), paletteRgb(0));
}

// The origin leaves room for ten columns and one row. Pattern columns 0 to 7 fill w - 10 to w - 3
// as background, so w - 2 is the first foreground pixel; the rest must be cut off without wrapping
// or failing.
TEST_P(CursorTest, FrameRunsPastTheRightAndBottomEdges) {
  const CursorCase& c = GetParam();
  S3Board board{testkit::strictSettings(c.memory)};
  ASSERT_TRUE(board.setMode(c.mode));
  BoardDriver drv{board};
  loadPalette(drv);
  uploadCursor(drv, testCursor(), board.gridBitsPerPixel() == 4, c.memory < kMB);
  const int w = board.modeInfo().width, h = board.modeInfo().height;
  programCursor(drv, c.address, w - 10, h - 1, 0, 0);
  const Frame f = board.frame();
  EXPECT_EQ(f.at(w - 10, h - 1), paletteRgb(0));
  EXPECT_EQ(f.at(w - 2, h - 1), paletteRgb(board.gridBitsPerPixel() == 4 ? 0x0F : 0xFF));
}

// The addresses are where the upload lands. Row 1022 of 1024 bytes is byte 1,046,528, or 0x3FE
// units of 1024. With 512 KB at 4 bpp a row is 512 bytes, so row 1022 is byte 523,264, or 0x1FF
// units.
INSTANTIATE_TEST_SUITE_P(
    PatternAddresses, CursorTest,
    ::testing::Values(CursorCase{0x205, kMB, 0x3FE}, CursorCase{0x201, kMB, 0x3FE},
                      CursorCase{0x204, kMB, 0x3FE}, CursorCase{0x204, kHalf, 0x1FF},
                      CursorCase{0x206, kMB, 0x3FE}),
    [](const auto& info) { return modeName(info.param.mode, info.param.memory); });

// The grid has two bytes per pixel in this mode, and a pattern bit covers half a screen pixel
// across. Runs of 8 bits therefore show as 4 pixels, and horizontal positions are given in half
// pixels.
TEST(HiColorCursorTest, UnitsAreHalfPixels) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x301));
  BoardDriver drv{board};
  auto mem = board.videoMemory();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      mem[y * 2048 + x] = 0x1F;  // pixel 001Fh: blue
      mem[y * 2048 + 1024 + x] = 0x00;
    }
  // Mask bits doubled: 4 pixels background, 4 foreground, 4 inverted in row 0.
  CursorImage img = testCursor();
  // Upload the AND plane to columns 0-511 and the XOR plane to 1024-1535 of row 511.
  drv.clip(0, 0, 2047, 511);
  // The planes are sent as two rectangles of 512 bytes each, not interleaved as in uploadCursor.
  // Row 511 of 2048 bytes starts at byte 1,046,528, so the address is again 0x3FE.
  for (int plane = 0; plane < 2; ++plane) {
    drv.waitQueue(7);
    drv.out16(0x86E8, static_cast<uint16_t>(plane * 1024));
    drv.out16(0x82E8, 511);
    drv.out16(0x96E8, 511);
    drv.out16(0xBEE8, 0);
    drv.out16(0xBEE8, 0xA000);
    drv.out16(0xBAE8, 0x47);
    drv.out16(0x9AE8, 0x53F1);
    for (int i = 0; i < 256; ++i) drv.out16(0xE2E8, word(plane ? img.xorPlane : img.andPlane, i));
  }
  // Takes row 511, which now holds the pattern, out of the drawing area.
  drv.clip(0, 0, 2047, 510);
  programCursor(drv, 0x3FE, 2 * 100, 50, 0, 0);
  const Frame f = board.frame();
  const Rgb blue{0, 0, 255}, black{0, 0, 0}, white{255, 255, 255};
  const Rgb invertedBlue{255, 255, 0};  // 001Fh xor 7FFFh = 7FE0h
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.at(100 + i, 50), black) << i;
    EXPECT_EQ(f.at(104 + i, 50), white) << i;
    EXPECT_EQ(f.at(108 + i, 50), invertedBlue) << i;
  }
  EXPECT_EQ(f.at(112, 50), blue);
  EXPECT_EQ(f.at(99, 50), blue);
  // Pattern unit 63 of row 1 covers the right half of screen pixel 100 + 31.
  EXPECT_EQ(f.at(131, 51), blue);
  // Unit 63 was at half-pixel 200 + 63 = 263, the right half of pixel 131, and did not show. From
  // origin 199 it falls on 262, the left half, and that half decides the pixel's colour.
  programCursor(drv, 0x3FE, 2 * 100 - 1, 50, 0, 0);  // an odd origin moves it half a pixel
  EXPECT_EQ(board.frame().at(131, 51), white);
}

// ---- text ----

int inkIn(const Frame& f, int x0, int y0, int w, int h) {
  // Counts the pixels that are not black, so it only works for text on a black background. The
  // area excludes x0 + w and y0 + h.
  int n = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (!(f.at(x, y) == Rgb{0, 0, 0})) ++n;
  return n;
}

TEST(TextScanOutTest, ConsoleTextIsDrawnCellByCell) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(3));
  board.console().write("Hi !\r\n\r\nOrvane");
  const Frame f = board.frame();
  ASSERT_EQ(f.width, 640);
  ASSERT_EQ(f.height, 400);
  EXPECT_GT(inkIn(f, 0, 0, 8, 16), 0);     // H
  EXPECT_GT(inkIn(f, 8, 0, 8, 16), 0);     // i
  EXPECT_EQ(inkIn(f, 16, 0, 8, 16), 0);    // space
  EXPECT_GT(inkIn(f, 24, 0, 8, 16), 0);    // !
  EXPECT_EQ(inkIn(f, 0, 16, 640, 16), 0);  // empty row 1
  EXPECT_GT(inkIn(f, 0, 32, 48, 16), 0);   // row 2
  // Everything right of the six letters in row 2 and below: 640 - 48 = 592 wide and 400 - 32 = 368
  // high.
  EXPECT_EQ(inkIn(f, 48, 32, 592, 368), 0);
  // Different characters look different.
  std::vector<bool> h, i;
  // Compares the shapes of the first two cells, H and i, so a font that drew the same block for
  // every character would not pass.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      h.push_back(!(f.at(x, y) == Rgb{}));
      i.push_back(!(f.at(8 + x, y) == Rgb{}));
    }
  EXPECT_NE(h, i);
}

// The 94 characters do not fit in one line of 80, so the last 14 wrap to row 1, which the column
// and row arithmetic below follows.
TEST(TextScanOutTest, EveryPrintableCharacterHasInkButTheSpace) {
  S3Board board{testkit::strictSettings()};
  std::string all;
  for (char c = 0x21; c < 0x7F; ++c) all += c;
  board.console().write(all);
  const Frame f = board.frame();
  for (int k = 0; k < static_cast<int>(all.size()); ++k) {
    const int col = k % 80, row = k / 80;
    EXPECT_GT(inkIn(f, col * 8, row * 16, 8, 16), 0) << all[k];
  }
}

// Fifty rows of 8 pixels give the same height of 400. Three line breaks put the X in row 3, so its
// cell starts at y = 24 and everything above stays black.
TEST(TextScanOutTest, FiftyRowScreenUsesEightPixelCells) {
  S3Board board{testkit::strictSettings()};
  board.console().reset(50);
  board.console().write("\r\n\r\n\r\nX");
  const Frame f = board.frame();
  EXPECT_EQ(f.height, 400);
  EXPECT_GT(inkIn(f, 0, 24, 8, 8), 0);
  EXPECT_EQ(inkIn(f, 0, 0, 640, 24), 0);
}

TEST(TextScanOutTest, VgaDisplayPathShowsTheConsoleOverAGraphicsMode) {
  S3Board board{testkit::strictSettings()};
  ASSERT_TRUE(board.setMode(0x205));
  BoardDriver drv{board};
  EXPECT_EQ(board.frame().width, 1024);
  // Switches the output to the VGA path. This register bypasses the command queue, so no wait is
  // needed before the write.
  drv.out16(0x4AE8, 0x0002);
  EXPECT_EQ(board.frame().width, 640);
  EXPECT_EQ(board.frame().height, 400);
}

TEST(TextScanOutTest, TextModeSetClearsTheConsoleUnlessAskedToKeepMemory) {
  S3Board board{testkit::strictSettings()};
  board.console().write("kept");
  // Bit 15 added to mode 3 asks for memory to be kept, so the text survives; the plain mode 3 set
  // below clears it.
  ASSERT_TRUE(board.setMode(0x8003));
  EXPECT_EQ(board.console().line(0), "kept");
  ASSERT_TRUE(board.setMode(3));
  EXPECT_EQ(board.console().line(0), "");
}

}  // namespace
}  // namespace orvane::board
