// The single engine operations: inversion, screen copies, monochrome put and get, the pattern
// fills, and the text code's opaque fill and rectangle intersection, checked as pixels on the
// board and bytes in the bitmap against plain per-pixel models.
#include <algorithm>
#include <array>
#include <functional>

#include "driver/blt/blt_entries.h"
#include "tests/driver/whitebox/blt_fixture.h"

namespace orvane::driver::blt_test {
namespace {

using reference::combineScreenPixel;
using reference::screenPixel;

// The pattern shared by most tests here: scribble the board with noise and keep a plain copy, load
// the work fields, run the operation, apply the per-pixel model to the copy, then compare the
// whole screen. Comparing everything, not just the rectangle, catches pixels written outside it.
// The engine must also be back at rest, or the next case would start from leftover register state.
class BltOpsTest : public BltFixture {
 protected:
  // Values are narrowed to the 16-bit fields the operations read. Negative and zero sizes pass
  // through unchanged, which is how the empty inversion case reaches the operation.
  void setRect(int dx, int dy, int w, int h) {
    work().dstX = static_cast<int16_t>(dx);
    work().dstY = static_cast<int16_t>(dy);
    work().width = static_cast<int16_t>(w);
    work().height = static_cast<int16_t>(h);
  }

  // Colours in the device's terms: an index at 4 and 8 bits per pixel (with the light flag
  // bit 4 that 4-bit index bytes carry), a 15-bit pixel value in drv32k.
  uint16_t color(uint16_t eight, uint16_t four, uint16_t sixteen) const {
    // color(0x3C, 0x1A, 0x1234) gives 3Ch at 8 bits, 1Ah at 4 bits and 1234h in drv32k. Expected
    // pixels must go through pixelOf, since the 4-bit value still carries its flag.
    return hiColor() ? sixteen : (bpp() == 8 ? eight : four);
  }
  // Reduces a colour to what a pixel can hold: 1Ah becomes 0Ah at 4 bits per pixel, while a drv32k
  // value stays whole. Without this the model would expect the flag bit on the screen.
  uint16_t pixelOf(uint16_t c) const { return hiColor() ? c : (bpp() == 8 ? c & 0xFF : c & 0x0F); }

  // A DRAWMODE with its background and text colours.
  FarPtr drawMode(uint16_t bk, uint16_t text) {
    // Only the two colours are filled in, as 32-bit values at offsets 4 and 8, background first.
    // The fills under test get nothing else from this block.
    const FarPtr p = allocate(32);
    machine.memory().store<uint32_t>(p + 4, bk);
    machine.memory().store<uint32_t>(p + 8, text);
    return p;
  }

  // A physical brush in this build's layout.
  struct Brush {
    // Selects the fill path: the tests use 0 for solid, 2 for a monochrome pattern in the
    // DRAWMODE's colours, 4 for two colours of its own and 5 for a colour pattern.
    uint8_t kind = 0;
    uint16_t color = 0;
    // Top row first, with bit 7 as the leftmost column; the models depend on this when they shift
    // by 7 minus the column.
    uint8_t monoRows[8] = {};
    uint16_t background = 0, foreground = 0;
    uint16_t pattern[8][8] = {};  // colour pattern, [row][column]
  };
  FarPtr brushOf(const Brush& b) {
    // 160 bytes cover both layouts: the drv32k pattern ends at 21 + 128 = 149, the byte-per-pixel
    // one at 12 + 64 = 76.
    const FarPtr p = allocate(160);
    uint8_t* m = machine.memory().span(p, 160);
    m[0] = b.kind;
    // The two layouts differ in colour width, so every offset after the kind byte shifts. In
    // drv32k colours are stored low byte first, and bytes 3, 4, 15, 16, 19 and 20 are left
    // unwritten. Any change to the driver's brush layout must be repeated here, or the fills will
    // read the wrong fields.
    if (hiColor()) {
      m[1] = static_cast<uint8_t>(b.color);
      m[2] = static_cast<uint8_t>(b.color >> 8);
      std::copy(b.monoRows, b.monoRows + 8, m + 5);
      m[13] = static_cast<uint8_t>(b.background);
      m[14] = static_cast<uint8_t>(b.background >> 8);
      m[17] = static_cast<uint8_t>(b.foreground);
      m[18] = static_cast<uint8_t>(b.foreground >> 8);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
          // A drv32k pattern row takes 16 bytes: eight low bytes, then the eight high bytes, so
          // each half can be sent as one byte run. Row 2, column 3 lies at 21 + 32 + 3 = 56, its
          // high byte at 64.
          m[21 + 16 * r + c] = static_cast<uint8_t>(b.pattern[r][c]);
          m[21 + 16 * r + 8 + c] = static_cast<uint8_t>(b.pattern[r][c] >> 8);
        }
    } else {
      // Here each colour is one byte and each pattern row eight, so row 2, column 3 lies at 12 +
      // 16 + 3 = 31.
      m[1] = static_cast<uint8_t>(b.color);
      std::copy(b.monoRows, b.monoRows + 8, m + 2);
      m[10] = static_cast<uint8_t>(b.background);
      m[11] = static_cast<uint8_t>(b.foreground);
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) m[12 + 8 * r + c] = static_cast<uint8_t>(b.pattern[r][c]);
    }
    return p;
  }

  // A monochrome-pattern (kind 2) or two-colour (kind 4) brush over `rows`.
  Brush twoColourBrush(uint8_t kind, const uint8_t* rows) {
    // Both kinds get brush colours, though the expectations for kind 2 come from the DRAWMODE. The
    // two sets differ, so a kind 2 fill that took the brush's colours would show up as wrong
    // pixels.
    Brush b;
    b.kind = kind;
    std::copy(rows, rows + 8, b.monoRows);
    b.background = color(0x11, 0x07, 0x0421);
    b.foreground = color(0xEE, 0x1C, 0x7C31);
    return b;
  }

  // The pattern strip is the fill's scratch: its rows are not part of the result.
  void ignorePatternStrip(PlainScreen& expected) {
    // Copies the strip's present rows from the board into the expectation, so they compare equal
    // whatever they hold. It must run after the fill; called earlier it would capture noise that
    // the fill then overwrites.
    const PlainScreen now = screen();
    // Eight rows, one per pattern row: 503 to 510 in drv32k, 1014 to 1021 otherwise.
    const int top = hiColor() ? 503 : 1014;
    for (int y = top; y < top + 8; ++y)
      for (int x = 0; x < now.width; ++x) expected.set(x, y, now.get(x, y));
  }

