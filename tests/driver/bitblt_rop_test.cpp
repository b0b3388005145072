// Every raster operation through the exported BITBLT on every build and depth, against the ROP3
// truth table: onto the screen from colour bitmaps, monochrome bitmaps and the screen itself,
// and from the screen into colour and monochrome bitmaps; those the engine has a plan for and
// the sixteen it has none for alike.
#include "gdi/rop3_codes.h"
#include "tests/driver/blt_session.h"
#include "tests/reference/rop3_reference.h"

namespace orvane::blttest {
namespace {

using reference::rop3;
using reference::rop3Bit;

class BitBltRopTest : public BltSessionTest {
 protected:
  uint32_t code(int index) const { return gdi::kRop3Codes[static_cast<size_t>(index)].code; }

  // Destination rectangles wander over the left half of the screen, odd sizes at odd places.
  struct Place {
    int dx, dy, sx, sy, w, h;
  };
  Place placeFor(int index) const {
    const int half = screenWidth() / 2;
    return {3 + (index * 37) % (half - 80),
            2 + (index * 11) % 180,
            half + 5 + (index * 7) % (half - 80),
            220 + (index * 3) % 150,
            37,
            19};
  }
};

enum class Source { kColorBitmap, kMonoBitmap, kScreen };

std::string sourceName(Source s) {
  switch (s) {
    case Source::kColorBitmap: return "colour bitmap";
    case Source::kMonoBitmap: return "monochrome bitmap";
    default: return "screen";
  }
}

class BitBltOntoScreen : public BitBltRopTest {
 public:
  void sweep(Source kind) {
    const PatternBrush brush = distinctPatternBrush(11);
    const DrawMode dm = complementaryDrawMode();
    Bitmap colour = randomBitmap(64, 48, bpp(), 12);
    Bitmap mono = randomBitmap(64, 48, 1, 13);
    PlainScreen expected = scribbleScreen(14);
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<uint8_t>(i);
      SCOPED_TRACE(testing::Message() << "ROP3 " << std::hex << i << " from " << sourceName(kind));
      Place p = placeFor(i);
      if (kind != Source::kScreen) {
        p.sx = 1 + i % 23;
        p.sy = 1 + i % 27;
      }
      gdi::BltCall call;
      call.dst = s.pdevice();
      call.dstX = static_cast<int16_t>(p.dx);
      call.dstY = static_cast<int16_t>(p.dy);
      call.src = kind == Source::kScreen
                     ? s.pdevice()
                     : (kind == Source::kColorBitmap ? colour.gdi.header : mono.gdi.header);
      call.srcX = static_cast<int16_t>(p.sx);
      call.srcY = static_cast<int16_t>(p.sy);
      call.width = static_cast<int16_t>(p.w);
      call.height = static_cast<int16_t>(p.h);
      call.rop = code(i);
      call.brush = brush.brush;
      call.drawMode = dm.record;
      const PlainScreen before = expected;
      ASSERT_EQ(bitBlt(call), 1);
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          const int dx = p.dx + x, dy = p.dy + y;
          uint16_t src = 0;
          if (kind == Source::kScreen)
            src = pixel(before, p.sx + x, p.sy + y);
          else if (kind == Source::kColorBitmap)
            src = colour.pixels.get(p.sx + x, p.sy + y);
          else
            src = mono.pixels.get(p.sx + x, p.sy + y) ? dm.bk : dm.text;
          setPixel(expected, dx, dy, rop3(index, brush.at(dx, dy), src, pixel(before, dx, dy)));
        }
      ASSERT_TRUE(screenIs(expected));
    }
    EXPECT_TRUE(board().violations().empty());
  }
};

TEST_P(BitBltOntoScreen, FromAColourBitmap) {
  sweep(Source::kColorBitmap);
}
TEST_P(BitBltOntoScreen, FromAMonochromeBitmap) {
  sweep(Source::kMonoBitmap);
}
TEST_P(BitBltOntoScreen, FromTheScreen) {
  sweep(Source::kScreen);
}

INSTANTIATE_TEST_SUITE_P(Devices, BitBltOntoScreen, ::testing::ValuesIn(devices::fullBoards()),
                         deviceName);

