// BITBLT between memory bitmaps through the exported entry on every build and depth, against
// the ROP3 truth table: every raster operation onto monochrome bitmaps and onto colour bitmaps
// of 8 and 4 bits a pixel, with no source, a monochrome source and a colour source, a pattern
// brush of distinct cells at an odd origin, odd alignments and phases on both sides, and both
// directions (a bitmap copied onto itself); overlapping copies, pattern origins, the cases of
// the fixed loops, huge bitmaps, and the stack the generated routine needs.
#include <algorithm>
#include <functional>

#include "tests/driver/blt_session.h"
#include "tests/reference/rop3_reference.h"

namespace orvane::blttest {
namespace {

using reference::rop3;
using reference::rop3UsesSource;

// The operation codes GDI passes, by index.
uint32_t code(int index) {
  return gdi::kRop3Codes[static_cast<size_t>(index)].code;
}

enum class SourceKind { kNone, kMono, kColour, kSelf };

const char* nameOf(SourceKind k) {
  switch (k) {
    case SourceKind::kNone: return "no source";
    case SourceKind::kMono: return "monochrome source";
    case SourceKind::kColour: return "colour source";
    default: return "the bitmap itself";
  }
}

class BitBltMemoryTest : public BltSessionTest {
 protected:
  // A pattern brush made from a monochrome 8 x 8 bitmap: drawn in the DRAWMODE colours, set
  // bits the background colour.
  struct MonoBrush {
    FarPtr brush;
    uint8_t rows[8] = {};
    int originX = 0, originY = 0;
    int at(int x, int y) const {
      return (rows[(y - originY) & 7] >> (7 - ((x - originX) & 7))) & 1;
    }
  };
  MonoBrush monoPatternBrush(uint32_t noise, int originX, int originY) {
    MonoBrush b;
    b.originX = originX;
    b.originY = originY;
    std::mt19937 rng(noise);
    gdi::BitmapImage image;
    for (uint8_t& r : b.rows) {
      r = static_cast<uint8_t>(rng());
      image.bits.push_back(r);
      image.bits.push_back(0);
    }
    const auto realized = gdi::realizeBrush(
        s, gdi::patternBrush(gdi::createBitmap(s, image)), 0,
        driver::POINT{static_cast<int16_t>(originX), static_cast<int16_t>(originY)});
    EXPECT_EQ(realized.result, 1u);
    b.brush = realized.buffer;
    return b;
  }

  // Places for index i: sizes from one pixel up, every phase of both sides.
  struct Place {
    int dx, dy, sx, sy, w, h;
  };
  static Place placeFor(int i, SourceKind kind) {
    Place p{1 + (i * 5) % 29, 1 + i % 11,       (i * 13) % 23,
            (i * 7) % 17,     1 + (i * 7) % 45, 1 + (i * 3) % 13};
    if (kind == SourceKind::kSelf) {
      // Onto itself, overlapping, in every direction: one row down and three right, the same
      // row five right, and the mirror images.
      static const std::pair<int, int> offsets[] = {{3, 1}, {5, 0},  {-2, -1}, {-4, 0},
                                                    {0, 2}, {1, -1}, {-3, 2},  {9, 0}};
      const auto [ox, oy] = offsets[i % 8];
      p.sx = 12 + (i * 3) % 11;
      p.sy = 4 + i % 5;
      p.dx = p.sx + ox;
      p.dy = p.sy + oy;
    }
    return p;
  }