  // Mix 0 inverts the destination and takes nothing from the source, so the source value 0 passed
  // here has no effect. A width or height of zero leaves the model untouched.
  void invertModel(PlainScreen& s, int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) combineScreenPixel(s, x + i, y + j, 0, 0, hiColor());
  }

  // Adds up the truth value of each comparison. Reads of the same port and writes of other words
  // count as 0.
  uint16_t commandsIn(const std::vector<board::PortAccess>& log, uint16_t word) {
    uint16_t n = 0;
    for (const auto& a : log) n += a.isWrite() && a.port == port::kCommand && a.value == word;
    return n;
  }
};

// ---- inversion and screen copies ----

TEST_P(BltOpsTest, InvertTargetNegatesTheRectangle) {
  struct Case {
    int x, y, w, h;
  };
  // One pixel, an odd size at an odd position, a large block, and a width of 0, for which nothing
  // on the screen may change and the engine must still end at rest.
  const Case cases[] = {{0, 0, 1, 1}, {5, 7, 13, 3}, {100, 200, 300, 50}, {3, 3, 0, 4}};
  // Each case gets its own seed, so pixels left by the previous case can't pass for the result of
  // this one.
  uint32_t noise = 1;
  for (const Case& c : cases) {
    PlainScreen expected = scribbleScreen(noise++);
    setRect(c.x, c.y, c.w, c.h);
    InvertTarget(d);
    invertModel(expected, c.x, c.y, std::max(c.w, 0), c.h);
    expectScreen(expected);
    expectEngineAtRest();
  }
}

// Every overlap of source and destination: the copy must read each source pixel before it is
// overwritten, so the result is that of copying an untouched snapshot of the source.
TEST_P(BltOpsTest, CopyScreenIsRightForEveryOverlap) {
  // The rectangle is 17 by 11, so offsets of 1 and 3 overlap the source on either side, while 20
  // rows or 30 columns clear it completely. Offset (0,0) is the copy onto itself, where mix 7 must
  // change nothing.
  uint32_t noise = 10;
  for (int ddy : {-3, -1, 0, 1, 3, 20})
    for (int ddx : {-3, -1, 0, 1, 3, 30})
      for (int mixCode : {7, 5}) {
        SCOPED_TRACE(testing::Message() << "offset (" << ddx << "," << ddy << ") mix " << mixCode);
        const int sx = 40, sy = 50, w = 17, h = 11;
        // The model reads its source from this snapshot and writes into a second copy. With a
        // single copy the model itself would read pixels it had already overwritten and repeat the
        // very mistake it is meant to catch.
        const PlainScreen before = scribbleScreen(noise++);
        PlainScreen expected = before;
        setRect(sx + ddx, sy + ddy, w, h);
        work().srcX = sx;
        work().srcY = sy;
        work().mix = static_cast<uint8_t>(mixCode);
        CopyScreen(d);
        for (int j = 0; j < h; ++j)
          for (int i = 0; i < w; ++i)
            combineScreenPixel(expected, sx + ddx + i, sy + ddy + j, mixCode,
                               screenPixel(before, sx + i, sy + j, hiColor()), hiColor());
        expectScreen(expected);
        expectEngineAtRest();
      }
}

TEST_P(BltOpsTest, CopyOnePixelDownAndRightStartsAtTheBottomRightCorner) {
  scribbleScreen(20);
  setRect(11, 21, 6, 4);
  work().srcX = 10;
  work().srcY = 20;
  work().mix = 7;
  // Logging starts after the scribble and the setup, so the log holds only what the copy itself
  // sends to the board.
  board().startAccessLog();
  CopyScreen(d);
  const auto w = writesOf(board().takeAccessLog());
  board().stopAccessLog();
  // Directions X and Y cleared; the corners are the last column and row.
  const std::vector<std::pair<uint16_t, uint16_t>> tail = {
      {0x86E8, 15}, {0x8EE8, 16}, {0x82E8, 23}, {0x8AE8, 24}, {0x9AE8, 0xC053}};
  // The source is 6 by 4 at (10,20), so its last column is 10 + 5 = 15 and its last row 20 + 3 =
  // 23; the destination corner is (16,24). The five writes must stand next to each other in this
  // order, with the command last, because writing the command is what starts the engine on the
  // values before it.
  ASSERT_GE(w.size(), tail.size());
  const auto first = std::search(w.begin(), w.end(), tail.begin(), tail.end());
  EXPECT_NE(first, w.end());
  if (hiColor()) {
    // In drv32k a pixel's high byte lies 1024 columns to the right of its low byte, so a second
    // pass repeats the copy there. Only the columns move; the rows and the command word stay the
    // same.
    const std::vector<std::pair<uint16_t, uint16_t>> high = {
        {0x86E8, 15 + 1024}, {0x8EE8, 16 + 1024}, {0x82E8, 23}, {0x8AE8, 24}, {0x9AE8, 0xC053}};
    EXPECT_NE(std::search(w.begin(), w.end(), high.begin(), high.end()), w.end());
  }
  expectEngineAtRest();
}

// ---- monochrome put: colour expansion ----

struct MonoPutCase {
  // perSegment 0 puts the whole bitmap in one segment; otherwise it is the number of scans each
  // segment holds, as in a huge bitmap.
  int bmWidth, bmHeight, perSegment;
  int sx, sy, dx, dy, w, h, mix;
};
// Several sizes reach past the bitmap on purpose, to test the limiting. In the sixth case only
// rows 3 to 11 exist, and with five scans a segment they cross the boundaries at rows 5 and 10.
constexpr MonoPutCase kMonoPuts[] = {
    {50, 10, 0, 13, 2, 100, 40, 20, 6, 7},  // phase 5
    {50, 10, 0, 0, 0, 3, 3, 50, 10, 7},     // the whole bitmap
    {50, 10, 0, 45, 9, 200, 9, 30, 4, 6},   // limited to 5 pixels and 1 row
    {50, 10, 0, 7, 1, 64, 300, 1, 9, 0xB},  // one column
    {200, 7, 0, 61, 0, 17, 5, 139, 7, 5},   // scans running past the last one
    {40, 12, 5, 13, 3, 100, 40, 20, 9, 7},  // huge: crosses two boundaries to the last scan
    {40, 10, 5, 2, 0, 300, 100, 38, 5, 6},  // huge: one segment's worth
    {2100, 2, 0, 5, 0, 0, 10, 900, 2, 7},   // scans wider than an engine row
};

