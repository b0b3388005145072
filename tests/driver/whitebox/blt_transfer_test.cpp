// Colour pixels between memory bitmaps and video memory: the put and get operations through the
// bound transfer routines, checked against plain per-pixel models.
#include <algorithm>

#include "driver/color/color_state.h"
#include "tests/driver/whitebox/blt_fixture.h"

namespace orvane::driver::blt_test {
namespace {

using reference::combineScreenPixel;
using reference::screenPixel;

class BltTransferTest : public BltFixture {
 protected:
  // Puts bitmap b at (sx, sy) on the screen at (dx, dy) through the put operation, and the
  // same in the models.
  void put(const MemBitmap& b, const PlainBitmap& bits, PlainScreen& expected, int sx, int sy,
           int dx, int dy, int w, int h, int mixCode, const uint8_t* xlat = nullptr) {
    BltWork& wk = work();
    wk.src = b.header;
    wk.srcX = static_cast<int16_t>(sx);
    wk.srcY = static_cast<int16_t>(sy);
    wk.dstX = static_cast<int16_t>(dx);
    wk.dstY = static_cast<int16_t>(dy);
    wk.width = static_cast<int16_t>(w);
    wk.height = static_cast<int16_t>(h);
    wk.mix = static_cast<uint8_t>(mixCode);
    wk.translateOnTransfer = xlat ? 1 : 0;
    PutMemory(d);
    const int lw = std::min(w, b.header.bmWidth - sx);
    const int lh = std::min(h, b.header.bmHeight - sy);
    for (int j = 0; j < lh; ++j)
      for (int i = 0; i < lw; ++i) {
        uint16_t v = bits.get(sx + i, sy + j);
        if (xlat) v = xlat[v];
        combineScreenPixel(expected, dx + i, dy + j, mixCode, v, hiColor());
      }
  }

  void get(const MemBitmap& b, PlainBitmap& expected, const PlainScreen& scr, int sx, int sy,
           int dx, int dy, int w, int h, const uint8_t* inverse = nullptr) {
    BltWork& wk = work();
    wk.dst = b.header;
    wk.srcX = static_cast<int16_t>(sx);
    wk.srcY = static_cast<int16_t>(sy);
    wk.dstX = static_cast<int16_t>(dx);
    wk.dstY = static_cast<int16_t>(dy);
    wk.width = static_cast<int16_t>(w);
    wk.height = static_cast<int16_t>(h);
    wk.translateOnTransfer = inverse ? 1 : 0;
    GetMemory(d);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        uint16_t v = screenPixel(scr, sx + i, sy + j, hiColor());
        if (inverse) v = inverse[v];
        expected.set(dx + i, dy + j, v);
      }
  }