  // Every raster operation (those that read the source, when there is one to read) into dst.
  // pattern(x, y) and source(v) give P at a destination pixel and S for a source pixel, both
  // in the destination's format.
  void sweep(Bitmap& dst, const Bitmap* src, SourceKind kind, FarPtr brush, FarPtr drawMode,
             const std::function<uint16_t(int, int)>& pattern,
             const std::function<uint16_t(uint16_t)>& source) {
    const uint16_t mask = dst.pixels.bitsPerPixel == 1 ? 1 : pixelMask();
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<uint8_t>(i);
      const bool reads = rop3UsesSource(index);
      if ((kind == SourceKind::kNone) == reads || (kind == SourceKind::kSelf && !reads)) continue;
      SCOPED_TRACE(testing::Message() << "ROP3 " << std::hex << i << " with " << nameOf(kind));
      const Place p = placeFor(i, kind);
      const gdi::BltCall call{dst.gdi.header,
                              static_cast<int16_t>(p.dx),
                              static_cast<int16_t>(p.dy),
                              src ? src->gdi.header : FarPtr{},
                              static_cast<int16_t>(p.sx),
                              static_cast<int16_t>(p.sy),
                              static_cast<int16_t>(p.w),
                              static_cast<int16_t>(p.h),
                              code(i),
                              brush,
                              drawMode};
      const PlainBitmap before = dst.pixels;
      const PlainBitmap& from = kind == SourceKind::kSelf ? before : (src ? src->pixels : before);
      ASSERT_EQ(bitBlt(call), 1);
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          const int dx = p.dx + x, dy = p.dy + y;
          const uint16_t sv = src ? source(from.get(p.sx + x, p.sy + y)) : 0;
          dst.pixels.set(dx, dy, rop3(index, pattern(dx, dy), sv, before.get(dx, dy)) & mask);
        }
      ASSERT_TRUE(bitmapIs(dst.gdi, dst.pixels));
    }
    EXPECT_TRUE(board().violations().empty());
  }
};

// ---- every raster operation ----

TEST_P(BitBltMemoryTest, EveryRop3OntoMonochromeBitmaps) {
  const MonoBrush brush = monoPatternBrush(51, 3, 6);
  const DrawMode dm = drawMode(kWhite, kBlack);
  Bitmap dst = randomBitmap(80, 48, 1, 52);
  const Bitmap mono = randomBitmap(72, 40, 1, 53);
  Bitmap colour = randomBitmap(72, 40, bpp(), 54);
  // A third of the colour source in the background colour, which reads as 1.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 72; ++x)
      if ((x + 2 * y) % 3 == 0) colour.pixels.set(x, y, dm.bk);
  gdi::writeBitmapBits(s, colour.gdi, colour.pixels.bytes);
  const auto pattern = [&](int x, int y) { return static_cast<uint16_t>(brush.at(x, y)); };
  const auto asIs = [](uint16_t v) { return v; };
  const auto reduced = [&](uint16_t v) { return static_cast<uint16_t>(v == dm.bk ? 1 : 0); };
  sweep(dst, nullptr, SourceKind::kNone, brush.brush, dm.record, pattern, asIs);
  sweep(dst, &mono, SourceKind::kMono, brush.brush, dm.record, pattern, asIs);
  sweep(dst, &colour, SourceKind::kColour, brush.brush, dm.record, pattern, reduced);
  sweep(dst, &dst, SourceKind::kSelf, brush.brush, dm.record, pattern, asIs);
}

// Colour bitmaps of every build, drv32k's two byte planes a scan among them.
class BitBltMemoryColourPathTest : public BitBltMemoryTest {};

TEST_P(BitBltMemoryColourPathTest, EveryRop3OntoColourBitmaps) {
  const PatternBrush brush = distinctPatternBrush(61, 5, 3);
  const DrawMode dm = complementaryDrawMode();
  Bitmap dst = randomBitmap(80, 48, bpp(), 62);
  const Bitmap mono = randomBitmap(72, 40, 1, 63);
  const Bitmap colour = randomBitmap(72, 40, bpp(), 64);
  const auto pattern = [&](int x, int y) { return brush.at(x, y); };
  const auto asIs = [](uint16_t v) { return v; };
  const auto expanded = [&](uint16_t v) { return v ? dm.bk : dm.text; };
  sweep(dst, nullptr, SourceKind::kNone, brush.brush, dm.record, pattern, asIs);
  sweep(dst, &mono, SourceKind::kMono, brush.brush, dm.record, pattern, expanded);
  sweep(dst, &colour, SourceKind::kColour, brush.brush, dm.record, pattern, asIs);
  sweep(dst, &dst, SourceKind::kSelf, brush.brush, dm.record, pattern, asIs);
}

