// BITBLT's refusals and edge cases through the exported entry on every build: the checks, the
// clipping, wide and tall transfers, overlapping copies, brushes that draw nothing, the
// temporary bitmap of a colour-to-monochrome conversion, palette translation, huge bitmaps.
#include <algorithm>

#include "tests/driver/blt_session.h"
#include "tests/reference/rop3_reference.h"

namespace orvane::blttest {
namespace {

using reference::rop3;

constexpr uint32_t kPatCopy = gdi::rop::kPatCopy;
constexpr uint32_t kSrcCopy = gdi::rop::kSrcCopy;
constexpr uint32_t kNotSrcCopy = gdi::rop::kNotSrcCopy;
// ROP3 02h: D AND NOT (P OR S), a plan through the temporary.
constexpr uint32_t kDpsona = 0x00020C89;

class BitBltTest : public BltSessionTest {
 protected:
  gdi::BltCall onScreen(int x, int y, int w, int h, uint32_t rop) {
    gdi::BltCall c;
    c.dst = s.pdevice();
    c.dstX = static_cast<int16_t>(x);
    c.dstY = static_cast<int16_t>(y);
    c.width = static_cast<int16_t>(w);
    c.height = static_cast<int16_t>(h);
    c.rop = rop;
    return c;
  }
  gdi::BltCall from(gdi::BltCall c, FarPtr src, int sx, int sy) {
    c.src = src;
    c.srcX = static_cast<int16_t>(sx);
    c.srcY = static_cast<int16_t>(sy);
    return c;
  }

  // Applies a ROP3 to the model: P from `brush` (or 0), S from `source(x, y)` at the
  // destination pixel's offset.
  template <typename Source>
  void model(PlainScreen& expected, const PlainScreen& before, const gdi::BltCall& c, uint8_t index,
             const PatternBrush* brush, Source source) {
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const int dx = c.dstX + x, dy = c.dstY + y;
        setPixel(expected, dx, dy,
                 rop3(index, brush ? brush->at(dx, dy) : 0, source(x, y), pixel(before, dx, dy)));
      }
  }