  int pixelDataWrites(const std::vector<board::PortAccess>& log) {
    int n = 0;
    for (const auto& a : log) n += a.isWrite() && a.port == port::kPixelData;
    return n;
  }
  int commands(const std::vector<board::PortAccess>& log, uint16_t word) {
    int n = 0;
    for (const auto& a : log) n += a.isWrite() && a.port == port::kCommand && a.value == word;
    return n;
  }
};

// Rectangles with odd widths (and so a last word carrying one pixel), odd and even starts,
// rectangles wider or taller than what the bitmap has left, narrow and wide scans (the block
// path takes scans under 256 bytes).
struct RectCase {
  int bmWidth, bmHeight;
  int sx, sy, dx, dy, w, h;
  int mix;
};
constexpr RectCase kRects[] = {
    {40, 20, 0, 0, 10, 12, 1, 1, 7},       {40, 20, 0, 0, 11, 13, 2, 1, 7},
    {40, 20, 3, 2, 100, 50, 3, 3, 7},      {40, 20, 5, 1, 17, 9, 4, 5, 7},
    {40, 20, 6, 4, 31, 7, 7, 8, 6},        {40, 20, 1, 0, 300, 200, 9, 20, 5},
    {40, 20, 38, 19, 50, 60, 60, 40, 7},   {300, 6, 7, 1, 13, 9, 255, 5, 7},
    {300, 6, 0, 0, 600, 300, 300, 6, 0xC}, {513, 3, 1, 0, 0, 2, 513, 3, 7},
    {8, 8, 4, 4, 100, 100, 4, 4, 7},
};

TEST_P(BltTransferTest, PutDrawsTheBitmapUnderTheMix) {
  uint32_t noise = 1;
  for (const RectCase& c : kRects) {
    SCOPED_TRACE(testing::Message() << "bitmap " << c.bmWidth << "x" << c.bmHeight << " from ("
                                    << c.sx << "," << c.sy << ") size " << c.w << "x" << c.h);
    const MemBitmap b = makeBitmap(c.bmWidth, c.bmHeight, bpp());
    const PlainBitmap bits = scribble(b, noise++);
    PlainScreen expected = scribbleScreen(noise++);
    put(b, bits, expected, c.sx, c.sy, c.dx, c.dy, c.w, c.h, c.mix);
    expectScreen(expected);
    expectEngineAtRest();
  }
}

TEST_P(BltTransferTest, GetCopiesTheScreenAndKeepsWhatLiesOutside) {
  uint32_t noise = 100;
  for (const RectCase& c : kRects) {
    const int w = std::min(c.w, c.bmWidth - c.dx);
    const int h = std::min(c.h, c.bmHeight - c.dy);
    if (w <= 0 || h <= 0) continue;
    SCOPED_TRACE(testing::Message()
                 << "into (" << c.dx << "," << c.dy << ") size " << w << "x" << h);
    const MemBitmap b = makeBitmap(c.bmWidth, c.bmHeight, bpp());
    PlainBitmap expected = scribble(b, noise++);
    const PlainScreen scr = scribbleScreen(noise++);
    get(b, expected, scr, c.sx, c.sy, c.dx, c.dy, w, h);
    expectBitmap(b, expected);
    expectScreen(scr);
    expectEngineAtRest();
  }
}

// At 4 bits per pixel a row may start and end inside a byte: the other nibble keeps its value
// on a read, and a write takes its first pixel from the low nibble.
// 4 bits per pixel only.
class BltTransferSixteenTest : public BltTransferTest {};

TEST_P(BltTransferSixteenTest, NibbleRowsOfEveryStartAndWidth) {
  uint32_t noise = 200;
  for (int x = 0; x < 4; ++x)
    for (int w = 1; w <= 9; ++w) {
      SCOPED_TRACE(testing::Message() << "memory x " << x << " width " << w);
      const MemBitmap b = makeBitmap(16, 3, 4);
      const PlainBitmap bits = scribble(b, noise++);
      PlainScreen expected = scribbleScreen(noise++);
      put(b, bits, expected, x, 0, 101, 7, w, 3, 7);
      expectScreen(expected);

      PlainBitmap into = scribble(b, noise++);
      get(b, into, expected, 101 + x, 7, x, 0, w, 3);
      expectBitmap(b, into);
      expectEngineAtRest();
    }
}

TEST_P(BltTransferSixteenTest, ReadOfOnePixelAtAnEvenColumnChangesOneHighNibble) {
  const MemBitmap b = makeBitmap(8, 1, 4);
  PlainBitmap before(8, 1, b.header.bmWidthBytes, 4);
  std::fill(before.bytes.begin(), before.bytes.end(), uint8_t{0x5A});
  store(b, before);
  board().videoMemory()[0] = 0xC3;  // pixel (0, 0) = C, (1, 0) = 3
  BltWork& wk = work();
  wk.dst = b.header;
  wk.srcX = 0;
  wk.srcY = 0;
  wk.dstX = 2;
  wk.dstY = 0;
  wk.width = 1;
  wk.height = 1;
  wk.translateOnTransfer = 0;
  GetMemory(d);
  const PlainBitmap after = plainOf(b);
  const uint8_t expected[4] = {0x5A, 0xCA, 0x5A, 0x5A};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(after.bytes[i], expected[i]) << i;
  expectEngineAtRest();
}

// A narrow, untranslated bitmap in one segment goes out as one command whose stream is the
// bitmap as it lies, from the rectangle's first pixel to its last: height x bmWidthBytes less
// what follows the rectangle on its last scan.
// The block path is the 8-bit write's; only the 8-bit routines of the S3 builds translate.
class BltTransfer8BitTest : public BltTransferTest {};

TEST_P(BltTransfer8BitTest, BlockPathStreamsTheScansAsTheyLie) {
  struct Case {
    int bmWidth, sx, w, h;
  };
  const Case cases[] = {{20, 0, 20, 6}, {20, 3, 5, 4}, {21, 0, 21, 3}, {32, 7, 1, 1}};
  uint32_t noise = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bmWidth " << c.bmWidth << " x " << c.sx << " w " << c.w);
    const MemBitmap b = makeBitmap(c.bmWidth, 8, 8);
    const PlainBitmap bits = scribble(b, noise++);
    PlainScreen expected = scribbleScreen(noise++);
    const auto log = accessesOf([&] { put(b, bits, expected, c.sx, 1, 200, 30, c.w, c.h, 7); });
    const int wb = b.header.bmWidthBytes;
    const int n = c.h * wb - (wb - c.w);
    EXPECT_EQ(pixelDataWrites(log), (n + 1) / 2);
    EXPECT_EQ(commands(log, 0x53B1), 1);
    // The right scissor cut at the rectangle's edge, then back to 1023.
    const auto w = writesOf(log);
    const auto cut =
        std::find(w.begin(), w.end(),
                  std::pair<uint16_t, uint16_t>{0xBEE8, uint16_t(0x4000 | (200 + c.w - 1))});
    ASSERT_NE(cut, w.end());
    EXPECT_NE(std::find(cut, w.end(), std::pair<uint16_t, uint16_t>{0xBEE8, 0x43FF}), w.end());
    EXPECT_EQ(board().engineRegisters().clipRight(), 1023);
    expectScreen(expected);
    expectEngineAtRest();
  }
}