// Rectangles as wide as their bitmaps, whose scans follow each other in memory (and, at 16
// bits a pixel, whose two byte planes lie side by side): every raster operation with a pattern
// whose rows are alike in one byte plane and differ in the other, and with a solid brush.
TEST_P(BitBltMemoryColourPathTest, WholeScansWithPatternsAlikeInOnePlane) {
  const DrawMode dm = complementaryDrawMode();
  const int w = 48, h = 21;
  const Bitmap colour = randomBitmap(w, h, bpp(), 81);
  const Bitmap mono = randomBitmap(w, h, 1, 82);
  std::vector<PatternBrush> brushes;
  // Rows alike in the high plane, in the low plane, and alike in both planes but for the
  // high bytes of rows 1-7 (row 0 the same byte in both planes).
  for (int kind : {0, 1, 2}) {
    uint16_t cells[8][8];
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        const auto rowValue = static_cast<uint16_t>(0x11 * r + 3);
        const uint16_t v = kind == 0   ? 0x5A00 | rowValue
                           : kind == 1 ? rowValue << 8 | 0xA5
                                       : (r == 0 ? 0x3A3A : rowValue << 8 | 0x3A);
        cells[r][c] = static_cast<uint16_t>(hiColor() ? v : (kind == 0 ? 0x37 : rowValue) & pixelMask());
      }
    brushes.push_back(colorPatternBrush(cells, 0, 0));
  }
  for (const PatternBrush& brush : brushes) {
    Bitmap dst = randomBitmap(w, h, bpp(), 83);
    const auto pattern = [&](int x, int y) { return brush.at(x, y); };
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<uint8_t>(i);
      for (const Bitmap* src : {static_cast<const Bitmap*>(nullptr), &colour, &mono}) {
        if ((src != nullptr) != rop3UsesSource(index)) continue;
        SCOPED_TRACE(testing::Message() << "ROP3 " << std::hex << i << (src == &mono ? " mono" : ""));
        const PlainBitmap before = dst.pixels;
        const gdi::BltCall call{dst.gdi.header, 0, 0, src ? src->gdi.header : FarPtr{}, 0, 0,
                                static_cast<int16_t>(w), static_cast<int16_t>(h), code(i),
                                brush.brush, dm.record};
        ASSERT_EQ(bitBlt(call), 1);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            uint16_t sv = src ? src->pixels.get(x, y) : 0;
            if (src == &mono) sv = sv ? dm.bk : dm.text;
            dst.pixels.set(x, y, rop3(index, pattern(x, y), sv, before.get(x, y)) & pixelMask());
          }
        ASSERT_TRUE(bitmapIs(dst.gdi, dst.pixels));
      }
    }
  }
  // A solid brush over whole scans: everywhere the colour it gives one pixel inside a scan.
  const FarPtr solid = solidBrush(hiColor() ? 0x00C08040 : 0x00000080);
  Bitmap dst = randomBitmap(w, h, bpp(), 84), one = randomBitmap(w, 3, bpp(), 85);
  ASSERT_EQ(bitBlt({dst.gdi.header, 0, 0, {}, 0, 0, static_cast<int16_t>(w),
                    static_cast<int16_t>(h), gdi::rop::kPatCopy, solid, dm.record}),
            1);
  ASSERT_EQ(bitBlt({one.gdi.header, 5, 1, {}, 0, 0, 1, 1, gdi::rop::kPatCopy, solid, dm.record}),
            1);
  one.pixels.bytes = gdi::readBitmapBits(s, one.gdi);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dst.pixels.set(x, y, one.pixels.get(5, 1));
  EXPECT_TRUE(bitmapIs(dst.gdi, dst.pixels));
  EXPECT_TRUE(board().violations().empty());
}

// ---- overlapping copies within one bitmap ----

