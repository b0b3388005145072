// STRETCHBLT through the exported entry of drv32k, against the per-pixel stretch model: the
// floor/ceil mapping, the source's edges, mirroring, then the clip, each drawn pixel combined
// by the ROP3 truth table.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "tests/driver/blt_session.h"
#include "tests/reference/rop3_reference.h"
#include "tests/reference/stretch_reference.h"

namespace orvane::blttest {
namespace {

using reference::rop3;
using reference::StretchAxisCall;
using reference::stretchedSource;

constexpr uint16_t kRefused = 0xFFFF;
constexpr uint32_t kSrcCopy = gdi::rop::kSrcCopy;

// Where a call's source pixels come from, and what the model reads there.
struct Source {
  FarPtr device;
  int width = 0, height = 0;
  std::function<uint16_t(int, int)> pixel;
};

class StretchBltTest : public BltSessionTest {
 protected:
  uint16_t stretch(const gdi::StretchCall& c) { return gdi::stretchBlt(s, c); }

  Source bitmapSource(const Bitmap& b) {
    return {b.gdi.header, b.pixels.width, b.pixels.height,
            [&b](int x, int y) { return b.pixels.get(x, y); }};
  }
  // The screen as it is now: the model reads the pixels the call starts from.
  Source screenSource(const PlainScreen& now) {
    return {s.pdevice(), screenWidth(), screenHeight(),
            [this, &now](int x, int y) { return pixel(now, x, y); }};
  }

  // The clip as the driver holds it: the rectangle given (the whole destination without one)
  // within the destination.
  static driver::RECT clipOf(const gdi::StretchCall& c, int dstWidth, int dstHeight) {
    driver::RECT r{0, 0, static_cast<int16_t>(dstWidth), static_cast<int16_t>(dstHeight)};
    if (c.clip) {
      r.left = std::max(r.left, c.clip->left);
      r.top = std::max(r.top, c.clip->top);
      r.right = std::min(r.right, c.clip->right);
      r.bottom = std::min(r.bottom, c.clip->bottom);
    }
    return r;
  }

  // Calls the model's f(x, y, sx, sy) for every destination pixel the call draws.
  template <typename F>
  static void forEachDrawn(const gdi::StretchCall& c, const Source& src, int dstWidth,
                           int dstHeight, F f) {
    const driver::RECT clip = clipOf(c, dstWidth, dstHeight);
    const StretchAxisCall across{c.dstX,    c.dstWidth, c.srcX,    c.srcWidth,
                                 src.width, clip.left,  clip.right};
    const StretchAxisCall down{c.dstY,     c.dstHeight, c.srcY,     c.srcHeight,
                               src.height, clip.top,    clip.bottom};
    for (int y = clip.top; y < clip.bottom; ++y) {
      const std::optional<int> sy = stretchedSource(down, y);
      if (!sy) continue;
      for (int x = clip.left; x < clip.right; ++x)
        if (const std::optional<int> sx = stretchedSource(across, x)) f(x, y, *sx, *sy);
    }
  }

  // A call onto the screen: the model's screen afterwards, with the brush's pattern.
  void drawOnScreen(const gdi::StretchCall& c, const Source& src, PlainScreen& expected,
                    const PatternBrush* brush = nullptr) {
    const PlainScreen before = expected;
    const auto index = static_cast<uint8_t>(c.rop >> 16);
    forEachDrawn(c, src, screenWidth(), screenHeight(), [&](int x, int y, int sx, int sy) {
      const uint16_t p = brush ? brush->at(x, y) : 0;
      setPixel(expected, x, y, rop3(index, p, src.pixel(sx, sy), pixel(before, x, y)));
    });
  }

  // A call onto the screen against the model: 0 when it leaves any pixel to draw, FFFFh when
  // nothing is left, and the screen as the model draws it.
  ::testing::AssertionResult drawsAsModelled(const gdi::StretchCall& c, const Source& src,
                                             PlainScreen& expected) {
    bool any = false;
    forEachDrawn(c, src, screenWidth(), screenHeight(), [&](int, int, int, int) { any = true; });
    const uint32_t result = stretch(c);
    if (result != (any ? 0u : kRefused))
      return ::testing::AssertionFailure() << "returned " << result;
    drawOnScreen(c, src, expected);
    return screenIs(expected);
  }