  std::vector<std::pair<uint16_t, uint16_t>> writesDuring(const gdi::BltCall& c, uint16_t& result) {
    board().startAccessLog();
    result = bitBlt(c);
    std::vector<std::pair<uint16_t, uint16_t>> writes;
    for (const auto& a : board().takeAccessLog())
      if (a.isWrite()) writes.emplace_back(a.port, a.value);
    board().stopAccessLog();
    return writes;
  }
};

// ---- refusals ----

TEST_P(BitBltTest, RefusalsDrawNothing) {
  const FarPtr hollow = solidBrush(0x00123456, 1);
  const DrawMode dm = complementaryDrawMode();
  Bitmap colour = randomBitmap(40, 30, bpp(), 2);
  Bitmap mono = randomBitmap(40, 30, 1, 3);
  PlainScreen expected = scribbleScreen(4);
  struct Case {
    const char* what;
    gdi::BltCall call;
  };
  std::vector<Case> cases = {
      {"bits 24-31 set",
       from(onScreen(10, 10, 20, 20, kSrcCopy | 0x01000000), colour.gdi.header, 0, 0)},
      {"no source", onScreen(10, 10, 20, 20, kSrcCopy)},
      {"no brush for PATCOPY", onScreen(10, 10, 20, 20, kPatCopy)},
      {"no brush for PATINVERT", onScreen(10, 10, 20, 20, gdi::rop::kPatInvert)},
      {"hollow PATCOPY onto a monochrome bitmap",
       {mono.gdi.header, 1, 1, {}, 0, 0, 20, 20, kPatCopy, hollow, dm.record}},
  };
  if (!hiColor())
    cases.push_back({"hollow PATCOPY onto a colour bitmap",
                     {colour.gdi.header, 1, 1, {}, 0, 0, 20, 20, kPatCopy, hollow, dm.record}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.call.drawMode.isNull()) c.call.drawMode = dm.record;
    EXPECT_EQ(bitBlt(c.call), 0);
    EXPECT_TRUE(screenIs(expected));
    EXPECT_TRUE(bitmapIs(colour.gdi, colour.pixels));
    EXPECT_TRUE(bitmapIs(mono.gdi, mono.pixels));
  }
  EXPECT_TRUE(board().violations().empty());
}

// A bitmap record whose bits block is shorter than its header says: refused with 0 on every
// path, the screen on either side included, before anything is drawn or read.
TEST_P(BitBltTest, BitmapsWhoseBitsAreShorterThanTheirHeaderAreRefused) {
  const DrawMode dm = complementaryDrawMode();
  for (const int bits : {bpp(), 1}) {
    SCOPED_TRACE(bits == 1 ? "monochrome" : "colour");
    Bitmap whole = randomBitmap(40, 30, bits, 5);
    // The same header over a block one scan short.
    driver::BITMAP bm = whole.gdi.bm;
    const uint32_t scan = static_cast<uint32_t>(whole.gdi.scanBytes());
    const FarPtr shortBits = s.allocate(scan * 29);
    bm.bmBits = shortBits.raw();
    const FarPtr header = s.allocate(sizeof bm);
    mem().store(header, bm);
    PlainScreen expected = scribbleScreen(6);
    Bitmap other = randomBitmap(40, 30, bits, 7);
    const std::vector<uint8_t> shortBefore(mem().span(shortBits, scan * 29),
                                           mem().span(shortBits, scan * 29) + scan * 29);
    const gdi::BltCall calls[] = {
        {s.pdevice(), 5, 5, header, 0, 0, 40, 30, kSrcCopy, {}, dm.record},
        {s.pdevice(), 5, 5, header, 0, 0, 40, 30, kNotSrcCopy, {}, dm.record},
        {header, 0, 0, s.pdevice(), 5, 5, 40, 30, kSrcCopy, {}, dm.record},
        {header, 0, 0, s.pdevice(), 5, 5, 40, 30, gdi::rop::kSrcInvert, {}, dm.record},
        {header, 0, 0, other.gdi.header, 0, 0, 40, 30, kSrcCopy, {}, dm.record},
        {other.gdi.header, 0, 0, header, 0, 0, 40, 30, kSrcCopy, {}, dm.record},
    };
    for (const gdi::BltCall& c : calls) {
      EXPECT_EQ(bitBlt(c), 0);
      EXPECT_TRUE(screenIs(expected));
      EXPECT_TRUE(bitmapIs(other.gdi, other.pixels));
      EXPECT_TRUE(
          std::equal(shortBefore.begin(), shortBefore.end(), mem().span(shortBits, scan * 29)));
    }
  }
  EXPECT_TRUE(board().violations().empty());
}

// A monochrome bitmap whose scans are an odd number of bytes (GDI pads them to words; a record
// need not) onto the screen: each scan goes as the engine takes it, a row starting on a new
// host word, so the engine is not left waiting for data and the pixels are the bitmap's.
TEST_P(BitBltTest, MonochromeScansOfAnOddByteCountOntoTheScreen) {
  const DrawMode dm = complementaryDrawMode();
  std::mt19937 rng(41);
  for (const int wb : {5, 7, 15}) {
    SCOPED_TRACE(::testing::Message() << wb << " bytes a scan");
    PlainBitmap pixels(36, 50, wb, 1);
    for (uint8_t& b : pixels.bytes) b = static_cast<uint8_t>(rng());
    driver::BITMAP bm{};
    bm.bmWidth = 36;
    bm.bmHeight = 50;
    bm.bmWidthBytes = static_cast<int16_t>(wb);
    bm.bmPlanes = 1;
    bm.bmBitsPixel = 1;
    const FarPtr bits = s.allocate(static_cast<uint32_t>(pixels.bytes.size()));
    std::copy(pixels.bytes.begin(), pixels.bytes.end(),
              mem().span(bits, static_cast<uint32_t>(pixels.bytes.size())));
    bm.bmBits = bits.raw();
    const FarPtr header = s.allocate(sizeof bm);
    mem().store(header, bm);
    for (const uint32_t rop : {kSrcCopy, kNotSrcCopy, 0x001100A6u}) {
      const PlainScreen before = screen();
      PlainScreen expected = before;
      const gdi::BltCall c{s.pdevice(), 20, 30, header, 0, 1, 36, 45, rop, {}, dm.record};
      EXPECT_EQ(bitBlt(c), 1);
      model(expected, before, c, static_cast<uint8_t>(rop >> 16), nullptr, [&](int x, int y) {
        return pixels.get(x, 1 + y) ? dm.bk : dm.text;
      });
      EXPECT_TRUE(screenIs(expected));
    }
  }
  EXPECT_TRUE(board().violations().empty());
}

// Before ENABLE has initialised the device nothing is drawn, into memory bitmaps neither.
TEST_P(BitBltTest, NothingBeforeTheDeviceIsEnabled) {
  gdi::Session loaded(GetParam().build, configOf(GetParam()), gdi::Startup::LoadOnly);
  const FarPtr pdevice = loaded.allocate(32);
  loaded.machine().memory().store<int16_t>(pdevice, driver::kScreenDeviceType);
  const gdi::MemoryBitmap bitmap = gdi::createMemoryBitmap(loaded, 16, 16, 1, 0x5A);
  gdi::BltCall blackness{bitmap.header, 0, 0, {}, 0, 0, 16, 16, gdi::rop::kBlackness, {}, {}};
  EXPECT_EQ(gdi::bitBlt(loaded, blackness), 0);
  blackness.dst = pdevice;
  EXPECT_EQ(gdi::bitBlt(loaded, blackness), 0);
  gdi::BltCall copy{bitmap.header, 0, 0, pdevice, 0, 0, 16, 16, kSrcCopy, {}, {}};
  EXPECT_EQ(gdi::bitBlt(loaded, copy), 0);
  for (uint8_t v : gdi::readBitmapBits(loaded, bitmap)) ASSERT_EQ(v, 0x5A);
}

TEST_P(BitBltTest, TooLittleStackRefusesAndMarksTheLowWater) {
  memory::TaskStack& stack = s.machine().taskStack();
  PlainScreen expected = scribbleScreen(5);
  const FarPtr brush = solidBrush(kWhite);
  // The entry's frame leaves less than its record's 308 bytes above the limit.
  const uint16_t limit = static_cast<uint16_t>(stack.sp() - 40 - 300);
  stack.setLimitWord(limit);
  gdi::BltCall c = onScreen(5, 5, 10, 10, kPatCopy);
  c.brush = brush;
  EXPECT_EQ(bitBlt(c), 0);
  EXPECT_EQ(stack.lowWaterWord(), limit);
  EXPECT_TRUE(screenIs(expected));
  stack.setLimitWord(static_cast<uint16_t>(limit - 40));
  EXPECT_EQ(bitBlt(c), 1);
  EXPECT_LT(stack.lowWaterWord(), limit);
}

// ---- clipping and extents ----

TEST_P(BitBltTest, TheSourceIsClippedToItsBitmap) {
  Bitmap colour = randomBitmap(40, 30, bpp(), 6);
  PlainScreen expected = scribbleScreen(7);
  struct Case {
    int sx, sy, w, h;
    // What remains: destination offset and size.
    int offX, offY, w2, h2;
  };
  const Case cases[] = {
      {-5, -3, 20, 10, 5, 3, 15, 7},  // left and above: the destination moves with it
      {30, 25, 20, 20, 0, 0, 10, 5},  // right and below: shortened
      {-50, 0, 20, 10, 0, 0, 0, 0},   // wholly to the left
      {40, 0, 20, 10, 0, 0, 0, 0},    // wholly to the right
      {0, 31, 20, 10, 0, 0, 0, 0},    // wholly below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "source (" << c.sx << "," << c.sy << ")");
    const PlainScreen before = expected;
    const gdi::BltCall call =
        from(onScreen(100, 100, c.w, c.h, kSrcCopy), colour.gdi.header, c.sx, c.sy);
    EXPECT_EQ(bitBlt(call), 1);
    for (int y = 0; y < c.h2; ++y)
      for (int x = 0; x < c.w2; ++x)
        setPixel(expected, 100 + c.offX + x, 100 + c.offY + y,
                 colour.pixels.get(c.sx + c.offX + x, c.sy + c.offY + y));
    EXPECT_TRUE(screenIs(expected));
  }
}

// A memory destination is clipped to its bitmap: nothing lands outside it.
TEST_P(BitBltTest, AMemoryDestinationIsClippedToItsBitmap) {
  Bitmap dst = randomBitmap(30, 20, bpp(), 8);
  const PlainScreen screenNow = scribbleScreen(9);
  const gdi::BltCall call{dst.gdi.header, -4, 15, s.pdevice(), 50, 60, 40, 10, kSrcCopy, {}, {}};
  EXPECT_EQ(bitBlt(call), 1);
  for (int y = 15; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      dst.pixels.set(x, y, static_cast<uint16_t>(pixel(screenNow, 54 + x, 45 + y) & pixelMask()));
  EXPECT_TRUE(bitmapIs(dst.gdi, dst.pixels));
}

TEST_P(BitBltTest, EmptyExtentsDrawNothing) {
  Bitmap colour = randomBitmap(40, 30, bpp(), 10);
  const FarPtr brush = solidBrush(kWhite);
  PlainScreen expected = scribbleScreen(11);
  for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{0, 0}, std::pair{-5, 10}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    gdi::BltCall c = from(onScreen(20, 20, w, h, kSrcCopy), colour.gdi.header, 0, 0);
    uint16_t result = 0;
    auto writes = writesDuring(c, result);
    EXPECT_EQ(result, 1);
    c.rop = kPatCopy;
    c.brush = brush;
    auto more = writesDuring(c, result);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(more.empty());
    EXPECT_TRUE(screenIs(expected));
  }
}

// A screen destination is clipped to the visible screen before the engine works, so a
// transfer 1500 pixels wide from a bitmap goes to the engine as one strip as wide as the
// screen, and nothing lands beside it.
TEST_P(BitBltTest, WideTransfersAreCutToTheScreen) {
  PlainScreen expected = scribbleScreen(12);
  Bitmap wide = randomBitmap(1500, 5, bpp(), 12);
  uint16_t result = 0;
  const auto writes =
      writesDuring(from(onScreen(0, 10, 1500, 5, kSrcCopy), wide.gdi.header, 0, 0), result);
  EXPECT_EQ(result, 1);
  std::vector<int> widths;
  for (const auto& [port, value] : writes)
    if (port == 0x96E8) widths.push_back(value + 1);
  EXPECT_EQ(widths, std::vector<int>{screenWidth()});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < screenWidth(); ++x) setPixel(expected, x, 10 + y, wide.pixels.get(x, y));
  EXPECT_TRUE(screenIs(expected));
  EXPECT_TRUE(board().violations().empty());
}