// The copies whose direction matters, large enough for the routines' sixteen-byte steps and
// their staging in pieces: one row down and three right runs backward from the last pixel;
// the same rows further right run each scan right to left; and their mirror images forward.
TEST_P(BitBltMemoryTest, OverlappingCopiesWithinABitmap) {
  struct Format {
    int bits;
    uint32_t rop;
  };
  std::vector<Format> formats = {{1, gdi::rop::kSrcCopy}, {1, gdi::rop::kSrcInvert}};
  for (uint32_t rop : {gdi::rop::kSrcCopy, gdi::rop::kSrcPaint, 0x00B8074Au})
      formats.push_back({bpp(), rop});
  const std::pair<int, int> offsets[] = {{3, 1},  {5, 0}, {-3, -1}, {-5, 0},   {1, 0},
                                         {-1, 0}, {0, 1}, {0, -1},  {2100, 0}, {-2100, 0}};
  const PatternBrush brush = distinctPatternBrush(71, 1, 2);
  for (const Format& f : formats) {
    Bitmap b = randomBitmap(6600, 12, f.bits, 72);
    for (auto [ox, oy] : offsets) {
      SCOPED_TRACE(testing::Message() << f.bits << " bits, ROP " << std::hex << (f.rop >> 16)
                                      << std::dec << ", offset (" << ox << ", " << oy << ")");
      const int sx = 2150 + 7, sy = 3, w = 2300, h = 7;
      const PlainBitmap before = b.pixels;
      const gdi::BltCall c{b.gdi.header,
                           static_cast<int16_t>(sx + ox),
                           static_cast<int16_t>(sy + oy),
                           b.gdi.header,
                           static_cast<int16_t>(sx),
                           static_cast<int16_t>(sy),
                           static_cast<int16_t>(w),
                           static_cast<int16_t>(h),
                           f.rop,
                           brush.brush,
                           {}};
      ASSERT_EQ(bitBlt(c), 1);
      const auto index = static_cast<uint8_t>(f.rop >> 16);
      const uint16_t mask = f.bits == 1 ? 1 : pixelMask();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int dx = sx + ox + x, dy = sy + oy + y;
          const uint16_t p = f.bits == 1 ? 0 : brush.at(dx, dy);
          b.pixels.set(dx, dy,
                       rop3(index, p, before.get(sx + x, sy + y), before.get(dx, dy)) & mask);
        }
      ASSERT_TRUE(bitmapIs(b.gdi, b.pixels));
    }
  }
}

// ---- pattern origins ----

// Destination pixel (x, y) takes the pattern cell (y mod 8, x mod 8) counted from the brush's
// origin, whatever the origin, wherever the rectangle starts, on every format, through the
// fixed loops (PATCOPY) and the generated routine (P AND D, P OR NOT D).
TEST_P(BitBltMemoryTest, PatternCellsFollowTheBrushOrigin) {
  std::vector<int> depths = {1};
  depths.push_back(bpp());
  for (int depth : depths)
    for (auto [ox, oy] : {std::pair{0, 0}, std::pair{3, 5}, std::pair{7, 1}, std::pair{-2, -9}}) {
      SCOPED_TRACE(testing::Message() << depth << " bits, origin (" << ox << ", " << oy << ")");
      Bitmap b = randomBitmap(64, 30, depth, 81);
      std::function<uint16_t(int, int)> pattern;
      FarPtr brush;
      const DrawMode dm = drawMode(kWhite, kBlack);
      MonoBrush mono;
      PatternBrush colour;
      if (depth == 1) {
        mono = monoPatternBrush(82, ox, oy);
        brush = mono.brush;
        pattern = [&](int x, int y) { return static_cast<uint16_t>(mono.at(x, y)); };
      } else {
        colour = distinctPatternBrush(83, ox, oy);
        brush = colour.brush;
        pattern = [&](int x, int y) { return colour.at(x, y); };
      }
      for (uint32_t rop : {gdi::rop::kPatCopy, 0x00A000C9u, 0x00F50225u}) {
        const auto index = static_cast<uint8_t>(rop >> 16);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{13, 9}}) {
          const PlainBitmap before = b.pixels;
          ASSERT_EQ(bitBlt({b.gdi.header,
                            static_cast<int16_t>(x),
                            static_cast<int16_t>(y),
                            {},
                            0,
                            0,
                            41,
                            19,
                            rop,
                            brush,
                            dm.record}),
                    1);
          const uint16_t mask = depth == 1 ? 1 : pixelMask();
          for (int yy = y; yy < y + 19; ++yy)
            for (int xx = x; xx < x + 41; ++xx)
              b.pixels.set(xx, yy, rop3(index, pattern(xx, yy), 0, before.get(xx, yy)) & mask);
          ASSERT_TRUE(bitmapIs(b.gdi, b.pixels)) << "ROP " << std::hex << int(index);
        }
      }
    }
}