// The monochrome value of a colour pattern cell drawn into a monochrome bitmap: the fixed
// monoOfIndex table of the S3 builds (1 for indices 7, 8, 9, 246-248, 250, 251, 254, 255, the
// same at 16 colours), the light flag in the 32768-colour build.
bool monoPatternBit(bool hiColor, uint16_t cell) {
  if (hiColor) return cell == 0x7FFF;
  for (int i : {7, 8, 9, 246, 247, 248, 250, 251, 254, 255})
    if (cell == i) return true;
  return false;
}

// Into memory bitmaps.
class BitBltIntoBitmap : public BitBltRopTest {
 protected:
  // Where the source rectangles of a sweep wander.
  struct Sources {
    int x0, y0, spanX, spanY;
  };
  // Every raster operation (with `sourceOnly`, those that read the source) into `dst` from
  // `src`; expected(index, x, y, sx, sy) is the new pixel at (x, y) of the bitmap, its source
  // pixel at (sx, sy). The screen must stay as `screenNow` says.
  template <typename Expected>
  void sweep(Bitmap& dst, FarPtr src, Sources from, const PatternBrush& brush, FarPtr drawMode,
             bool sourceOnly, PlainScreen& screenNow, Expected expected) {
    for (int i = 0; i < 256; ++i) {
      const auto index = static_cast<uint8_t>(i);
      if (sourceOnly && !reference::rop3UsesSource(index)) continue;
      SCOPED_TRACE(testing::Message() << "ROP3 " << std::hex << i);
      const int dx = 1 + i % 29, dy = 1 + i % 27, w = 37, h = 19;
      const int sx = from.x0 + (i * 13) % from.spanX, sy = from.y0 + (i * 7) % from.spanY;
      const gdi::BltCall call{dst.gdi.header,
                              static_cast<int16_t>(dx),
                              static_cast<int16_t>(dy),
                              src,
                              static_cast<int16_t>(sx),
                              static_cast<int16_t>(sy),
                              static_cast<int16_t>(w),
                              static_cast<int16_t>(h),
                              code(i),
                              brush.brush,
                              drawMode};
      ASSERT_EQ(bitBlt(call), 1);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          dst.pixels.set(dx + x, dy + y, expected(index, dx + x, dy + y, sx + x, sy + y));
      ASSERT_TRUE(bitmapIs(dst.gdi, dst.pixels));
      ASSERT_TRUE(screenIs(screenNow));
    }
    EXPECT_TRUE(board().violations().empty());
  }

  // Every raster operation that reads the source from a screen of screenPixel(rng, bk) values
  // into a monochrome bitmap, with a pattern of black and white cells: source bits are 1 where
  // the screen has the background colour.
  template <typename ScreenPixel>
  void monochromeFromTheScreen(uint32_t noise, ScreenPixel screenPixel) {
    uint16_t cells[8][8];
    std::mt19937 rng(noise);
    for (auto& row : cells)
      for (uint16_t& c : row) c = rng() % 2 ? white() : 0;
    const PatternBrush brush = colorPatternBrush(cells, 2 + noise % 4, 7 - noise % 5);
    const DrawMode dm = drawMode(kWhite, kBlack);
    ASSERT_EQ(dm.bk & white(), white());
    Bitmap dst = randomBitmap(70, 50, 1, noise + 1);
    PlainScreen before = scribbleScreen(noise + 2);
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < screenWidth(); ++x) setPixel(before, x, y, screenPixel(rng, dm.bk));
    setScreen(before);
    sweep(dst, s.pdevice(), {50, 10, 300, 300}, brush, dm.record, true, before,
          [&](uint8_t index, int x, int y, int sx, int sy) {
            return static_cast<uint16_t>(rop3Bit(index, monoPatternBit(hiColor(), brush.at(x, y)),
                                                 pixel(before, sx, sy) == dm.bk,
                                                 dst.pixels.get(x, y)));
          });
  }
};

// From the screen: the operations that read the source (the others are transfers between
// memory bitmaps).
TEST_P(BitBltIntoBitmap, ColourBitmapFromTheScreen) {
  const PatternBrush brush = distinctPatternBrush(21, 6, 1);
  const DrawMode dm = complementaryDrawMode();
  Bitmap dst = randomBitmap(70, 50, bpp(), 22);
  PlainScreen before = scribbleScreen(23);
  sweep(
      dst, s.pdevice(), {100, 10, 300, 300}, brush, dm.record, true, before,
      [&](uint8_t index, int x, int y, int sx, int sy) {
        return static_cast<uint16_t>(
            rop3(index, brush.at(x, y), pixel(before, sx, sy), dst.pixels.get(x, y)) & pixelMask());
      });
}