// A set bit takes the background colour and a clear bit the text colour, the reverse of what the
// word "background" suggests. The monochrome get below uses the same sense, so a put and a get
// agree on what a bit means.
TEST_P(BltOpsTest, MonochromePutDrawsSetBitsInTheBackgroundColour) {
  const uint16_t bk = color(0x3C, 0x1A, 0x1234);
  const uint16_t text = color(0xC3, 0x05, 0x5AC3);
  uint32_t noise = 30;
  for (const MonoPutCase& c : kMonoPuts) {
    SCOPED_TRACE(testing::Message() << "bitmap " << c.bmWidth << "x" << c.bmHeight << " from ("
                                    << c.sx << "," << c.sy << ") size " << c.w << "x" << c.h);
    const MemBitmap b = makeBitmap(c.bmWidth, c.bmHeight, 1, c.perSegment);
    const PlainBitmap bits = scribble(b, noise++);
    PlainScreen expected = scribbleScreen(noise++);
    work().src = b.header;
    work().srcX = static_cast<int16_t>(c.sx);
    work().srcY = static_cast<int16_t>(c.sy);
    setRect(c.dx, c.dy, c.w, c.h);
    work().mix = static_cast<uint8_t>(c.mix);
    work().bkColor = bk;
    work().textColor = text;
    board().startAccessLog();
    PutMemory(d);
    const auto log = writesOf(board().takeAccessLog());
    board().stopAccessLog();
    // The put must stop at the bitmap's edge, measured from the source corner. In the third case a
    // request of 30 by 4 from (45,9) in a 50 by 10 bitmap leaves min(30, 5) = 5 columns and min(4,
    // 1) = 1 row.
    const int w = std::min(c.w, c.bmWidth - c.sx), h = std::min(c.h, c.bmHeight - c.sy);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        combineScreenPixel(expected, c.dx + i, c.dy + j, c.mix,
                           pixelOf(bits.get(c.sx + i, c.sy + j) ? bk : text), hiColor());
    expectScreen(expected);
    // The engine starts source x mod 8 pixels left of the destination.
    const auto start = std::pair<uint16_t, uint16_t>{0x86E8, uint16_t(c.dx - (c.sx & 7))};
    // In the first case this start is 100 - (13 & 7) = 95, since the source is fetched from a
    // whole byte. The screen comparison above shows that the five extra columns on the left were
    // not painted.
    EXPECT_NE(std::find(log.begin(), log.end(), start), log.end());
    expectEngineAtRest();
  }
}

// A bitmap in one segment goes as one command; a huge one a command a scan (drv32k: every
// bitmap, twice a scan).
TEST_P(BltOpsTest, MonochromePutCommandsPerBitmapShape) {
  // Six scans are drawn in both rounds, rows 1 to 6. With four scans a segment they cross the
  // boundary at row 4.
  for (int perSegment : {0, 4}) {
    const MemBitmap b = makeBitmap(24, 8, 1, perSegment);
    scribble(b, 40);
    scribbleScreen(41);
    work().src = b.header;
    work().srcX = 13;
    work().srcY = 1;
    setRect(20, 30, 10, 6);
    work().mix = 7;
    board().startAccessLog();
    PutMemory(d);
    const auto log = board().takeAccessLog();
    board().stopAccessLog();
    // Six scans at two passes each make 12 commands in drv32k, whatever the segment layout. At the
    // other depths the count depends on it: 1 for one segment, 6 for the huge bitmap.
    if (hiColor())
      EXPECT_EQ(commandsIn(log, 0x41B3), 12);
    else
      EXPECT_EQ(commandsIn(log, 0x53B3), perSegment ? 6 : 1);
    expectEngineAtRest();
  }
}

// ---- monochrome get: colour reduction ----

struct MonoGetCase {
  // Source coordinates are on the screen here and destination coordinates in the bitmap, the other
  // way round from the put cases. These sizes all fit, so no limiting is modelled.
  int bmWidth, bmHeight, perSegment;
  int sx, sy, dx, dy, w, h;
};
// The destination columns cover the ways a run can meet byte borders: two bits inside a byte (3
// and 4), exactly one byte (8 to 15), a lone bit, four bits ending at a border (4 to 7), and long
// runs partial at both ends. The two 64-wide bitmaps also cross segment boundaries.
constexpr MonoGetCase kMonoGets[] = {
    {40, 6, 0, 100, 50, 5, 1, 20, 4},  // 3 pixels in the first byte
    {40, 6, 0, 101, 50, 0, 0, 40, 6},  {40, 6, 0, 7, 9, 3, 2, 2, 3},
    {40, 6, 0, 0, 0, 8, 0, 8, 1},      {40, 6, 0, 33, 2, 13, 5, 1, 1},
    {40, 6, 0, 60, 70, 4, 3, 4, 2},    {64, 12, 5, 10, 20, 5, 3, 50, 9},
    {64, 10, 5, 10, 20, 9, 0, 30, 10},
};