// ---- the fixed loops ----

// A monochrome source expanded onto colour: from any bit of its first byte, through whole
// source bytes, to a tail, with every store operation of the loop and the two codes that
// combine the expanded colour with the pattern.
TEST_P(BitBltMemoryColourPathTest, MonochromeSourcesExpandFromAnyBit) {
  const DrawMode dm = complementaryDrawMode();
  const PatternBrush brush = distinctPatternBrush(91, 2, 3);
  Bitmap dst = randomBitmap(1200, 8, bpp(), 92);
  const Bitmap mono = randomBitmap(1180, 8, 1, 93);
  // Narrow spans, and spans of sixty-four pixels and more (the widest steps, a buffer's worth
  // and past it), at every kind of phase, two of them to the source scan's last pixel.
  const std::pair<int, int> spans[] = {{5, 20}, {0, 16},  {7, 1},    {3, 4},   {0, 8},
                                       {2, 37}, {1, 7},   {0, 64},   {3, 64},  {0, 65},
                                       {5, 129}, {7, 200}, {0, 1030}, {6, 1100},
                                       {80, 1100}, {1115, 65}};
  for (uint8_t index : {0xCC, 0xEE, 0x88, 0x66, 0x44, 0x11, 0x33, 0xBB, 0x22, 0xC0, 0xFB})
    for (auto [sx, w] : spans) {
      SCOPED_TRACE(testing::Message() << "ROP3 " << std::hex << int(index) << std::dec
                                      << ", source x " << sx << ", width " << w);
      const PlainBitmap before = dst.pixels;
      ASSERT_EQ(bitBlt({dst.gdi.header, 3, 1, mono.gdi.header, static_cast<int16_t>(sx), 2,
                        static_cast<int16_t>(w), 5, code(index), brush.brush, dm.record}),
                1);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < w; ++x) {
          const uint16_t sv = mono.pixels.get(sx + x, 2 + y) ? dm.bk : dm.text;
          dst.pixels.set(
              3 + x, 1 + y,
              rop3(index, brush.at(3 + x, 1 + y), sv, before.get(3 + x, 1 + y)) & pixelMask());
        }
      ASSERT_TRUE(bitmapIs(dst.gdi, dst.pixels));
    }
}

// A solid brush is one colour wherever it is drawn, by the fixed loops (PATCOPY, NOTPATCOPY,
// PATINVERT, MERGECOPY, PATPAINT) and by the generated routine (P AND D, DSPDxax) alike.
TEST_P(BitBltMemoryColourPathTest, SolidBrushesAreOneColour) {
  const DrawMode red = drawMode(0x00000080, kBlack);  // red.bk: the pixel value of dark red
  const FarPtr brush = solidBrush(0x00000080);
  Bitmap dst = randomBitmap(60, 20, bpp(), 94);
  const Bitmap colour = randomBitmap(60, 20, bpp(), 95);
  for (uint8_t index : {0xF0, 0x0F, 0x5A, 0xC0, 0xFB, 0xA0, 0xE2}) {
    SCOPED_TRACE(testing::Message() << "ROP3 " << std::hex << int(index));
    const PlainBitmap before = dst.pixels;
    ASSERT_EQ(bitBlt({dst.gdi.header, 5, 2, colour.gdi.header, 1, 3, 43, 15, code(index), brush,
                      red.record}),
              1);
    for (int y = 0; y < 15; ++y)
      for (int x = 0; x < 43; ++x)
        dst.pixels.set(
            5 + x, 2 + y,
            rop3(index, red.bk, colour.pixels.get(1 + x, 3 + y), before.get(5 + x, 2 + y)) &
                pixelMask());
    ASSERT_TRUE(bitmapIs(dst.gdi, dst.pixels));
  }
}