// Fills reaching past the screen's right and bottom edges draw the visible part only, at once:
// a solid PATCOPY 1465 wide (in drv32k its strip past column 1024 fell on the plane of the
// visible pixels' high bytes), a monochrome source with ROP 22h, and a hatch at the last pixel
// 32767 x 32767 large.
TEST_P(BitBltTest, ScreenDestinationsAreClippedToTheScreen) {
  const FarPtr green = solidBrush(0x0000FF00);
  const DrawMode dm = complementaryDrawMode();
  const uint16_t greenPixel = [&] {
    PlainScreen probe = scribbleScreen(13);
    EXPECT_EQ(bitBlt({s.pdevice(), 0, 0, {}, 0, 0, 1, 1, kPatCopy, green, dm.record}), 1);
    return pixel(screen(), 0, 0);
  }();
  PlainScreen expected = scribbleScreen(14);
  ASSERT_EQ(bitBlt({s.pdevice(), 0, 50, {}, 0, 0, 1465, 20, kPatCopy, green, dm.record}), 1);
  for (int y = 50; y < 70; ++y)
    for (int x = 0; x < screenWidth(); ++x) setPixel(expected, x, y, greenPixel);
  EXPECT_TRUE(screenIs(expected));

  Bitmap mono = randomBitmap(1465, 20, 1, 15);
  const PlainScreen before = screen();
  expected = before;
  ASSERT_EQ(
      bitBlt({s.pdevice(), 0, 100, mono.gdi.header, 0, 0, 1465, 20, 0x00220326, {}, dm.record}), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < screenWidth(); ++x) {
      const uint16_t src = mono.pixels.get(x, y) ? dm.bk : dm.text;
      setPixel(expected, x, 100 + y, rop3(0x22, 0, src, pixel(before, x, 100 + y)));
    }
  EXPECT_TRUE(screenIs(expected));

  const auto hatch = gdi::realizeBrush(s, driver::LOGBRUSH{2, 0x000000FF, 5});
  ASSERT_EQ(hatch.result, 1u);
  const int w = screenWidth(), h = screenHeight();
  const PlainScreen beforeHatch = screen();
  ASSERT_EQ(bitBlt({s.pdevice(),
                    static_cast<int16_t>(w - 1),
                    static_cast<int16_t>(h - 1),
                    {},
                    0,
                    0,
                    32767,
                    32767,
                    kPatCopy,
                    hatch.buffer,
                    dm.record}),
            1);
  // One pixel of the hatch, whichever its pattern gives there; nothing else.
  PlainScreen onePixel = beforeHatch;
  setPixel(onePixel, w - 1, h - 1, pixel(screen(), w - 1, h - 1));
  EXPECT_TRUE(screenIs(onePixel));
  EXPECT_TRUE(board().violations().empty());
}