TEST_P(BltOpsTest, MonochromeGetSetsTheBitsOfBackgroundPixels) {
  const uint16_t bk = color(0x3C, 0x1A, 0x1234);
  // One bit away from the background colour at each depth, for example 3Ch against 3Dh. A
  // comparison that ignored the lowest bit would take these pixels for background.
  const uint16_t other = color(0x3D, 0x0B, 0x1235);
  uint32_t noise = 50;
  for (const MonoGetCase& c : kMonoGets) {
    SCOPED_TRACE(testing::Message() << "screen (" << c.sx << "," << c.sy << ") into (" << c.dx
                                    << "," << c.dy << ") size " << c.w << "x" << c.h);
    const MemBitmap b = makeBitmap(c.bmWidth, c.bmHeight, 1, c.perSegment);
    // The expectation starts from the bitmap's own noise, so bits that share a byte with the
    // rectangle's edges must survive the get.
    PlainBitmap expected = scribble(b, noise++);
    PlainScreen scr = scribbleScreen(noise++);
    // Half of the pixels in the background colour, in the drv32k case also with bit 15 set.
    std::mt19937 rng(noise++);
    // The painted area reaches one row above and below the rectangle, two columns to its left and
    // one to its right. Background pixels just outside then expose a read that is off by one, or
    // an extra fetched pixel that leaks into the bitmap.
    for (int j = -1; j <= c.h; ++j)
      for (int i = -2; i <= c.w; ++i) {
        // Positions off the top or left are skipped, which matters for the case at screen (0,0).
        // About half of the others keep their noise, so the get also meets unrelated colours.
        if (c.sx + i < 0 || c.sy + j < 0 || rng() % 2) continue;
        const uint16_t v = (rng() % 2 ? bk : other) | (rng() % 2 ? 0x8000 : 0);
        // A drv32k value is split over two bytes: 9234h puts 34h at x and 92h at x + 1024. At the
        // other depths bit 15 simply falls away when the value is cut to a byte or to the screen's
        // mask.
        if (hiColor()) {
          scr.set(c.sx + i, c.sy + j, static_cast<uint8_t>(v));
          scr.set(c.sx + i + 1024, c.sy + j, static_cast<uint8_t>(v >> 8));
        } else {
          scr.set(c.sx + i, c.sy + j, static_cast<uint8_t>(v & scr.mask()));
        }
      }
    // The model was changed after the scribble, so it has to be copied back to the board. Without
    // this the get would read the old noise while the expectation described the painted pixels.
    std::copy(scr.bytes.begin(), scr.bytes.end(), board().videoMemory().begin());
    work().dst = b.header;
    work().srcX = static_cast<int16_t>(c.sx);
    work().srcY = static_cast<int16_t>(c.sy);
    setRect(c.dx, c.dy, c.w, c.h);
    work().bkColor = bk;
    board().startAccessLog();
    GetMemory(d);
    const auto log = writesOf(board().takeAccessLog());
    board().stopAccessLog();
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i) {
        const uint16_t p = screenPixel(scr, c.sx + i, c.sy + j, hiColor());
        // Bit 15 is no part of the colour, so 9234h counts as 1234h and matches. At 4 bits the
        // background 1Ah is compared as 0Ah, the value a pixel really holds.
        const bool match = hiColor() ? (p & 0x7FFF) == bk : p == pixelOf(bk);
        expected.set(c.dx + i, c.dy + j, match ? 1 : 0);
      }
    expectBitmap(b, expected);
    // A get only reads, so the screen must still equal what was painted.
    expectScreen(scr);
    // At 4 bits an odd count of pixels in the first byte reads one pixel more on the left.
    if (bpp() == 4 && c.dx == 5) {
      // Port 96E8h takes the count less one. For 20 pixels from column 100 the get therefore
      // starts at 99 and writes 20, meaning 21 pixels; the extra one must not reach the bitmap,
      // which the comparison above has checked.
      const auto from = std::pair<uint16_t, uint16_t>{0x86E8, uint16_t(c.sx - 1)};
      const auto count = std::pair<uint16_t, uint16_t>{0x96E8, uint16_t(c.w)};
      EXPECT_NE(std::find(log.begin(), log.end(), from), log.end());
      EXPECT_NE(std::find(log.begin(), log.end(), count), log.end());
    }
    expectEngineAtRest();
  }
}

// ---- pattern fills ----

TEST_P(BltOpsTest, SolidFillsAndPlainFills) {
  Brush solid;
  solid.kind = 0;
  solid.color = color(0x9E, 0x16, 0x2B4D);
  Brush hatch;
  hatch.kind = 4;
  // The hatch's own colour field stays 0 and its two pattern colours differ from each other, which
  // lets the loop below show that mixes 1 and 2 ignore the source.
  hatch.background = color(1, 2, 0x2611);
  hatch.foreground = color(2, 3, 0x4C22);
  struct Case {
    const Brush* brush;
    int mix;
    int x, y, w, h;
  };
  const Case cases[] = {{&solid, 7, 10, 20, 30, 5},
                        {&solid, 5, 0, 0, 1, 1},
                        {&solid, 0xC, 200, 3, 17, 9},
                        {&hatch, 1, 4, 4, 9, 9},
                        {&hatch, 2, 40, 40, 3, 12}};
  uint32_t noise = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.brush->kind) << " mix " << c.mix);
    PlainScreen expected = scribbleScreen(noise++);
    // The origin is (0,0) and the DRAWMODE pointer null: neither a solid brush nor a two-colour
    // brush needs the DRAWMODE's colours.
    PatternFillRequest r{brushOf(*c.brush),
                         FarPtr{},
                         static_cast<int16_t>(c.x),
                         static_cast<int16_t>(c.y),
                         static_cast<int16_t>(c.w),
                         static_cast<int16_t>(c.h),
                         0,
                         0,
                         static_cast<uint8_t>(c.mix)};
    PatternFill(d, r);
    // The model is fed the brush's solid colour for both brushes. For the hatch that is 0, not a
    // pattern colour, so the two hatch cases only match because their mixes give one result for
    // every source value.
    for (int j = 0; j < c.h; ++j)
      for (int i = 0; i < c.w; ++i)
        combineScreenPixel(expected, c.x + i, c.y + j, c.mix, pixelOf(c.brush->color), hiColor());
    expectScreen(expected);
    expectEngineAtRest();
  }
}

// The cross looks the same when mirrored either way, so it can't reveal a reversed bit or row
// order.
const uint8_t kDiagonalCross[8] = {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81};
// Most of these rows are lopsided and no two are alike, with one empty and one full row among
// them, so a mirrored pattern or a wrong starting row shows.
const uint8_t kOddRows[8] = {0xF0, 0x01, 0x80, 0x3C, 0x00, 0xFF, 0x55, 0x0E};