// The operation word beside the index selects a fast loop only where it means that index; a
// word that disagrees draws what the index says.
TEST_P(BitBltMemoryTest, AnOperationWordThatDisagreesWithItsIndex) {
  std::vector<int> depths = {1};
  depths.push_back(bpp());
  const PatternBrush brush = distinctPatternBrush(96, 0, 0);
  const MonoBrush mono = monoPatternBrush(97, 0, 0);
  const DrawMode dm = drawMode(kWhite, kBlack);
  // Index, word: SRCINVERT with SRCCOPY's word, PATINVERT with PATCOPY's, DSTINVERT and
  // NOTSRCCOPY with BLACKNESS's and WHITENESS's, PATCOPY with NOTPATCOPY's.
  const std::pair<uint8_t, uint16_t> cases[] = {
      {0x66, 0x0020}, {0x5A, 0x0021}, {0x55, 0x0042}, {0x33, 0x0062}, {0xF0, 0x0001}};
  for (int depth : depths) {
    Bitmap dst = randomBitmap(50, 12, depth, 98);
    const Bitmap src = randomBitmap(50, 12, depth, 99);
    for (auto [index, word] : cases) {
      SCOPED_TRACE(testing::Message()
                   << depth << " bits, index " << std::hex << int(index) << ", word " << word);
      const PlainBitmap before = dst.pixels;
      const uint32_t rop = static_cast<uint32_t>(index) << 16 | word;
      ASSERT_EQ(bitBlt({dst.gdi.header, 2, 1, src.gdi.header, 9, 2, 40, 10, rop,
                        depth == 1 ? mono.brush : brush.brush, dm.record}),
                1);
      const uint16_t mask = depth == 1 ? 1 : pixelMask();
      for (int y = 1; y < 11; ++y)
        for (int x = 2; x < 42; ++x) {
          const uint16_t p = depth == 1 ? static_cast<uint16_t>(mono.at(x, y)) : brush.at(x, y);
          dst.pixels.set(x, y,
                         rop3(index, p, src.pixels.get(x + 7, y + 1), before.get(x, y)) & mask);
        }
      ASSERT_TRUE(bitmapIs(dst.gdi, dst.pixels));
    }
  }
}

// ---- huge bitmaps ----