// Into a monochrome bitmap the screen's colours are first reduced to bits, 1 where a pixel is
// the background colour, and the raster operation works on those bits.
TEST_P(BitBltIntoBitmap, MonochromeBitmapFromABlackAndWhiteScreen) {
  monochromeFromTheScreen(
      31, [&](std::mt19937& rng, uint16_t) { return rng() % 2 ? white() : uint16_t{0}; });
}

// A screen of many colours: only pixels of the background colour become 1 bits, whatever the
// raster operation.
TEST_P(BitBltIntoBitmap, MonochromeBitmapFromAColourScreen) {
  const uint16_t colourMask = hiColor() ? 0x7FFF : pixelMask();
  monochromeFromTheScreen(34, [&](std::mt19937& rng, uint16_t bk) {
    return rng() % 3 ? static_cast<uint16_t>(rng() & colourMask) : bk;
  });
}

// A row of white, 0, 1, 2, 3, 4, white, 0 read with NOTSRCCOPY and SRCINVERT into a
// monochrome bitmap whose background colour is white.
TEST_P(BitBltIntoBitmap, MonochromeBitmapFromScreenPixelsBesideWhite) {
  const DrawMode dm = drawMode(kWhite, kBlack);
  PlainScreen before = scribbleScreen(37);
  const uint16_t row[8] = {dm.bk, 0, 1, 2, 3, 4, dm.bk, 0};
  for (int x = 0; x < 8; ++x) setPixel(before, 40 + x, 30, row[x]);
  setScreen(before);
  for (const auto& [rop, expected] : {std::pair<uint32_t, uint8_t>{0x00330008, 0x7D},
                                      std::pair<uint32_t, uint8_t>{0x00660046, 0x7D}}) {
    SCOPED_TRACE(testing::Message() << "ROP " << std::hex << rop);
    Bitmap dst = randomBitmap(8, 1, 1, 38);
    dst.pixels.bytes[0] = rop == 0x00660046 ? 0xFF : 0x00;
    gdi::writeBitmapBits(s, dst.gdi, dst.pixels.bytes);
    ASSERT_EQ(bitBlt({dst.gdi.header, 0, 0, s.pdevice(), 40, 30, 8, 1, rop, FarPtr{}, dm.record}),
              1);
    // NOTSRCCOPY onto 0 bits, SRCINVERT onto 1 bits: both give NOT source.
    EXPECT_EQ(gdi::readBitmapBits(s, dst.gdi)[0], expected);
  }
}

// The 32768-colour build draws memory-to-memory transfers onto colour bitmaps with the
// processor, from colour and monochrome bitmaps, and leaves the screen as it was.
class BitBltIntoHiColorBitmap : public BitBltIntoBitmap {};

TEST_P(BitBltIntoHiColorBitmap, HiColorBitmapFromBitmaps) {
  const PatternBrush brush = distinctPatternBrush(41, 1, 4);
  const DrawMode dm = complementaryDrawMode();
  Bitmap dst = randomBitmap(70, 50, 16, 42);
  const Bitmap colour = randomBitmap(64, 48, 16, 43);
  const Bitmap mono = randomBitmap(64, 48, 1, 44);
  PlainScreen screenNow = scribbleScreen(45);
  for (const Bitmap* src : {&colour, &mono}) {
    SCOPED_TRACE(src == &mono ? "monochrome source" : "colour source");
    sweep(dst, src->gdi.header, {2, 1, 25, 28}, brush, dm.record, false, screenNow,
          [&](uint8_t index, int x, int y, int sx, int sy) {
            uint16_t v = src->pixels.get(sx, sy);
            if (src == &mono) v = v ? dm.bk : dm.text;
            return rop3(index, brush.at(x, y), v, dst.pixels.get(x, y));
          });
  }
}

INSTANTIATE_TEST_SUITE_P(Devices, BitBltIntoBitmap, ::testing::ValuesIn(devices::fullBoards()),
                         deviceName);
// The S3 builds take memory-to-memory transfers to the memory paths (bitblt_memory_test.cpp).
INSTANTIATE_TEST_SUITE_P(Devices, BitBltIntoHiColorBitmap,
                         ::testing::ValuesIn(devices::hiColorDevices()), deviceName);

}  // namespace
}  // namespace orvane::blttest