// Two-colour rows: pattern row (oy + j) & 7, column (ox + i) & 7; 1 bits take the foreground
// colour, 0 bits the background colour, both under the mix.
TEST_P(BltOpsTest, TwoColourPatternsFollowTheOrigin) {
  const uint16_t bk = color(0x3C, 0x1A, 0x1234), text = color(0xC3, 0x05, 0x5AC3);
  const FarPtr dm = drawMode(bk, text);
  struct Case {
    uint8_t kind;
    const uint8_t* rows;
    int x, y, w, h, ox, oy, mix;
  };
  // The second case moves the origin without moving the rectangle: with origin (3,5) the pixel at
  // (10,20) takes row 5, column 3, not row 0, column 0. A fill that aligned the pattern to its own
  // corner would pass the first case and fail this one.
  const Case cases[] = {
      {4, kOddRows, 10, 20, 30, 13, 10, 20, 7},
      {4, kOddRows, 10, 20, 30, 13, 3, 5, 7},
      {2, kDiagonalCross, 0, 0, 1, 1, 0, 0, 7},
      {2, kOddRows, 101, 7, 77, 19, 0, 0, 6},
      // Left of the screen: clipped at 0, every pixel keeping its pattern column.
      {4, kDiagonalCross, -5, 30, 20, 4, -5, 30, 7},
      {4, kOddRows, -5, 40, 20, 4, 0, 0, 7},
      {2, kOddRows, -13, 50, 30, 9, 3, 1, 6},
      {2, kOddRows, -1, 60, 9, 2, 0, 0, 7},
  };
  uint32_t noise = 70;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " at (" << c.x << "," << c.y
                                    << ") origin (" << c.ox << "," << c.oy << ")");
    const Brush br = twoColourBrush(c.kind, c.rows);
    PlainScreen expected = scribbleScreen(noise++);
    PatternFill(d,
                {brushOf(br), dm, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                 static_cast<int16_t>(c.w), static_cast<int16_t>(c.h), static_cast<int16_t>(c.ox),
                 static_cast<int16_t>(c.oy), static_cast<uint8_t>(c.mix)});
    // Kind 4 brings its own colours. Kind 2 takes them from the DRAWMODE, with set bits in the
    // background colour and clear bits in the text colour, the same sense as the monochrome put.
    const uint16_t fg = c.kind == 4 ? br.foreground : bk;
    const uint16_t bg = c.kind == 4 ? br.background : text;
    // Pixel x + i takes column (ox + i) & 7; only the pixels from column 0 on are drawn.
    for (int j = 0; j < c.h; ++j)
      for (int i = std::max(0, -c.x); i < c.w; ++i) {
        // For x = -5 the first visible pixel is i = 5. Origin -5 gives it column (-5 + 5) & 7 = 0,
        // while origin 0 gives it column 5, so clipping on the left must not restart the pattern.
        const int bit = (c.rows[(c.oy + j) & 7] >> (7 - ((c.ox + i) & 7))) & 1;
        combineScreenPixel(expected, c.x + i, c.y + j, c.mix, pixelOf(bit ? fg : bg), hiColor());
      }
    expectScreen(expected);
    expectEngineAtRest();
  }
}

// With mix FFh the fill keeps the mixes its caller programmed: a transparent background mix
// leaves the gaps of a hatch as they were.
TEST_P(BltOpsTest, MixFFKeepsTheCallersMixes) {
  const Brush br = twoColourBrush(4, kDiagonalCross);
  PlainScreen expected = scribbleScreen(80);
  // The count matches the two mix writes that follow. They must come before the fill, which under
  // kKeepMixes leaves them as they are.
  d.engine.WaitQueue(2);
  d.engine.out(port::kForegroundMix, 0x20 | 0x7);
  d.engine.out(port::kBackgroundMix, 0x03);
  // The origin equals the corner, so pattern row 0, column 0 falls on (16,24) and the model can
  // index with j & 7 and i & 7 directly. The model skips clear bits, since those pixels must keep
  // their noise.
  PatternFill(d, {brushOf(br), FarPtr{}, 16, 24, 24, 16, 16, 24, kKeepMixes});
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 24; ++i)
      if ((kDiagonalCross[j & 7] >> (7 - (i & 7))) & 1)
        combineScreenPixel(expected, 16 + i, 24 + j, 7, pixelOf(br.foreground), hiColor());
  expectScreen(expected);
  expectEngineAtRest();
}

// Colour patterns: staged once in the strip, widened by doubling copies, copied down in blocks
// of eight rows, the last block cut by the bottom scissor.
TEST_P(BltOpsTest, ColourPatternsTileFromTheOrigin) {
  Brush br;
  br.kind = 5;
  // One fixed seed gives the same pattern in every run. At 4 bits the values go up to 1Fh, so some
  // carry the flag bit that pixelOf drops from the expectation.
  std::mt19937 rng(90);
  for (auto& row : br.pattern)
    for (uint16_t& v : row)
      v = static_cast<uint16_t>(hiColor() ? rng() & 0x7FFF
                                          : (bpp() == 8 ? rng() & 0xFF : rng() & 0x1F));
  struct Case {
    int x, y, w, h, ox, oy, mix;
  };
  // The heights test the block copy: 8 is exactly one block, 13 is 8 + 5, 21 is 8 + 8 + 5, and 1
  // is a single cut block. The widths run from 5 to 1000, and the last three cases start left of
  // the screen.
  const Case cases[] = {{0, 0, 1000, 13, 0, 0, 7},  {5, 9, 8, 8, 5, 9, 7},
                        {37, 100, 13, 1, 2, 3, 6},  {300, 60, 100, 21, 300, 60, 0xB},
                        {-3, 40, 20, 5, -3, 40, 7}, {-5, 50, 21, 9, 0, 0, 7},
                        {-13, 70, 40, 3, 3, 1, 6}};
  uint32_t noise = 91;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "at (" << c.x << "," << c.y << ") size " << c.w << "x" << c.h);
    PlainScreen expected = scribbleScreen(noise++);
    PatternFill(d,
                {brushOf(br), FarPtr{}, static_cast<int16_t>(c.x), static_cast<int16_t>(c.y),
                 static_cast<int16_t>(c.w), static_cast<int16_t>(c.h), static_cast<int16_t>(c.ox),
                 static_cast<int16_t>(c.oy), static_cast<uint8_t>(c.mix)});
    for (int j = 0; j < c.h; ++j)
      for (int i = std::max(0, -c.x); i < c.w; ++i)
        combineScreenPixel(expected, c.x + i, c.y + j, c.mix,
                           pixelOf(br.pattern[(c.oy + j) & 7][(c.ox + i) & 7]), hiColor());
    ignorePatternStrip(expected);
    expectScreen(expected);
    expectEngineAtRest();
  }
}

// Checks how the strip is built rather than what it shows, so the brush pattern can stay all zero.
// Finished pixels would look the same with eight-pixel steps, which would need far more commands.
TEST_P(BltOpsTest, WideningDoublesUpTo64AndCopiesTheRestAtOnce) {
  Brush br;
  br.kind = 5;
  scribbleScreen(95);
  board().startAccessLog();
  PatternFill(d, {brushOf(br), FarPtr{}, 10, 20, 1000, 8, 10, 20, 7});
  const auto w = writesOf(board().takeAccessLog());
  board().stopAccessLog();
  // Each copy into the strip: its width, then its destination column.
  std::vector<int> spans, columns;
  // A copy counts only if width, destination column, destination row and command follow each other
  // directly and the row is the strip's first. The final copy down to row 20 has another row value
  // and drops out.
  for (size_t i = 0; i + 3 < w.size(); ++i)
    if (w[i].first == 0x96E8 && w[i + 1].first == 0x8EE8 &&
        w[i + 2] == std::pair<uint16_t, uint16_t>{0x8AE8, uint16_t(hiColor() ? 503 : 1014)} &&
        w[i + 3] == std::pair<uint16_t, uint16_t>{0x9AE8, 0xC0B3}) {
      spans.push_back(w[i].second + 1);
      columns.push_back(w[i + 1].second);
    }
  // Eight pixels are staged at column 10, then copies of 8, 16, 32 and 64 bring the strip to 128.
  // The remaining 1000 - 128 = 872 go in one copy at 10 + 128 = 138. Each column is 10 plus the
  // pixels already in place.
  std::vector<int> expectedSpans = {8, 16, 32, 64, 872};
  std::vector<int> expectedColumns = {18, 26, 42, 74, 138};
  // The strip is widened again for the high bytes, with the same widths and each column 1024
  // further right, after the low-byte copies are finished.
  if (hiColor()) {
    expectedSpans.insert(expectedSpans.end(), {8, 16, 32, 64, 872});
    expectedColumns.insert(expectedColumns.end(),
                           {18 + 1024, 26 + 1024, 42 + 1024, 74 + 1024, 138 + 1024});
  }
  EXPECT_EQ(spans, expectedSpans);
  EXPECT_EQ(columns, expectedColumns);
  expectEngineAtRest();
}