  gdi::StretchCall call(FarPtr dst, int dx, int dy, int dw, int dh, FarPtr src, int sx, int sy,
                        int sw, int sh, uint32_t rop = kSrcCopy) {
    gdi::StretchCall c;
    c.dst = dst;
    c.dstX = static_cast<int16_t>(dx);
    c.dstY = static_cast<int16_t>(dy);
    c.dstWidth = static_cast<int16_t>(dw);
    c.dstHeight = static_cast<int16_t>(dh);
    c.src = src;
    c.srcX = static_cast<int16_t>(sx);
    c.srcY = static_cast<int16_t>(sy);
    c.srcWidth = static_cast<int16_t>(sw);
    c.srcHeight = static_cast<int16_t>(sh);
    c.rop = rop;
    return c;
  }

  // A 1 x n or n x 1 bitmap whose pixels are their own positions, stretched onto row or column
  // 0 of a fresh screen: what each destination pixel shows, read back.
  std::vector<int> shown(int srcExtent, int dstExtent, bool vertical) {
    const int n = std::abs(srcExtent), m = std::abs(dstExtent);
    Bitmap b = randomBitmap(vertical ? 1 : n, vertical ? n : 1, 16, 1);
    for (int i = 0; i < n; ++i) b.pixels.set(vertical ? 0 : i, vertical ? i : 0, uint16_t(i + 1));
    gdi::writeBitmapBits(s, b.gdi, b.pixels.bytes);
    scribbleScreen(0);
    EXPECT_EQ(
        stretch(vertical ? call(s.pdevice(), 0, 0, 1, dstExtent, b.gdi.header, 0, 0, 1, srcExtent)
                         : call(s.pdevice(), 0, 0, dstExtent, 1, b.gdi.header, 0, 0, srcExtent, 1)),
        0);
    std::vector<int> out;
    const PlainScreen now = screen();
    for (int t = 0; t < m; ++t) out.push_back(pixel(now, vertical ? 0 : t, vertical ? t : 0) - 1);
    return out;
  }