// The common operations go in one or two engine passes with no staging: SRCCOPY from a bitmap
// is the put alone, NOTSRCCOPY the put and an inversion, PATINVERT one fill with mix 5, and
// SRCCOPY from the screen into a bitmap is read straight into it.
TEST_P(BitBltTest, CommonOperationsNeedNoScratch) {
  scribbleScreen(30);
  Bitmap colour = randomBitmap(40, 12, bpp(), 31);
  const FarPtr brush = solidBrush(0x00000080);
  auto commands = [&](const gdi::BltCall& c) {
    uint16_t result = 0;
    std::vector<uint16_t> words;
    for (const auto& [port, value] : writesDuring(c, result))
      if (port == 0x9AE8) words.push_back(value);
    EXPECT_EQ(result, 1);
    return words;
  };
  auto count = [](const std::vector<uint16_t>& w, uint16_t word) {
    return std::count(w.begin(), w.end(), word);
  };
  const uint16_t put = 0x53B1;
  const auto copy = commands(from(onScreen(10, 10, 40, 12, kSrcCopy), colour.gdi.header, 0, 0));
  EXPECT_GE(count(copy, put), 1);
  EXPECT_EQ(static_cast<size_t>(count(copy, put)), copy.size()) << "nothing but the put";
  const auto notCopy =
      commands(from(onScreen(10, 10, 40, 12, kNotSrcCopy), colour.gdi.header, 0, 0));
  EXPECT_EQ(count(notCopy, put), count(copy, put));
  EXPECT_EQ(notCopy.size(), copy.size() + (hiColor() ? 2 : 1)) << "and one inversion";
  gdi::BltCall patInvert = onScreen(10, 10, 40, 12, gdi::rop::kPatInvert);
  patInvert.brush = brush;
  EXPECT_EQ(commands(patInvert).size(), hiColor() ? 2u : 1u);
  const gdi::BltCall get{colour.gdi.header, 0, 0, s.pdevice(), 5, 5, 40, 12, kSrcCopy, {}, {}};
  const auto reads = commands(get);
  EXPECT_EQ(count(reads, 0x53B0) + count(reads, 0x41B0), static_cast<long>(reads.size()));
}