// Bitmaps of more than 64 KB, their scans in segments with fill bytes after the last scan of
// each: copies and combinations between two of them and within one, forward and backward,
// reaching the last scan and the right edge. The fill bytes stay as they were, and nothing
// past the last scan is read (its bits end there, so a read past it faults).
TEST_P(BitBltMemoryTest, HugeBitmapsAcrossTheirSegments) {
  std::vector<int> depths = {1};
  depths.push_back(bpp());
  const PatternBrush brush = distinctPatternBrush(101, 1, 1);
  const MonoBrush mono = monoPatternBrush(102, 1, 1);
  const DrawMode dm = drawMode(kWhite, kBlack);
  for (int depth : depths) {
    const int width = 5600 / depth, rows = 300;
    SCOPED_TRACE(testing::Message() << depth << " bits");
    auto hugeBitmap = [&](uint32_t noise) {
      Bitmap b{gdi::createMemoryBitmap(s, width, rows, depth, 0xEE), {}};
      EXPECT_NE(b.gdi.bm.bmSegmentIndex, 0);
      EXPECT_NE(b.gdi.bm.bmFillBytes, 0);
      b.pixels = PlainBitmap(width, rows, b.gdi.bm.bmWidthBytes, depth);
      std::mt19937 rng(noise);
      for (uint8_t& v : b.pixels.bytes) v = static_cast<uint8_t>(rng());
      gdi::writeBitmapBits(s, b.gdi, b.pixels.bytes);
      return b;
    };
    Bitmap dst = hugeBitmap(103);
    const Bitmap src = hugeBitmap(104);
    struct Case {
      bool self;
      uint8_t index;
      int dx, dy, sx, sy, w, h;
    };
    const Case cases[] = {
        {false, 0xCC, 3, 0, 0, 0, width - 3, rows},             // into the last scan
        {false, 0xB8, 0, 17, width - 200, 20, 200, rows - 20},  // from the right edge, last scan
        {true, 0xCC, 3, 1, 0, 0, width - 3, rows - 1},          // one row down: backward
        {true, 0x66, 0, 0, 5, 2, width - 5, rows - 2},          // up and left: forward
        {true, 0xE2, 7, 90, 2, 89, width - 7, 150},             // across segment boundaries
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "ROP3 " << std::hex << int(c.index) << std::dec << " at (" << c.dx << ", "
                   << c.dy << ")" << (c.self ? ", onto itself" : ""));
      const PlainBitmap before = dst.pixels;
      const PlainBitmap& from = c.self ? before : src.pixels;
      ASSERT_EQ(
          bitBlt({dst.gdi.header, static_cast<int16_t>(c.dx), static_cast<int16_t>(c.dy),
                  c.self ? dst.gdi.header : src.gdi.header, static_cast<int16_t>(c.sx),
                  static_cast<int16_t>(c.sy), static_cast<int16_t>(c.w), static_cast<int16_t>(c.h),
                  code(c.index), depth == 1 ? mono.brush : brush.brush, dm.record}),
          1);
      const uint16_t mask = depth == 1 ? 1 : pixelMask();
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
          const int px = c.dx + x, py = c.dy + y;
          const uint16_t p = depth == 1 ? static_cast<uint16_t>(mono.at(px, py)) : brush.at(px, py);
          dst.pixels.set(px, py,
                         rop3(c.index, p, from.get(c.sx + x, c.sy + y), before.get(px, py)) & mask);
        }
      ASSERT_TRUE(bitmapIs(dst.gdi, dst.pixels));
    }
    for (const Bitmap* b : {static_cast<const Bitmap*>(&dst), &src}) {
      const int perSegment = b->gdi.bm.bmScanSegment;
      for (int k = 1; k * perSegment < rows; ++k) {
        const FarPtr end = b->gdi.scan(k * perSegment - 1) + b->gdi.scanBytes();
        const uint8_t* fill = mem().span(end, static_cast<uint32_t>(b->gdi.bm.bmFillBytes));
        for (int i = 0; i < b->gdi.bm.bmFillBytes; ++i) ASSERT_EQ(fill[i], 0xEE) << "segment " << k;
      }
    }
  }
  EXPECT_TRUE(board().violations().empty());
}

// ---- the stack ----

// The generated routine needs 484 more bytes of stack than BITBLT's own record: without them
// the call is refused, nothing drawn, and the task's low-water word marks the limit. The
// fixed loops need none of it.
TEST_P(BitBltMemoryTest, TheGeneratedRoutineNeedsItsStack) {
  memory::TaskStack& stack = s.machine().taskStack();
  const MonoBrush brush = monoPatternBrush(111, 0, 0);
  const DrawMode dm = drawMode(kWhite, kBlack);
  Bitmap mono = randomBitmap(40, 10, 1, 112);
  const Bitmap monoSource = randomBitmap(40, 10, 1, 113);
  Bitmap colour = randomBitmap(40, 10, bpp() == 16 ? 1 : bpp(), 114);
  const Bitmap colourSource = randomBitmap(40, 10, bpp() == 16 ? 1 : bpp(), 115);
  // The entry's frame and record fit above the limit; the routine's 484 bytes do not.
  const uint16_t limit = static_cast<uint16_t>(stack.sp() - 40 - 308 - 200);
  stack.setLimitWord(limit);
  const gdi::BltCall generated{
      mono.gdi.header, 1,           1,        monoSource.gdi.header, 3, 0, 30, 8,
      code(0xB8),      brush.brush, dm.record};
  EXPECT_EQ(bitBlt(generated), 0);
  EXPECT_EQ(stack.lowWaterWord(), limit);
  EXPECT_TRUE(bitmapIs(mono.gdi, mono.pixels));
  if (bpp() == 8) {
    ASSERT_EQ(bitBlt({colour.gdi.header,
                      0,
                      0,
                      colourSource.gdi.header,
                      0,
                      0,
                      40,
                      10,
                      gdi::rop::kSrcCopy,
                      {},
                      {}}),
              1)
        << "SRCCOPY runs in a fixed loop";
    colour.pixels = colourSource.pixels;
    EXPECT_TRUE(bitmapIs(colour.gdi, colour.pixels));
  }
  stack.setLimitWord(static_cast<uint16_t>(limit - 300));
  const PlainBitmap before = mono.pixels;
  ASSERT_EQ(bitBlt(generated), 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 30; ++x)
      mono.pixels.set(1 + x, 1 + y,
                      rop3(0xB8, static_cast<uint16_t>(brush.at(1 + x, 1 + y)),
                           monoSource.pixels.get(3 + x, y), before.get(1 + x, 1 + y)));
  EXPECT_TRUE(bitmapIs(mono.gdi, mono.pixels));
}