  ::testing::AssertionResult noViolations() {
    if (board().violations().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << board().violations().front().describe();
  }
};

// The rounding rule on both axes, with the numbers worked out by hand: stretching shows the
// source pixel under each destination pixel rounded down, shrinking rounded up.
TEST_P(StretchBltTest, TheRoundingOfEachAxis) {
  for (bool vertical : {false, true}) {
    SCOPED_TRACE(vertical ? "vertical" : "horizontal");
    EXPECT_EQ(shown(2, 5, vertical), (std::vector<int>{0, 0, 0, 1, 1}));
    EXPECT_EQ(shown(5, 2, vertical), (std::vector<int>{0, 3}));
    EXPECT_EQ(shown(2, -5, vertical), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(shown(-5, 2, vertical), (std::vector<int>{3, 0}));
    EXPECT_EQ(shown(-3, -3, vertical), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(shown(3, -3, vertical), (std::vector<int>{2, 1, 0}));
    // 100 to 250: every source unit two or three times, in order.
    std::map<int, int> times;
    const std::vector<int> up = shown(100, 250, vertical);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    for (int v : up) ++times[v];
    ASSERT_EQ(times.size(), 100u);
    for (const auto& [v, n] : times) EXPECT_TRUE(n == 2 || n == 3) << v << " shown " << n;
    // 250 to 100: one or two source units skipped between those shown.
    const std::vector<int> down = shown(250, 100, vertical);
    EXPECT_EQ(down.front(), 0);
    for (size_t i = 1; i < down.size(); ++i)
      EXPECT_TRUE(down[i] - down[i - 1] == 2 || down[i] - down[i - 1] == 3);
  }
  EXPECT_TRUE(noViolations());
}

// Tables of extents, each axis mirrored or not, from a memory bitmap onto the screen.
TEST_P(StretchBltTest, ExtentsStretchedShrunkAndMirrored) {
  struct Extents {
    int sw, sh, dw, dh;
  };
  const Extents table[] = {
      {1, 1, 640, 3},         {2, 5, 5, 2},        {5, 2, 2, 5},        {100, 100, 250, 250},
      {250, 250, 100, 100},   {37, 23, 37, 23},    {3, 250, 640, 100},  {640, 1, 1, 480},
      {-100, 40, 100, 40},    {100, -40, 100, 40}, {-60, -30, 130, 70}, {60, 30, -130, -70},
      {-250, 100, 100, -250},
  };
  Bitmap src = randomBitmap(640, 250, 16, 2);
  PlainScreen expected = scribbleScreen(3);
  for (const Extents& e : table) {
    SCOPED_TRACE(::testing::Message() << e.sw << "x" << e.sh << " -> " << e.dw << "x" << e.dh);
    const gdi::StretchCall c =
        call(s.pdevice(), 0, 0, e.dw, e.dh, src.gdi.header, 0, 0, e.sw, e.sh);
    ASSERT_EQ(stretch(c), 0);
    drawOnScreen(c, bitmapSource(src), expected);
    ASSERT_TRUE(screenIs(expected));
  }
  // Placed elsewhere, from elsewhere in the bitmap; and up to its last byte (its bits end with
  // the high plane of its last scan, so a byte read past it faults), stretched and shrunk.
  const gdi::StretchCall placed[] = {
      call(s.pdevice(), 101, 77, -333, 211, src.gdi.header, 17, 9, 151, 199),
      call(s.pdevice(), 5, 6, 37, 23, src.gdi.header, 603, 227, 37, 23),
      call(s.pdevice(), 50, 60, -200, 200, src.gdi.header, 390, 0, 250, 250),
      call(s.pdevice(), 0, 0, 640, -480, src.gdi.header, 600, 200, 40, 50),
  };
  for (const gdi::StretchCall& c : placed) {
    ASSERT_EQ(stretch(c), 0);
    drawOnScreen(c, bitmapSource(src), expected);
    EXPECT_TRUE(screenIs(expected));
  }
  EXPECT_TRUE(noViolations());
}

// Extents of 32768 (-32768 as GDI passes it), mirrored, on either side: the error terms and
// products need 32 bits.
TEST_P(StretchBltTest, ExtentsOf32768) {
  Bitmap src = randomBitmap(100, 40, 16, 25);
  PlainScreen expected = scribbleScreen(26);
  const gdi::StretchCall calls[] = {
      call(s.pdevice(), 0, 0, -32768, 5, src.gdi.header, 0, 0, 100, 5),
      call(s.pdevice(), 0, 10, 640, 3, src.gdi.header, 0, 0, -32768, 3),
      call(s.pdevice(), 20, 20, 7, -32768, src.gdi.header, 3, 0, 7, 40),
      call(s.pdevice(), 40, 0, 9, 480, src.gdi.header, 50, -32768, 9, -32768),
      call(s.pdevice(), -32768, -32768, -32768, -32768, src.gdi.header, 0, 0, 100, 40),
  };
  for (const gdi::StretchCall& c : calls) {
    SCOPED_TRACE(::testing::Message() << c.dstWidth << "x" << c.dstHeight << " from " << c.srcWidth
                                      << "x" << c.srcHeight);
    ASSERT_TRUE(drawsAsModelled(c, bitmapSource(src), expected));
  }
  EXPECT_TRUE(noViolations());
}

// A clipped call draws exactly what the unclipped one draws inside the clip, on every edge,
// stretching and shrinking, mirrored or not.
TEST_P(StretchBltTest, ClipsOnEveryEdge) {
  Bitmap src = randomBitmap(300, 200, 16, 4);
  const driver::RECT clips[] = {
      {113, 0, 640, 480}, {0, 71, 640, 480},   {0, 0, 389, 480},     {0, 0, 640, 203},
      {151, 97, 152, 98}, {120, 80, 400, 300}, {-50, -50, 700, 600},
  };
  struct Extents {
    int sw, sh, dw, dh;
  };
  const Extents table[] = {{97, 61, 310, 203},
                           {290, 190, 173, 111},
                           {-290, 61, 173, 203},
                           {97, -190, 310, 111},
                           {61, 97, -257, -157}};
  for (const Extents& e : table)
    for (const driver::RECT& clip : clips) {
      SCOPED_TRACE(::testing::Message()
                   << e.sw << "x" << e.sh << " -> " << e.dw << "x" << e.dh << " clip " << clip.left
                   << "," << clip.top << "," << clip.right << "," << clip.bottom);
      gdi::StretchCall c = call(s.pdevice(), 100, 60, e.dw, e.dh, src.gdi.header, 3, 5, e.sw, e.sh);
      // The unclipped picture, then the clipped call on the same screen.
      const PlainScreen start = scribbleScreen(5);
      ASSERT_EQ(stretch(c), 0);
      const PlainScreen whole = screen();
      setScreen(start);
      c.clip = clip;
      ASSERT_EQ(stretch(c), 0);
      PlainScreen expected = start;
      for (int y = std::max<int>(clip.top, 0); y < std::min<int>(clip.bottom, 480); ++y)
        for (int x = std::max<int>(clip.left, 0); x < std::min<int>(clip.right, 640); ++x)
          setPixel(expected, x, y, pixel(whole, x, y));
      ASSERT_TRUE(screenIs(expected));
      // And the model agrees.
      expected = start;
      drawOnScreen(c, bitmapSource(src), expected);
      ASSERT_TRUE(screenIs(expected));
    }
  EXPECT_TRUE(noViolations());
}

// A source rectangle partly off the bitmap, on every edge: the destination pixels whose source
// lies off it are not drawn.
TEST_P(StretchBltTest, SourcesOffEveryEdge) {
  Bitmap src = randomBitmap(90, 70, 16, 6);
  struct Case {
    int sx, sy, sw, sh, dw, dh;
  };
  const Case table[] = {
      {-10, 0, 50, 30, 50, 30},         {-10, 5, 40, 30, 100, 60},     {-25, 5, 80, 30, 30, 20},
      {60, 10, 50, 30, 120, 45},        {60, 10, 50, 30, 20, 12},      {5, -7, 30, 40, 60, 90},
      {5, -30, 30, 50, 60, 20},         {5, 50, 30, 40, 70, 110},      {5, 50, 30, 40, 11, 13},
      {-20, -20, 130, 110, -250, -210}, {-20, -20, 130, 110, 97, -53}, {80, 60, -30, -30, 90, 90},
      {-100, 0, 50, 30, 50, 30},        {100, 0, 50, 30, 50, 30},
  };
  PlainScreen expected = scribbleScreen(7);
  for (const Case& k : table) {
    SCOPED_TRACE(::testing::Message() << "source " << k.sx << "," << k.sy << " " << k.sw << "x"
                                      << k.sh << " -> " << k.dw << "x" << k.dh);
    const gdi::StretchCall c =
        call(s.pdevice(), 200, 150, k.dw, k.dh, src.gdi.header, k.sx, k.sy, k.sw, k.sh);
    ASSERT_TRUE(drawsAsModelled(c, bitmapSource(src), expected));
  }
  EXPECT_TRUE(noViolations());
}

// A source starting at x = -10 skips ten source columns and the
// destination columns that show them.
TEST_P(StretchBltTest, ASourceLeftOfTheBitmapSkipsItsColumns) {
  Bitmap src = randomBitmap(40, 4, 16, 8);
  PlainScreen expected = scribbleScreen(9);
  ASSERT_EQ(stretch(call(s.pdevice(), 50, 20, 30, 4, src.gdi.header, -10, 0, 30, 4)), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 10; x < 30; ++x) setPixel(expected, 50 + x, 20 + y, src.pixels.get(x - 10, y));
  EXPECT_TRUE(screenIs(expected));
}

// The screen as the source, through the A000h window: rows across the 64 KB banks (32 rows
// each), columns past 512, into a bitmap and onto another part of the screen.
TEST_P(StretchBltTest, FromTheScreenThroughTheWindow) {
  api::Ports& ports = s.machine().ports();
  auto crtc = [&](uint8_t index, uint8_t value) {
    ports.out8(0x3D4, index);
    ports.out8(0x3D5, value);
  };
  // Bits 4-7 of the bank register belong to someone else.
  crtc(0x38, 0x48);
  crtc(0x35, 0xA0);
  crtc(0x38, 0x00);
  struct Case {
    int sx, sy, sw, sh, dw, dh;
  };
  const Case table[] = {
      {500, 30, 130, 4, 130, 4},    {600, 62, 40, 4, 91, 13},   {0, 0, 640, 480, 320, 240},
      {513, 31, 127, 34, 300, 100}, {10, 95, 300, 3, -200, -9}, {630, 470, 10, 10, 55, 33},
  };
  for (const Case& k : table) {
    SCOPED_TRACE(::testing::Message() << "screen " << k.sx << "," << k.sy << " " << k.sw << "x"
                                      << k.sh << " -> " << k.dw << "x" << k.dh);
    // Into a colour bitmap.
    const PlainScreen start = scribbleScreen(10 + k.sx);
    Bitmap dst = randomBitmap(400, 260, 16, 11);
    gdi::StretchCall c =
        call(dst.gdi.header, 3, 2, k.dw, k.dh, s.pdevice(), k.sx, k.sy, k.sw, k.sh);
    ASSERT_EQ(stretch(c), 0);
    const Source src = screenSource(start);
    forEachDrawn(c, src, 400, 260,
                 [&](int x, int y, int sx, int sy) { dst.pixels.set(x, y, src.pixel(sx, sy)); });
    ASSERT_TRUE(bitmapIs(dst.gdi, dst.pixels));
    // Onto the screen, clear of the source rows for small sources.
    if (k.sh < 100) {
      c = call(s.pdevice(), 0, 300, k.dw, k.dh, s.pdevice(), k.sx, k.sy, k.sw, k.sh);
      PlainScreen expected = screen();
      ASSERT_EQ(stretch(c), 0);
      drawOnScreen(c, screenSource(start), expected);
      ASSERT_TRUE(screenIs(expected));
    }
    EXPECT_EQ(board().crtcRegister(0x35) & 0xF0, 0xA0);
    EXPECT_EQ(board().crtcRegister(0x38), 0);
  }
  EXPECT_TRUE(noViolations());
}

// The window is read only once the engine is idle: at the start and after every band, since
// BITBLT may still be drawing. Every bank switch comes after a status read showing idle.
TEST_P(StretchBltTest, TheWindowIsReadOnlyWithTheEngineIdle) {
  // The top quarter of the screen doubled onto its lower half: each band ends with pixels
  // written to the engine.
  PlainScreen expected = scribbleScreen(12);
  const PlainScreen start = expected;
  board().startAccessLog();
  const gdi::StretchCall c = call(s.pdevice(), 0, 240, 640, 240, s.pdevice(), 0, 0, 320, 120);
  ASSERT_EQ(stretch(c), 0);
  const std::vector<board::PortAccess> log = board().takeAccessLog();
  // Idle from a status read without the busy bit until the next write to the engine.
  bool idle = false;
  int switches = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    const board::PortAccess& a = log[i];
    const bool crtc = a.port == 0x3D4 || a.port == 0x3D5;
    if (!a.isWrite() && a.port == 0x9AE8) idle = !(a.value & 0x0200);
    if (a.isWrite() && !crtc) idle = false;
    if (a.isWrite() && a.port == 0x3D4 && a.value == 0x35 && i + 1 < log.size() &&
        log[i + 1].isWrite()) {
      ++switches;
      EXPECT_TRUE(idle) << "bank switch at access " << a.sequence;
    }
  }
  // Four banks of rows, selected again after each of the five bands.
  EXPECT_GE(switches, 8);
  drawOnScreen(c, screenSource(start), expected);
  EXPECT_TRUE(screenIs(expected));
  EXPECT_TRUE(noViolations());
}

// Colour and monochrome bitmaps as destinations; a huge source bitmap.
TEST_P(StretchBltTest, IntoBitmapsAndFromHugeOnes) {
  const DrawMode dm = complementaryDrawMode();
  // 16-bit source of 300 x 250: 150,000 bytes over three segments.
  Bitmap huge = randomBitmap(300, 250, 16, 13);
  ASSERT_NE(huge.gdi.bm.bmSegmentIndex, 0);
  for (int y = 0; y < 250; ++y)
    for (int x = 0; x < 300; ++x)
      if ((x + y) % 4 == 0) huge.pixels.set(x, y, dm.bk);
  gdi::writeBitmapBits(s, huge.gdi, huge.pixels.bytes);
  Bitmap colour = randomBitmap(333, 222, 16, 14);
  gdi::StretchCall c = call(colour.gdi.header, -20, 7, 351, -215, huge.gdi.header, 1, 2, 298, 247,
                            gdi::rop::kSrcInvert);
  ASSERT_EQ(stretch(c), 0);
  forEachDrawn(c, bitmapSource(huge), 333, 222, [&](int x, int y, int sx, int sy) {
    colour.pixels.set(x, y,
                      static_cast<uint16_t>(colour.pixels.get(x, y) ^ huge.pixels.get(sx, sy)));
  });
  EXPECT_TRUE(bitmapIs(colour.gdi, colour.pixels));

  // Into a monochrome bitmap: 1 where the source has the background colour (bit 15, which no
  // colour has, left out).
  auto isBackground = [&](int sx, int sy) { return (huge.pixels.get(sx, sy) & 0x7FFF) == dm.bk; };
  Bitmap mono = randomBitmap(203, 101, 1, 15);
  c = call(mono.gdi.header, 5, 3, -180, 95, huge.gdi.header, 0, 0, 300, 250);
  c.drawMode = dm.record;
  ASSERT_EQ(stretch(c), 0);
  forEachDrawn(c, bitmapSource(huge), 203, 101, [&](int x, int y, int sx, int sy) {
    mono.pixels.set(x, y, isBackground(sx, sy) ? 1 : 0);
  });
  EXPECT_TRUE(bitmapIs(mono.gdi, mono.pixels));

  // Another operation onto a monochrome bitmap: drawn as BITBLT draws it, or refused with
  // FFFFh when BITBLT refuses such a band.
  gdi::BltCall probe{mono.gdi.header,      0,  0,        colour.gdi.header, 0, 0, 4, 4,
                     gdi::rop::kSrcInvert, {}, dm.record};
  const Bitmap saved = mono;
  const bool bitBltTakesIt = bitBlt(probe) == 1;
  gdi::writeBitmapBits(s, mono.gdi, saved.pixels.bytes);
  mono = saved;
  c.rop = gdi::rop::kSrcInvert;
  ASSERT_EQ(stretch(c), bitBltTakesIt ? 0 : kRefused);
  if (bitBltTakesIt)
    forEachDrawn(c, bitmapSource(huge), 203, 101, [&](int x, int y, int sx, int sy) {
      mono.pixels.set(x, y, static_cast<uint16_t>(mono.pixels.get(x, y) ^ isBackground(sx, sy)));
    });
  EXPECT_TRUE(bitmapIs(mono.gdi, mono.pixels));
  EXPECT_TRUE(noViolations());
}

// The caller's raster operation, brush and drawing mode reach BITBLT for every band.
TEST_P(StretchBltTest, RasterOperationsWithABrush) {
  const PatternBrush brush = distinctPatternBrush(16, 3, 5);
  Bitmap src = randomBitmap(120, 90, 16, 17);
  PlainScreen expected = scribbleScreen(18);
  const uint32_t rops[] = {gdi::rop::kSrcCopy,
                           gdi::rop::kSrcPaint,
                           gdi::rop::kSrcAnd,
                           gdi::rop::kSrcInvert,
                           gdi::rop::kSrcErase,
                           gdi::rop::kMergeCopy,
                           gdi::rop::kMergePaint,
                           gdi::rop::kPatInvert,
                           gdi::rop::kPatCopy,
                           gdi::rop::kDstInvert,
                           *gdi::rop3CodeByName("DSPDxax"),
                           *gdi::rop3CodeByName("PSDPxax")};
  int k = 0;
  for (uint32_t rop : rops) {
    SCOPED_TRACE(::testing::Message() << "rop " << std::hex << rop);
    gdi::StretchCall c = call(s.pdevice(), 7 + 41 * k, 11 + 29 * k, (k & 1) ? -97 : 211,
                              (k & 2) ? -173 : 61, src.gdi.header, 2, 3, 113, 85, rop);
    c.brush = brush.brush;
    c.drawMode = complementaryDrawMode().record;
    ASSERT_EQ(stretch(c), 0);
    drawOnScreen(c, bitmapSource(src), expected, &brush);
    ASSERT_TRUE(screenIs(expected));
    ++k;
  }
  EXPECT_TRUE(noViolations());
}

// 640 pixels wide, a band holds 32767 div 640 = 51 rows: 480 rows go as nine bands of 51 and
// one of 21, each one BITBLT (each one screen write: one set of host-write mixes).
TEST_P(StretchBltTest, BandsOf51RowsAt640Wide) {
  Bitmap src = randomBitmap(320, 240, 16, 19);
  for (int mirrored : {1, -1}) {
    PlainScreen expected = scribbleScreen(20);
    board().startAccessLog();
    const gdi::StretchCall c =
        call(s.pdevice(), 0, 0, 640, 480 * mirrored, src.gdi.header, 0, 0, 320, 240);
    ASSERT_EQ(stretch(c), 0);
    std::vector<int> rows;
    for (const board::PortAccess& a : board().takeAccessLog()) {
      if (!a.isWrite()) continue;
      if (a.port == 0xB6E8) rows.push_back(0);
      if (a.port == 0x9AE8 && !rows.empty()) ++rows.back();
    }
    // Two one-row commands per row, one per plane.
    for (int& r : rows) r /= 2;
    EXPECT_EQ(rows, (std::vector<int>{51, 51, 51, 51, 51, 51, 51, 51, 51, 21}));
    drawOnScreen(c, bitmapSource(src), expected);
    EXPECT_TRUE(screenIs(expected));
  }
  EXPECT_TRUE(noViolations());
}

// GDI stretches itself (FFFFh) what the driver cannot: a monochrome source, another format,
// more than 640 pixels wide after clipping, nothing left, no band buffer, a band BITBLT
// refuses. Zero extents draw nothing and answer 0, as does the screen while disabled.
TEST_P(StretchBltTest, Refusals) {
  Bitmap src = randomBitmap(50, 40, 16, 21);
  Bitmap mono = randomBitmap(50, 40, 1, 22);
  Bitmap wide = randomBitmap(1000, 8, 16, 23);
  // Planes and bits other than 1/1 and 2/8.
  driver::BITMAP odd = src.gdi.bm;
  odd.bmPlanes = 1;
  odd.bmBitsPixel = 16;
  const FarPtr oddHeader = s.allocate(sizeof odd);
  mem().store(oddHeader, odd);
  memory::GlobalHeap& heap = s.machine().heap();
  const size_t live = heap.liveObjects();
  PlainScreen expected = scribbleScreen(24);
  auto untouched = [&] {
    EXPECT_TRUE(screenIs(expected));
    EXPECT_TRUE(bitmapIs(wide.gdi, wide.pixels));
    EXPECT_EQ(heap.liveObjects(), live);
  };

  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 40, 40, mono.gdi.header, 0, 0, 50, 40)), kRefused);
  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 40, 40, oddHeader, 0, 0, 50, 40)), kRefused);
  EXPECT_EQ(stretch(call(oddHeader, 0, 0, 40, 40, src.gdi.header, 0, 0, 50, 40)), kRefused);
  EXPECT_EQ(stretch(call(FarPtr{}, 0, 0, 40, 40, src.gdi.header, 0, 0, 50, 40)), kRefused);
  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 40, 40, FarPtr{}, 0, 0, 50, 40)), kRefused);
  // 641 wide after clipping; 640 goes.
  EXPECT_EQ(stretch(call(wide.gdi.header, 0, 0, 641, 8, src.gdi.header, 0, 0, 50, 8)), kRefused);
  gdi::StretchCall clipped = call(wide.gdi.header, 0, 0, 900, 8, src.gdi.header, 0, 0, 50, 8);
  clipped.clip = driver::RECT{100, 0, 741, 8};
  EXPECT_EQ(stretch(clipped), kRefused);
  untouched();
  // Nothing left after clipping, or a source wholly off its bitmap.
  clipped = call(s.pdevice(), 0, 0, 50, 40, src.gdi.header, 0, 0, 50, 40);
  clipped.clip = driver::RECT{60, 0, 100, 40};
  EXPECT_EQ(stretch(clipped), kRefused);
  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 50, 40, src.gdi.header, 50, 0, 50, 40)), kRefused);
  // The band buffer cannot be had.
  heap.failNextAllocations(1);
  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 80, 60, src.gdi.header, 0, 0, 50, 40)), kRefused);
  heap.failNextAllocations(0);
  untouched();
  // BITBLT refuses the band: an operation without an engine plan, bits 24-31 set, a pattern
  // without a brush.
  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 80, 60, src.gdi.header, 0, 0, 50, 40, 0x00170000)),
            kRefused);
  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 80, 60, src.gdi.header, 0, 0, 50, 40, 0x01CC0020)),
            kRefused);
  EXPECT_EQ(
      stretch(call(s.pdevice(), 0, 0, 80, 60, src.gdi.header, 0, 0, 50, 40, gdi::rop::kMergeCopy)),
      kRefused);
  untouched();
  // Zero extents: 0, nothing drawn.
  for (int zero = 0; zero < 4; ++zero) {
    int e[4] = {80, 60, 50, 40};
    e[zero] = 0;
    EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, e[0], e[1], src.gdi.header, 0, 0, e[2], e[3])), 0);
  }
  untouched();
  // A stack too short for the routine's frame.
  memory::TaskStack& stack = s.machine().taskStack();
  const uint16_t limit = mem().load<uint16_t>(FarPtr(stack.ss(), 0x0A));
  mem().store<uint16_t>(FarPtr(stack.ss(), 0x0A), static_cast<uint16_t>(stack.sp() - 600));
  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 80, 60, src.gdi.header, 0, 0, 50, 40)), kRefused);
  mem().store<uint16_t>(FarPtr(stack.ss(), 0x0A), limit);
  untouched();
  EXPECT_TRUE(noViolations());

  // Disabled: the screen answers 0 untouched; between bitmaps BITBLT refuses the band.
  s.disable();
  const auto vram = board().videoMemory();
  const std::vector<uint8_t> off(vram.begin(), vram.end());
  EXPECT_EQ(stretch(call(s.pdevice(), 0, 0, 80, 60, src.gdi.header, 0, 0, 50, 40)), 0);
  EXPECT_EQ(stretch(call(wide.gdi.header, 0, 0, 80, 6, s.pdevice(), 0, 0, 50, 40)), 0);
  EXPECT_EQ(stretch(call(wide.gdi.header, 0, 0, 80, 6, src.gdi.header, 0, 0, 50, 40)), kRefused);
  EXPECT_TRUE(std::equal(vram.begin(), vram.end(), off.begin()));
  EXPECT_TRUE(bitmapIs(wide.gdi, wide.pixels));
  EXPECT_EQ(heap.liveObjects(), live);
}

INSTANTIATE_TEST_SUITE_P(HiColor, StretchBltTest, ::testing::ValuesIn(devices::hiColorDevices()),
                         deviceName);

}  // namespace
}  // namespace orvane::blttest