// ---- overlapping copies on one device ----

// Every direction of overlap, with operations of one pass, of several passes that read the
// source late, and of passes through the temporary; large enough to take several row bands
// (and, in the 32768-colour build, several column strips).
TEST_P(BitBltTest, OverlappingCopiesReadEverySourcePixelBeforeItIsDrawnOver) {
  const PatternBrush brush = distinctPatternBrush(13);
  const std::pair<int, int> offsets[] = {{3, 2}, {-3, -2}, {-3, 2}, {3, -2},
                                         {0, 5}, {0, -5},  {7, 0},  {-7, 0}};
  // SRCCOPY; SRCINVERT; 2Ch and B8h read the source after changing the destination; 1Dh
  // needs the temporary; 17h and E8h have no plan and go piece by piece through temporary
  // bitmaps.
  const uint8_t rops[] = {0xCC, 0x66, 0x2C, 0xB8, 0x1D, 0x17, 0xE8};
  const int w = 420, h = 230, x0 = 60, y0 = 40;
  PlainScreen expected = scribbleScreen(14);
  for (uint8_t index : rops)
    for (auto [ox, oy] : offsets) {
      SCOPED_TRACE(testing::Message() << "ROP3 " << std::hex << int(index) << std::dec
                                      << " offset (" << ox << "," << oy << ")");
      const PlainScreen before = expected;
      gdi::BltCall c =
          from(onScreen(x0 + ox, y0 + oy, w, h, gdi::kRop3Codes[index].code), s.pdevice(), x0, y0);
      c.brush = brush.brush;
      ASSERT_EQ(bitBlt(c), 1);
      model(expected, before, c, index, &brush,
            [&](int x, int y) { return pixel(before, x0 + x, y0 + y); });
      ASSERT_TRUE(screenIs(expected));
    }
}

// The 32768-colour build draws into its colour bitmaps with the engine too; a bitmap copied
// onto itself is processed in the direction of each axis.
class BitBltHiColorTest : public BitBltTest {};

TEST_P(BitBltHiColorTest, OverlappingCopiesWithinAColourBitmapOnTheEnginePath) {
  Bitmap b = randomBitmap(500, 300, 16, 15);
  scribbleScreen(16);
  for (auto [ox, oy] : {std::pair{5, 3}, std::pair{-5, 3}, std::pair{5, -3}, std::pair{-5, -3}}) {
    SCOPED_TRACE(testing::Message() << "offset (" << ox << "," << oy << ")");
    const PlainBitmap before = b.pixels;
    const gdi::BltCall c{b.gdi.header,
                         static_cast<int16_t>(10 + ox),
                         static_cast<int16_t>(10 + oy),
                         b.gdi.header,
                         10,
                         10,
                         450,
                         260,
                         kSrcCopy,
                         {},
                         {}};
    ASSERT_EQ(bitBlt(c), 1);
    for (int y = 0; y < 260; ++y)
      for (int x = 0; x < 450; ++x)
        b.pixels.set(10 + ox + x, 10 + oy + y, before.get(10 + x, 10 + y));
    ASSERT_TRUE(bitmapIs(b.gdi, b.pixels));
  }
}

// ---- brushes that draw nothing ----