// A colour bitmap whose header gives another format than the device's is refused on every
// path, untouched, rather than walked as the device's format (drv32k's engine path read its
// 8-bit scans as two planes and ran past the bits; wider than a scratch strip, it faulted).
// Beside it, a bitmap in the device's format as wide goes through and gets what the
// operation says.
TEST_P(BitBltMemoryTest, ABitmapInAnotherFormatIsRefused) {
  const int foreign = hiColor() ? 8 : (bpp() == 8 ? 4 : 8);
  const DrawMode red = drawMode(0x00000080, kBlack);  // red.bk: the pixel value of dark red
  const FarPtr brush = solidBrush(0x00000080);
  Bitmap other = randomBitmap(700, 31, foreign, 120);
  Bitmap own = randomBitmap(700, 31, bpp(), 121);
  for (uint8_t index : {0xF0, 0x5A, 0xFA}) {
    SCOPED_TRACE(testing::Message() << "ROP3 " << std::hex << int(index));
    EXPECT_EQ(bitBlt({other.gdi.header, 0, 0, {}, 0, 0, 700, 31, code(index), brush, red.record}),
              0);
    EXPECT_TRUE(bitmapIs(other.gdi, other.pixels));
    EXPECT_EQ(bitBlt({own.gdi.header, 3, 1, other.gdi.header, 0, 0, 690, 29, code(0xCC), {},
                      red.record}),
              0);
    ASSERT_TRUE(bitmapIs(own.gdi, own.pixels));

    ASSERT_EQ(bitBlt({own.gdi.header, 0, 0, {}, 0, 0, 700, 31, code(index), brush, red.record}),
              1);
    const PlainBitmap before = own.pixels;
    for (int y = 0; y < 31; ++y)
      for (int x = 0; x < 700; ++x)
        own.pixels.set(x, y, rop3(index, red.bk, 0, before.get(x, y)) & pixelMask());
    ASSERT_TRUE(bitmapIs(own.gdi, own.pixels));
  }
  EXPECT_TRUE(board().violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, BitBltMemoryTest, ::testing::ValuesIn(devices::fullBoards()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, BitBltMemoryColourPathTest,
                         ::testing::ValuesIn(devices::fullBoards()), deviceName);

// On a 286 the fixed loops move words instead of double words.
std::vector<BltDevice> on286() {
  return devices::on286(devices::where([](const BltDevice& d) {
    return d.name == std::string("drv1024_256") || d.name == std::string("drv800_16");
  }));
}
INSTANTIATE_TEST_SUITE_P(On286, BitBltMemoryTest, ::testing::ValuesIn(on286()), deviceName);
INSTANTIATE_TEST_SUITE_P(On286, BitBltMemoryColourPathTest, ::testing::ValuesIn(on286()),
                         deviceName);

}  // namespace
}  // namespace orvane::blttest