TEST_P(BltOpsTest, ColourPatternWithMixFFUsesOutputsMix) {
  Brush br;
  br.kind = 5;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      // Values 1 to 64 are distinct for each cell at 8 bits, so a misplaced one is noticed. In
      // drv32k the high byte is the value XORed with 55h, giving 5401h for 1, so swapped or
      // repeated halves show as well.
      const int v = r * 8 + c + 1;
      br.pattern[r][c] = color(v, v, v | (v ^ 0x55) << 8);
    }
  // With kKeepMixes a colour pattern takes its mix from this data segment field, unlike the
  // two-colour fill above, which uses what is already in the mix registers. It has to be set
  // before the fill.
  d.ds.blt.outputForegroundMix = 6;
  PlainScreen expected = scribbleScreen(96);
  PatternFill(d, {brushOf(br), FarPtr{}, 24, 32, 19, 10, 24, 32, kKeepMixes});
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 19; ++i)
      combineScreenPixel(expected, 24 + i, 32 + j, 6, pixelOf(br.pattern[j & 7][i & 7]), hiColor());
  ignorePatternStrip(expected);
  expectScreen(expected);
  expectEngineAtRest();
}

// The integer arguments are all different, so swapping two of them would move, resize or shift the
// fill visibly. The order is brush, DRAWMODE, x, y, width, height, origin x, origin y, mix.
TEST_P(BltOpsTest, PatternFillFarEntryTakesItsArgumentsInOrder) {
  const Brush br = twoColourBrush(4, kOddRows);
  PlainScreen expected = scribbleScreen(97);
  const FarPtr fill = procedureAddress(ctx.cs, PatternFillFar);
  // A fatal check, because calling through a null address would stop the run without a useful
  // message.
  ASSERT_FALSE(fill.isNull());
  machine.callFar(fill, {brushOf(br), FarPtr{}, int16_t{50}, int16_t{60}, int16_t{12}, int16_t{9},
                         int16_t{1}, int16_t{2}, uint16_t{7}});
  for (int j = 0; j < 9; ++j)
    for (int i = 0; i < 12; ++i) {
      const int bit = (kOddRows[(2 + j) & 7] >> (7 - ((1 + i) & 7))) & 1;
      combineScreenPixel(expected, 50 + i, 60 + j, 7, pixelOf(bit ? br.foreground : br.background),
                         hiColor());
    }
  expectScreen(expected);
  expectEngineAtRest();
}

// OUTPUT passes its rectangle's corner as the origin: a fill that starts left of the screen
// shows on columns 0 on exactly what the same fill started at column 0 shows there.
TEST_P(BltOpsTest, FillFromLeftOfTheScreenMatchesTheSameFillFromColumnZero) {
  Brush hatch = twoColourBrush(4, kOddRows);
  Brush pattern;
  pattern.kind = 5;
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c)
      pattern.pattern[r][c] = color(r * 8 + c, (r + c) & 0xF, r * 0x0811 + c + 0x0140);
  const FarPtr fill = procedureAddress(ctx.cs, PatternFillFar);
  for (const Brush* b : {&hatch, &pattern}) {
    // One start is no multiple of 8, one is exactly a pattern width, and one lies more than a full
    // pattern off the screen.
    for (int16_t x : {int16_t{-5}, int16_t{-8}, int16_t{-11}}) {
      SCOPED_TRACE(testing::Message() << "kind " << int(b->kind) << " from x = " << x);
      const FarPtr brush = brushOf(*b);
      // Both end at column 40.
      auto draw = [&](int16_t left) {
        // Both draws start from the same noise, so the pixels outside the fill agree and only the
        // fill itself can differ. From -5 the width is 40 + 5 = 45, which still ends at column 40.
        scribbleScreen(98);
        machine.callFar(fill, {brush, FarPtr{}, left, int16_t{30}, int16_t(40 - left), int16_t{9},
                               left, int16_t{30}, uint16_t{7}});
        return screen();
      };
      // The fill from column 0 serves as the reference instead of a model. The strip is taken from
      // the board after the second draw, since its contents may depend on where the fill started.
      PlainScreen expected = draw(0);
      draw(x);
      ignorePatternStrip(expected);
      expectScreen(expected);
      expectEngineAtRest();
    }
  }
}

// ---- command words ----