TEST_P(BitBltTest, AHollowBrushStillFillsBlacknessAndWhiteness) {
  const FarPtr hollow = solidBrush(0x00336699, 1);
  PlainScreen expected = scribbleScreen(17);
  struct Case {
    uint32_t rop;
    int value;  // -1: unchanged
  };
  const Case cases[] = {{gdi::rop::kBlackness, 0},
                        {gdi::rop::kWhiteness, 0xFFFF},
                        {kPatCopy, -1},
                        {gdi::rop::kPatInvert, -1}};
  for (const Case& c : cases) {
    gdi::BltCall call = onScreen(33, 44, 55, 21, c.rop);
    call.brush = hollow;
    EXPECT_EQ(bitBlt(call), 1);
    if (c.value >= 0)
      for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 55; ++x)
          setPixel(expected, 33 + x, 44 + y, static_cast<uint16_t>(c.value));
    EXPECT_TRUE(screenIs(expected));
  }
}

TEST_P(BitBltTest, WithoutABrushOnlyBlacknessAndWhitenessFill) {
  PlainScreen expected = scribbleScreen(18);
  for (auto [rop, value] :
       {std::pair{gdi::rop::kBlackness, 0}, std::pair{gdi::rop::kWhiteness, 0xFFFF}}) {
    EXPECT_EQ(bitBlt(onScreen(7, 9, 30, 12, rop)), 1);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 30; ++x) setPixel(expected, 7 + x, 9 + y, static_cast<uint16_t>(value));
    EXPECT_TRUE(screenIs(expected));
  }
}

// ---- tall transfers and the scratch band ----

// A plan through the temporary is done in row bands as tall as the scratch band: on drv1024
// a 400-row rectangle goes as 182, 182 and 36 rows.
TEST_P(BitBltTest, TallPlansThroughTheTemporaryAreBanded) {
  const PatternBrush brush = distinctPatternBrush(19);
  Bitmap colour = randomBitmap(64, 400, bpp(), 20);
  PlainScreen expected = scribbleScreen(21);
  const PlainScreen before = expected;
  gdi::BltCall c = from(onScreen(20, 30, 50, 400, kDpsona), colour.gdi.header, 7, 0);
  c.brush = brush.brush;
  uint16_t result = 0;
  const auto writes = writesDuring(c, result);
  EXPECT_EQ(result, 1);
  model(expected, before, c, 0x02, &brush,
        [&](int x, int y) { return colour.pixels.get(7 + x, y); });
  EXPECT_TRUE(screenIs(expected));
  if (hiColor()) return;
  // The copies back from the temporary: source row the band's top, destination on the screen.
  const int band = 1014 - (screenHeight() + 64);
  std::vector<int> rows, expectedRows;
  uint16_t minor = 0, sourceY = 0;
  for (const auto& [port, value] : writes) {
    if (port == 0xBEE8 && (value & 0xF000) == 0) minor = value;
    if (port == 0x82E8) sourceY = value;
    if (port == 0x8AE8 && sourceY == screenHeight() + 64 && value < screenHeight())
      rows.push_back(minor + 1);
  }
  for (int at = 0; at < 400; at += band) expectedRows.push_back(std::min(band, 400 - at));
  EXPECT_EQ(rows, expectedRows);
}

// ---- the raster operations without an engine plan ----

// They are drawn through temporary bitmaps, in pieces when the rectangle is larger than one
// temporary; when a temporary cannot be had (the destination's header or bits, the screen
// source's header or bits), BITBLT refuses with nothing drawn and nothing kept.
TEST_P(BitBltTest, OperationsWithoutAPlanGoThroughTemporaryBitmaps) {
  const PatternBrush brush = distinctPatternBrush(40);
  Bitmap colour = randomBitmap(1100, 40, bpp(), 41);
  PlainScreen expected = scribbleScreen(42);
  memory::GlobalHeap& heap = s.machine().heap();
  const size_t live = heap.liveObjects();
  gdi::BltCall fromScreen =
      from(onScreen(30, 40, 300, 100, gdi::kRop3Codes[0x2B].code), s.pdevice(), 320, 200);
  fromScreen.brush = brush.brush;
  for (int after : {0, 1, 2, 3}) {
    SCOPED_TRACE(testing::Message() << "allocation " << after << " fails");
    heap.failNextAllocations(1, after);
    EXPECT_EQ(bitBlt(fromScreen), 0);
    EXPECT_TRUE(screenIs(expected));
    EXPECT_EQ(heap.liveObjects(), live);
    heap.failNextAllocations(0);
  }
  PlainScreen before = expected;
  ASSERT_EQ(bitBlt(fromScreen), 1);
  model(expected, before, fromScreen, 0x2B, &brush,
        [&](int x, int y) { return pixel(before, 320 + x, 200 + y); });
  ASSERT_TRUE(screenIs(expected));
  EXPECT_EQ(heap.liveObjects(), live);

  // A bitmap wider than the screen, in many pieces, cut at the screen's edge.
  before = expected;
  gdi::BltCall wide = from(onScreen(-5, screenHeight() - 30, 1100, 40, gdi::kRop3Codes[0xD4].code),
                           colour.gdi.header, 0, 0);
  wide.brush = brush.brush;
  ASSERT_EQ(bitBlt(wide), 1);
  for (int y = 0; y < 30; ++y)
    for (int x = 5; x < std::min(1100, screenWidth() + 5); ++x) {
      const int dx = x - 5, dy = screenHeight() - 30 + y;
      setPixel(expected, dx, dy,
               rop3(0xD4, brush.at(dx, dy), colour.pixels.get(x, y), pixel(before, dx, dy)));
    }
  EXPECT_TRUE(screenIs(expected));
  EXPECT_EQ(heap.liveObjects(), live);
  EXPECT_TRUE(board().violations().empty());
}