// A record whose scans are not a whole number of words cannot be streamed as it lies (the
// engine ends every row on a word): it goes a command per row and draws right.
TEST_P(BltTransferTest, OddBytesPerScanTakeTheRowPath) {
  struct Case {
    int bmWidth, widthBytes, sx, w, h;
  };
  const Case cases[] = {{21, 21, 0, 21, 6}, {20, 23, 3, 5, 4}, {9, 9, 1, 7, 7}, {1, 1, 0, 1, 3}};
  uint32_t noise = 350;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bmWidthBytes " << c.widthBytes << " x " << c.sx);
    const int widthBytes = hiColor() ? c.widthBytes : c.widthBytes * bpp() / 8;
    if (widthBytes * 8 < c.bmWidth * (hiColor() ? 8 : bpp())) continue;
    const MemBitmap b = makeBitmap(c.bmWidth, 8, bpp(), 0, widthBytes);
    const PlainBitmap bits = scribble(b, noise++);
    PlainScreen expected = scribbleScreen(noise++);
    const auto log = accessesOf([&] { put(b, bits, expected, c.sx, 1, 200, 30, c.w, c.h, 7); });
    EXPECT_EQ(commands(log, 0x53B1), hiColor() ? 2 * c.h : c.h);
    expectScreen(expected);
    expectEngineAtRest();
  }
}

// Wide scans, huge bitmaps, translated transfers and the other depths take one command a row.
TEST_P(BltTransferTest, RowPathIssuesOneCommandPerRow) {
  uint32_t noise = 400;
  const MemBitmap b = makeBitmap(300, 5, bpp());
  const PlainBitmap bits = scribble(b, noise++);
  PlainScreen expected = scribbleScreen(noise++);
  board().startAccessLog();
  put(b, bits, expected, 1, 0, 10, 10, 7, 5, 7);
  const auto log = board().takeAccessLog();
  board().stopAccessLog();
  EXPECT_EQ(commands(log, 0x53B1), hiColor() ? 10 : 5);
  const int perRow = bpp() == 4 ? (7 + 3) / 4 : (7 + 1) / 2;
  EXPECT_EQ(pixelDataWrites(log), perRow * (hiColor() ? 10 : 5));
  expectScreen(expected);
  expectEngineAtRest();
}

TEST_P(BltTransfer8BitTest, TranslationGoesThroughTheForwardAndInverseTables) {
  uint8_t forward[256], inverse[256];
  for (int i = 0; i < 256; ++i) {
    forward[i] = static_cast<uint8_t>(i * 7 + 3);
    inverse[i] = static_cast<uint8_t>(i ^ 0xA5);  // need not undo the forward table
  }
  std::copy(forward, forward + 256, d.ds.color.paletteXlat);
  std::copy(inverse, inverse + 256, d.ds.color.paletteXlatInverse);
  uint32_t noise = 500;
  for (bool on : {false, true})
    for (int w : {1, 4, 7}) {
      SCOPED_TRACE(testing::Message() << (on ? "translated" : "plain") << " width " << w);
      const MemBitmap b = makeBitmap(10, 4, 8);
      const PlainBitmap bits = scribble(b, noise++);
      PlainScreen expected = scribbleScreen(noise++);
      put(b, bits, expected, 1, 0, 50, 60, w, 4, 7, on ? forward : nullptr);
      expectScreen(expected);
      PlainBitmap into = scribble(b, noise++);
      get(b, into, expected, 300, 2, 2, 0, w, 4, on ? inverse : nullptr);
      expectBitmap(b, into);
      expectEngineAtRest();
    }
}