// The command words each operation writes, in order, read from the board's access log: every
// operation issues the word the register interface gives it.
TEST_P(BltOpsTest, EachOperationIssuesItsOwnCommandWords) {
  // Low and high bytes need a pass each in drv32k, which is why most word counts below are
  // multiplied by this.
  const int passes = hiColor() ? 2 : 1;
  auto times = [](std::vector<uint16_t> words, int n) {
    std::vector<uint16_t> all;
    for (int i = 0; i < n; ++i) all.insert(all.end(), words.begin(), words.end());
    return all;
  };
  auto copy = [&](int sx, int sy, int dx, int dy) {
    // These helpers only build the operation; it runs later inside the logging loop. The
    // coordinates are captured by value because the helper's parameters are gone by then.
    return [=, this] {
      setRect(dx, dy, 17, 11);
      work().srcX = static_cast<int16_t>(sx);
      work().srcY = static_cast<int16_t>(sy);
      work().mix = 7;
      CopyScreen(d);
    };
  };
  const MemBitmap colour = makeBitmap(20, 8, bpp());
  const MemBitmap mono = makeBitmap(24, 8, 1);
  const MemBitmap hugeMono = makeBitmap(24, 8, 1, 4);
  auto put = [&](const MemBitmap& b, bool translate) {
    // The bitmap is captured by reference, so it must outlive the case list; the three bitmaps
    // above do. The flag is a copy, and is stored in both states so that no earlier setting
    // carries over.
    return [&b, translate, this] {
      work().src = b.header;
      work().srcX = 3;
      work().srcY = 1;
      setRect(30, 40, 10, 4);
      work().mix = 7;
      work().translateOnTransfer = translate;
      PutMemory(d);
    };
  };
  auto get = [&](const MemBitmap& b, bool translate) {
    return [&b, translate, this] {
      work().dst = b.header;
      work().srcX = 30;
      work().srcY = 40;
      setRect(3, 1, 10, 4);
      work().translateOnTransfer = translate;
      GetMemory(d);
    };
  };
  auto fill = [&](uint8_t kind, int w, int h) {
    return [=, this] {
      Brush br;
      br.kind = kind;
      std::copy(kOddRows, kOddRows + 8, br.monoRows);
      PatternFill(d, {brushOf(br), drawMode(0, 0), 12, 34, static_cast<int16_t>(w),
                      static_cast<int16_t>(h), 0, 0, 7});
    };
  };
  const uint16_t colourRead = bpp() == 4 ? 0x41B0 : 0x53B0;
  struct Case {
    const char* name;
    std::function<void()> run;
    std::vector<uint16_t> words;
  };
  // The copy words differ only in two direction bits. 20h is cleared when the destination lies to
  // the right and 80h when it lies below: C0F3h with both set, C0D3h for up right, C073h for down
  // left, C053h for down right. The counts show the batching: the four scans of a colour put go as
  // one command at 8 bits but one each at 4 bits.
  std::vector<Case> cases = {
      {"invert",
       [&] {
         setRect(10, 10, 5, 3);
         InvertTarget(d);
       },
       times({0x40F3}, passes)},
      {"copy onto itself", copy(40, 50, 40, 50), times({0xC0F3}, passes)},
      {"copy down right", copy(10, 20, 11, 21), times({0xC053}, passes)},
      {"copy up left", copy(50, 60, 40, 50), times({0xC0F3}, passes)},
      {"copy up right", copy(10, 20, 11, 19), times({0xC0D3}, passes)},
      {"copy down left", copy(10, 20, 9, 21), times({0xC073}, passes)},
      {"put colour", put(colour, false),
       bpp() == 8 ? std::vector<uint16_t>{0x53B1} : times({0x53B1}, 4 * passes)},
      {"get colour", get(colour, false), times({colourRead}, 4 * passes)},
      {"put monochrome", put(mono, false),
       hiColor() ? times({0x41B3}, 8) : std::vector<uint16_t>{0x53B3}},
      {"put huge monochrome", put(hugeMono, false),
       times({uint16_t(hiColor() ? 0x41B3 : 0x53B3)}, 4 * passes)},
      {"get monochrome", get(mono, false),
       hiColor() ? times({0x53B0}, 8) : std::vector<uint16_t>{0x41F0}},
      {"solid fill", fill(0, 9, 5), times({0x40F3}, passes)},
      {"two-colour fill", fill(4, 9, 5), times({0x53B3}, 5 * passes)},
      // Staged, widened once (an 8-pixel copy), copied down in two blocks of eight rows.
      {"colour fill", fill(5, 16, 9),
       hiColor()
           ? std::vector<uint16_t>{0x53B1, 0x53B1, 0xC0B3, 0xC0B3, 0xC0B3, 0xC0B3, 0xC0B3, 0xC0B3}
           : std::vector<uint16_t>{0x53B1, 0xC0B3, 0xC0B3, 0xC0B3}},
  };
  // Translated transfers are tested at 8 bits only. Each of the four scans gets its own command,
  // even for the put, which without translation needs just one.
  if (bpp() == 8) {
    cases.push_back({"put translated", put(colour, true), times({0x43B1}, 4)});
    cases.push_back({"get translated", get(colour, true), times({0x43B0}, 4)});
  }
  uint32_t noise = 130;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scribbleScreen(noise++);
    std::vector<uint16_t> words;
    // Only writes to the command port are kept, in order, so a missing, extra or misplaced command
    // makes the lists differ.
    for (const auto& a : accessesOf(c.run))
      if (a.isWrite() && a.port == port::kCommand) words.push_back(a.value);
    EXPECT_EQ(words, c.words);
    expectEngineAtRest();
  }
}

// ---- the text code's services ----

TEST_P(BltOpsTest, OpaqueFillWritesTheBackgroundColourInsideBothRectangles) {
  const uint16_t bk = color(0x3C, 0x1A, 0x1234);
  struct Case {
    int perSegment;
    RECT opaque;
    // Decides whether a clip pointer is passed at all. The clip cases carry only option bit 2, so
    // the expectation is that a clip rectangle counts whenever its pointer is not null.
    bool clipped;
    RECT clip;
    uint16_t options;
  };
  // The bitmap is 13 by 10, so the second case must be cut to it on all four sides. In the third,
  // 1..12 by 2..9 meets the clip 4..9 by 0..5 and leaves columns 4 to 8, rows 2 to 4. The sixth
  // covers rows 1 to 9 and crosses segment boundaries at 4 and 8.
  const Case cases[] = {
      {0, {3, 0, 8, 2}, false, {}, 2},
      {0, {-5, -5, 100, 100}, false, {}, 6},
      {0, {1, 2, 12, 9}, true, {4, 0, 9, 5}, 2},
      {0, {1, 2, 12, 9}, false, {}, 4},
      {0, {2, 2, 2, 5}, false, {}, 2},
      {4, {0, 1, 7, 10}, false, {}, 2},
      {4, {5, 3, 6, 4}, true, {0, 0, 30, 30}, 2},
  };
  uint32_t noise = 110;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "opaque " << c.opaque.left << "," << c.opaque.top << ","
                                    << c.opaque.right << "," << c.opaque.bottom);
    const FarPtr dm = drawMode(bk, 0);
    const FarPtr opaque = allocate(8), clip = allocate(8);
    machine.memory().store(opaque, c.opaque);
    machine.memory().store(clip, c.clip);
    const FarPtr dev = allocate(32);
    const MemBitmap b = makeBitmap(13, 10, bpp(), c.perSegment);
    PlainBitmap expected = scribble(b, noise++);
    machine.memory().store(dev, b.header);
    OpaqueFillMemory(d, dev, c.options, opaque, c.clipped ? clip : FarPtr{}, dm);
    // Without option bit 2 the expectation keeps its noise: the call must leave the bitmap alone.
    // An empty rectangle ends the same way, as the loops below then never run.
    if (c.options & 2) {
      RECT r{std::max<int16_t>(0, c.opaque.left), std::max<int16_t>(0, c.opaque.top),
             std::min<int16_t>(13, c.opaque.right), std::min<int16_t>(10, c.opaque.bottom)};
      if (c.clipped)
        r = {std::max(r.left, c.clip.left), std::max(r.top, c.clip.top),
             std::min(r.right, c.clip.right), std::min(r.bottom, c.clip.bottom)};
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) expected.set(x, y, pixelOf(bk));
    }
    expectBitmap(b, expected);
  }
}