// ---- colour to monochrome ----

// Onto a monochrome bitmap a colour source becomes 1 where it has the background colour.
// SRCCOPY goes to the engine at once; other operations reduce the source into a temporary
// monochrome bitmap first, which is always freed, and whose allocation failing refuses.
TEST_P(BitBltTest, ColourOntoMonochromeThroughATemporaryBitmap) {
  const DrawMode dm = complementaryDrawMode();
  Bitmap colour = randomBitmap(40, 20, bpp(), 22);
  // A third of the pixels in the background colour.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x + 2 * y) % 3 == 0) colour.pixels.set(x, y, dm.bk);
  gdi::writeBitmapBits(s, colour.gdi, colour.pixels.bytes);
  Bitmap mono = randomBitmap(40, 20, 1, 23);
  memory::GlobalHeap& heap = s.machine().heap();
  const size_t live = heap.liveObjects();
  auto call = [&](uint32_t rop) {
    return gdi::BltCall{mono.gdi.header, 3, 2, colour.gdi.header, 1, 1, 30, 15, rop, {}, dm.record};
  };
  auto reduced = [&](int x, int y) { return colour.pixels.get(1 + x, 1 + y) == dm.bk ? 1 : 0; };

  // SRCCOPY allocates nothing: the injected failure is still waiting afterwards.
  heap.failNextAllocations(1);
  ASSERT_EQ(bitBlt(call(kSrcCopy)), 1);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 30; ++x)
      mono.pixels.set(3 + x, 2 + y, static_cast<uint16_t>(reduced(x, y)));
  EXPECT_TRUE(bitmapIs(mono.gdi, mono.pixels));
  EXPECT_EQ(heap.alloc(api::kGlobalMoveable, 16), 0);

  // The header, then the bits, cannot be had: refused, nothing drawn, nothing kept.
  for (int after : {0, 1}) {
    SCOPED_TRACE(after ? "bits" : "header");
    heap.failNextAllocations(1, after);
    EXPECT_EQ(bitBlt(call(kNotSrcCopy)), 0);
    EXPECT_TRUE(bitmapIs(mono.gdi, mono.pixels));
    EXPECT_EQ(heap.liveObjects(), live);
    heap.failNextAllocations(0);
  }

  // With memory: drawn, and the temporary bitmap is gone.
  ASSERT_EQ(bitBlt(call(kNotSrcCopy)), 1);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 30; ++x)
      mono.pixels.set(3 + x, 2 + y, static_cast<uint16_t>(!reduced(x, y)));
  EXPECT_TRUE(bitmapIs(mono.gdi, mono.pixels));
  EXPECT_EQ(heap.liveObjects(), live);
  EXPECT_TRUE(board().violations().empty());
}

// ---- huge bitmaps ----