// Huge bitmaps: a rectangle crossing one or two segment boundaries goes on at the same column
// of the next segment, and one that ends on the last scan of the bitmap's last segment never
// reaches past it (the selector after it belongs to no one, so any touch would fault).
TEST_P(BltTransferTest, HugeBitmapsContinueInTheNextSegment) {
  struct Case {
    int height, perSegment, mx, y, w, h;
  };
  const Case cases[] = {
      {12, 5, 3, 3, 9, 9},  // crosses two boundaries, ends on the last scan
      {10, 5, 0, 2, 6, 8},  // crosses one, ends on the last scan
      {5, 5, 1, 0, 7, 5},   // one segment, ends on its last scan
      {14, 5, 2, 4, 5, 2},  // crosses one, ends in the middle
  };
  uint32_t noise = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "height " << c.height << " per segment " << c.perSegment
                                    << " rows " << c.y << "+" << c.h << " x " << c.mx);
    const MemBitmap b = makeBitmap(20, c.height, bpp(), c.perSegment);
    const PlainBitmap bits = scribble(b, noise++);
    PlainScreen expected = scribbleScreen(noise++);
    put(b, bits, expected, c.mx, c.y, 33, 44, c.w, c.h, 7);
    expectScreen(expected);
    PlainBitmap into = scribble(b, noise++);
    get(b, into, expected, 70, 80, c.mx, c.y, c.w, c.h);
    expectBitmap(b, into);
    expectEngineAtRest();
  }
}

TEST_P(BltTransferTest, RectangleEmptyAfterClippingTransfersNothing) {
  const MemBitmap b = makeBitmap(16, 4, bpp());
  scribble(b, 700);
  const PlainScreen before = scribbleScreen(701);
  const PlainBitmap none;
  for (const auto& [sx, sy] : {std::pair{16, 0}, std::pair{0, 4}, std::pair{20, 9}}) {
    PlainScreen expected = before;
    board().startAccessLog();
    put(b, none, expected, sx, sy, 10, 10, 5, 2, 7);
    const auto log = board().takeAccessLog();
    board().stopAccessLog();
    // Not a register touched: nothing was started.
    EXPECT_TRUE(writesOf(log).empty());
    expectScreen(before);
    expectEngineAtRest();
  }
}

TEST_P(BltTransferTest, OnePixelWriteChangesItsOwnEnginePixelsOnly) {
  const MemBitmap b = makeBitmap(4, 2, bpp());
  PlainBitmap bits(4, 2, b.header.bmWidthBytes, bpp());
  bits.set(1, 1, hiColor() ? 0x2B4D : (bpp() == 8 ? 0x9E : 0x6));
  store(b, bits);
  PlainScreen expected = scribbleScreen(800);
  put(b, bits, expected, 1, 1, 321, 77, 1, 1, 7);
  expectScreen(expected);
  if (hiColor()) {
    EXPECT_EQ(board().pixel(321, 77), 0x4D);
    EXPECT_EQ(board().pixel(321 + 1024, 77), 0x2B);
  }
  expectEngineAtRest();
}

INSTANTIATE_TEST_SUITE_P(Depths, BltTransferTest, ::testing::ValuesIn(depthsOfThisBuild()),
                         depthName);
INSTANTIATE_TEST_SUITE_P(Depths, BltTransferSixteenTest, ::testing::ValuesIn(sixteenColourDepths()),
                         depthName);
INSTANTIATE_TEST_SUITE_P(Depths, BltTransfer8BitTest, ::testing::ValuesIn(paletteDepths()),
                         depthName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BltTransferSixteenTest);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BltTransfer8BitTest);

}  // namespace
}  // namespace orvane::driver::blt_test