// 4 bits per pixel only.
class BltOpsSixteenTest : public BltOpsTest {};

TEST_P(BltOpsSixteenTest, OpaqueFillOfFourBitsFromThreeToEight) {
  const MemBitmap b = makeBitmap(16, 1, 4);
  PlainBitmap before(16, 1, b.header.bmWidthBytes, 4);
  std::fill(before.bytes.begin(), before.bytes.end(), uint8_t{0x77});
  store(b, before);
  const FarPtr opaque = allocate(8), dev = allocate(32);
  machine.memory().store(opaque, RECT{3, 0, 8, 1});
  machine.memory().store(dev, b.header);
  // The colour 1Ah is reduced to the nibble Ah and repeated to AAh for whole bytes. Pixel 3 is the
  // low nibble of byte 1, so its neighbour, pixel 2, must keep its 7.
  OpaqueFillMemory(d, dev, kEtoOpaque, opaque, FarPtr{}, drawMode(0x1A, 0));
  const PlainBitmap after = plainOf(b);
  // The low nibble of byte 1, bytes 2 and 3 whole, no partial last byte.
  const uint8_t expected[8] = {0x77, 0x7A, 0xAA, 0xAA, 0x77, 0x77, 0x77, 0x77};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(after.bytes[i], expected[i]) << i;
}

TEST_P(BltOpsTest, OpaqueFillLeavesMonochromeBitmapsToTheCaller) {
  const MemBitmap b = makeBitmap(16, 4, 1);
  const PlainBitmap before = scribble(b, 120);
  const FarPtr opaque = allocate(8), dev = allocate(32);
  machine.memory().store(opaque, RECT{0, 0, 16, 4});
  machine.memory().store(dev, b.header);
  // Background colour 0 would clear the noise if the fill did touch a monochrome bitmap, so the
  // unchanged bitmap proves that it didn't.
  OpaqueFillMemory(d, dev, kEtoOpaque, opaque, FarPtr{}, drawMode(0, 0));
  expectBitmap(b, before);
}

TEST(IntersectRectTest, OverlapPerAxisXFirst) {
  struct Case {
    RECT a, b;
    bool overlap;
    RECT result;  // what a holds afterwards, also when empty
  };
  // The first rectangle is updated axis by axis, so a false result can still leave it changed. In
  // the fourth case x becomes 2..8 before y, 0..10 against 10..20, turns out empty. Callers that
  // need the old rectangle after a failure must keep a copy.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, true, {5, 5, 10, 10}},
      {{-5, -5, 5, 5}, {-10, 0, 0, 10}, true, {-5, 0, 0, 5}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 10, 10}},  // touching on x: empty
      {{0, 0, 10, 10}, {2, 10, 8, 20}, false, {2, 0, 8, 10}},    // x stored, y empty
      {{5, 0, 5, 10}, {5, 0, 9, 10}, true, {5, 0, 5, 10}},       // equal starts skip the test
      {{3, 3, 4, 4}, {0, 0, 100, 100}, true, {3, 3, 4, 4}},
  };
  for (const Case& c : cases) {
    // A copy, because the routine writes its result into the first argument and the case table is
    // constant.
    RECT a = c.a;
    EXPECT_EQ(IntersectRect(a, c.b), c.overlap);
    EXPECT_EQ(a.left, c.result.left);
    EXPECT_EQ(a.top, c.result.top);
    EXPECT_EQ(a.right, c.result.right);
    EXPECT_EQ(a.bottom, c.result.bottom);
  }
}

TEST_P(BltOpsTest, IntersectRectFarEntryUpdatesItsFirstRectangle) {
  const FarPtr a = allocate(8), b = allocate(8);
  machine.memory().store(a, RECT{0, 0, 10, 10});
  machine.memory().store(b, RECT{4, -2, 30, 6});
  const FarPtr entry = procedureAddress(ctx.cs, IntersectRectFar);
  // The far entry returns 1 for an overlap and writes the result back through the first pointer: x
  // from 4 to 10, y from 0 to 6.
  EXPECT_EQ(machine.callFar(entry, {a, b}), 1u);
  const RECT r = machine.memory().load<RECT>(a);
  EXPECT_EQ(r.left, 4);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 6);
  // The first rectangle still holds the previous result, so 4..10 is now tested against 20..30 and
  // the entry must return 0.
  machine.memory().store(b, RECT{20, 0, 30, 6});
  EXPECT_EQ(machine.callFar(entry, {a, b}), 0u);
}

TEST_P(BltOpsTest, TransferRoutinesAreBoundForTheDepth) {
  // The pair bound at startup starts at ordinal 220 for 4 bits and at 200 otherwise, with the
  // second routine on the next ordinal. Comparing raw addresses shows that the binding picked the
  // exported routines themselves.
  const int first = bpp() == 4 ? 220 : 200;
  for (int k = 0; k < 2; ++k)
    EXPECT_EQ(d.ds.core.boundRoutines[k],
              machine.kernel().GetProcAddress(module, static_cast<uint16_t>(first + k)).raw());
  // Every build carries both pairs.
  for (uint16_t ordinal : {200, 201, 220, 221})
    EXPECT_FALSE(machine.kernel().GetProcAddress(module, ordinal).isNull()) << ordinal;
}

INSTANTIATE_TEST_SUITE_P(Depths, BltOpsTest, ::testing::ValuesIn(depthsOfThisBuild()), depthName);
INSTANTIATE_TEST_SUITE_P(Depths, BltOpsSixteenTest, ::testing::ValuesIn(sixteenColourDepths()),
                         depthName);
// A build without a 4-bit depth gives this suite no parameters. GoogleTest reports a parameterised
// suite with no instances as a failure unless it is allowed here.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BltOpsSixteenTest);

}  // namespace
}  // namespace orvane::driver::blt_test