// Bitmaps of 64 KB or more are walked across their segments; the bytes left free at the end
// of each segment are never touched.
TEST_P(BitBltTest, HugeBitmapsToTheScreenAndBack) {
  const int bits = bpp() == 16 ? 16 : bpp();
  const int rows = 300;
  gdi::MemoryBitmap huge = gdi::createMemoryBitmap(s, 700, rows, bits, 0xEE);
  ASSERT_NE(huge.bm.bmSegmentIndex, 0);
  PlainBitmap pixels(700, rows, huge.bm.bmWidthBytes, bits);
  std::mt19937 rng(24);
  for (uint8_t& v : pixels.bytes) v = static_cast<uint8_t>(rng());
  gdi::writeBitmapBits(s, huge, pixels.bytes);
  PlainScreen expected = scribbleScreen(25);
  const int h = std::min(rows - 20, screenHeight() - 10);
  ASSERT_EQ(bitBlt(from(onScreen(5, 3, 600, h, kSrcCopy), huge.header, 11, 20)), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 600; ++x) setPixel(expected, 5 + x, 3 + y, pixels.get(11 + x, 20 + y));
  EXPECT_TRUE(screenIs(expected));

  // And back, a little further on.
  const gdi::BltCall back{huge.header, 40, 7, s.pdevice(), 5, 3, 600, static_cast<int16_t>(h - 10),
                          kSrcCopy,    {}, {}};
  ASSERT_EQ(bitBlt(back), 1);
  for (int y = 0; y < h - 10; ++y)
    for (int x = 0; x < 600; ++x)
      pixels.set(40 + x, 7 + y, static_cast<uint16_t>(pixel(expected, 5 + x, 3 + y) & pixelMask()));
  EXPECT_EQ(gdi::readBitmapBits(s, huge), pixels.bytes);
  // The fill bytes of every full segment.
  api::MemoryAccess& m = mem();
  const int segments = (rows + huge.bm.bmScanSegment - 1) / huge.bm.bmScanSegment;
  for (int k = 0; k + 1 < segments; ++k) {
    const FarPtr end = huge.scan((k + 1) * huge.bm.bmScanSegment - 1) + huge.scanBytes();
    const uint8_t* fill = m.span(end, static_cast<uint32_t>(huge.bm.bmFillBytes));
    for (int i = 0; i < huge.bm.bmFillBytes; ++i) ASSERT_EQ(fill[i], 0xEE) << "segment " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, BitBltTest, ::testing::ValuesIn(devices::fullBoards()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, BitBltHiColorTest, ::testing::ValuesIn(devices::hiColorDevices()),
                         deviceName);

// ---- palette translation (256 colours) ----

class BitBltTranslationTest : public BltSessionTest {};

// While a translation is set, colour bitmaps go to the screen through it and come back
// through its inverse, and brushes are drawn in translated colours.
TEST_P(BitBltTranslationTest, ColourTransfersAndBrushesAreTranslated) {
  uint8_t xlat[256];
  const FarPtr table = s.allocate(512);
  for (int i = 0; i < 256; ++i) {
    xlat[i] = static_cast<uint8_t>(i * 7 + 3);
    mem().store<uint16_t>(table + 2 * i, xlat[i]);
  }
  s.call(gdi::ordinal::kSetPalTrans, {table});
  uint8_t inverse[256];
  for (int i = 0; i < 256; ++i) inverse[xlat[i]] = static_cast<uint8_t>(i);

  Bitmap colour = randomBitmap(40, 20, 8, 26);
  PlainScreen expected = scribbleScreen(27);
  gdi::BltCall put{s.pdevice(),        10, 10, colour.gdi.header, 0, 0, 40, 20,
                   gdi::rop::kSrcCopy, {}, {}};
  ASSERT_EQ(gdi::bitBlt(s, put), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) setPixel(expected, 10 + x, 10 + y, xlat[colour.pixels.get(x, y)]);
  EXPECT_TRUE(screenIs(expected));

  Bitmap back = randomBitmap(40, 20, 8, 28);
  gdi::BltCall get{back.gdi.header,    0,  0, s.pdevice(), 200, 100, 40, 20,
                   gdi::rop::kSrcCopy, {}, {}};
  ASSERT_EQ(gdi::bitBlt(s, get), 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) back.pixels.set(x, y, inverse[pixel(expected, 200 + x, 100 + y)]);
  EXPECT_TRUE(bitmapIs(back.gdi, back.pixels));

  // A solid brush of palette index 0x41 (a colour GDI's palette owns).
  const FarPtr brush = solidBrush(0x01000041);
  gdi::BltCall fill{s.pdevice(), 300, 50, {}, 0, 0, 25, 8, gdi::rop::kPatCopy, brush, {}};
  ASSERT_EQ(gdi::bitBlt(s, fill), 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 25; ++x) setPixel(expected, 300 + x, 50 + y, xlat[0x41]);
  EXPECT_TRUE(screenIs(expected));

  // An operation without an engine plan works on the screen's hardware indices as the plans
  // do: the brush and the bitmap's pixels translated, the screen's as they are.
  const PlainScreen before = expected;
  gdi::BltCall planless{s.pdevice(), 100, 300, colour.gdi.header,          3,
                        2,           30,  12,  gdi::kRop3Codes[0x71].code, brush,
                        {}};
  ASSERT_EQ(gdi::bitBlt(s, planless), 1);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 30; ++x)
      setPixel(expected, 100 + x, 300 + y,
               rop3(0x71, xlat[0x41], xlat[colour.pixels.get(3 + x, 2 + y)],
                    pixel(before, 100 + x, 300 + y)));
  EXPECT_TRUE(screenIs(expected));
}

INSTANTIATE_TEST_SUITE_P(Devices, BitBltTranslationTest,
                         ::testing::ValuesIn(devices::paletteDevices()), deviceName);

}  // namespace
}  // namespace orvane::blttest
