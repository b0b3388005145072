// Run-length-encoded DIBs through both entries on the four 16/256-colour builds at both
// depths: RLE8 and RLE4 streams decoded into memory bitmaps and onto the screen, checked
// against the reference decoder, with the hostile streams a decoder must survive.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "gdi/blt.h"
#include "tests/driver/dib_test_support.h"

namespace orvane::dibtest {
namespace {

using reference::PlainBitmap;
using reference::RleImage;

// Random rows that compress: runs of one colour, stretches of noise, alternating pairs.
std::vector<std::vector<uint8_t>> pictureRows(int width, int height, int maxValue,
                                              std::mt19937& rng) {
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(height));
  for (auto& row : rows) {
    while (static_cast<int>(row.size()) < width) {
      const int kind = static_cast<int>(rng() % 3);
      const int n = 1 + static_cast<int>(rng() % (kind == 0 ? 300 : 9));
      const auto a = static_cast<uint8_t>(rng() % (maxValue + 1)),
                 b = static_cast<uint8_t>(rng() % (maxValue + 1));
      for (int k = 0; k < n && static_cast<int>(row.size()) < width; ++k)
        row.push_back(kind == 0   ? a
                      : kind == 1 ? static_cast<uint8_t>(rng() % (maxValue + 1))
                                  : (k & 1 ? b : a));
    }
  }
  return rows;
}

class MemoryDibBitsRunLength : public DibTest {
 protected:
  // A colour table for the stream's values as GDI passes it at this depth, and the device
  // value the decoder must make of each.
  struct Table {
    std::vector<uint8_t> bytes;
    std::function<uint8_t(int)> device;
  };
  Table table(int entries, bool mono, std::mt19937& rng) {
    Table t;
    t.bytes = randomBytes(static_cast<size_t>(entries) * (sixteen() ? 4 : 2), rng);
    const std::vector<uint8_t> b = t.bytes;
    const bool s16 = sixteen();
    t.device = [b, entries, mono, s16](int v) -> uint8_t {
      if (v >= entries) return 0;
      if (!s16) return mono ? b[2 * v] & 1 : b[2 * v];
      const auto colors = reference::sixteenColors();
      const auto& e = colors[static_cast<size_t>(
          reference::nearestLowest(colors, b[4 * v + 2], b[4 * v + 1], b[4 * v]))];
      return mono ? e.color.light : e.dacIndex;
    };
    return t;
  }

  // Decodes the stream into a random bitmap through MEMORYDIBBITS and checks every pixel:
  // those the reference decoder puts, translated, and all others as they were.
  void checkBitmap(const std::vector<uint8_t>& stream, bool rle4, int bmWidth, int bmHeight,
                   bool mono, std::mt19937& rng, uint16_t start = 0, int count = -1,
                   uint32_t sizeImage = 0, uint32_t offset = 0, int entries = -1) {
    const int n = count < 0 ? bmHeight - start : count;
    const int colors = rle4 ? 16 : 256;
    const Table t = table(entries < 0 ? colors : std::min(entries, colors), mono, rng);
    const FarPtr bitmap = randomBitmap(bmWidth, bmHeight, mono ? 1 : bpp(), rng);
    PlainBitmap expected = bitmapBytes(bitmap);
    std::vector<uint8_t> used = stream;
    if (sizeImage && sizeImage < used.size()) used.resize(sizeImage);
    const RleImage img = reference::decodeRle(used, rle4, bmWidth, n);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < bmWidth; ++x)
        if (img.at(x, y) >= 0) expected.set(x, start + y, t.device(img.at(x, y)));
    const FarPtr hdr =
        info(bmWidth, n, rle4 ? 4 : 8, t.bytes, rle4 ? driver::kBiRle4 : driver::kBiRle8,
             entries < 0 ? 0 : static_cast<uint32_t>(entries));
    driver::BITMAPINFOHEADER h = header(hdr);
    h.biSizeImage = sizeImage;
    mem().store(hdr, h);
    EXPECT_EQ(
        memoryDibBits(bitmap, kSet, start, static_cast<uint16_t>(n), place(stream, offset), hdr),
        n);
    EXPECT_EQ(bitmapBytes(bitmap).bytes, expected.bytes);
  }

  int screenWidth() const { return s.gdiInfo().dpHorzRes; }
  int screenHeight() const { return s.gdiInfo().dpVertRes; }

  // The same onto the screen through PHYSICALDIBBITS, checking all of video memory.
  void checkScreen(const std::vector<uint8_t>& stream, bool rle4, int x, int y, int width,
                   int height, std::optional<driver::RECT> clip, std::mt19937& rng,
                   int expectedResult = -1) {
    const Table t = table(rle4 ? 16 : 256, false, rng);
    for (uint8_t& b : board().videoMemory()) b = static_cast<uint8_t>(rng());
    const auto vram = board().videoMemory();
    std::vector<uint8_t> expected(vram.begin(), vram.end());
    const int gw = board().gridWidth();
    const RleImage img = reference::decodeRle(stream, rle4, width, height);
    for (int r = 0; r < height; ++r)
      for (int c = 0; c < width; ++c) {
        const int sx = x + c, sy = y + r;
        if (img.at(c, r) < 0 || sx < 0 || sy < 0 || sx >= screenWidth() || sy >= screenHeight())
          continue;
        if (clip && (sx < clip->left || sx >= clip->right || sy < clip->top || sy >= clip->bottom))
          continue;
        const uint8_t v = t.device(img.at(c, r));
        if (bpp() == 8) {
          expected[static_cast<size_t>(sy) * gw + sx] = v;
        } else {
          uint8_t& b = expected[static_cast<size_t>(sy) * gw / 2 + sx / 2];
          b = (sx & 1) ? static_cast<uint8_t>((b & 0xF0) | v)
                       : static_cast<uint8_t>((b & 0x0F) | v << 4);
        }
      }
    const FarPtr hdr =
        info(width, height, rle4 ? 4 : 8, t.bytes, rle4 ? driver::kBiRle4 : driver::kBiRle8);
    EXPECT_EQ(physicalDibBits(static_cast<int16_t>(x), static_cast<int16_t>(y), 0,
                              static_cast<uint16_t>(height), clip, place(stream), hdr),
              expectedResult < 0 ? height : expectedResult);
    const auto after = board().videoMemory();
    EXPECT_TRUE(std::equal(after.begin(), after.end(), expected.begin()));
    // The scissors are back at the default clip.
    const auto& regs = board().engineRegisters();
    EXPECT_EQ(regs.clipLeft(), 0);
    EXPECT_EQ(regs.clipTop(), 0);
    EXPECT_EQ(regs.clipRight(), 1023);
    EXPECT_EQ(regs.clipBottom(), 1021);
  }
};

TEST_P(MemoryDibBitsRunLength, TheDescriptionsOwnStreams) {
  std::mt19937 rng(31);
  // 03 05, end of line, end of bitmap: three pixels T[5] in a bitmap of 3 x 1.
  checkBitmap({0x03, 0x05, 0x00, 0x00, 0x00, 0x01}, false, 3, 1, false, rng);
  // RLE4 05 12h: 1, 2, 1, 2, 1.
  checkBitmap({0x05, 0x12, 0x00, 0x01}, true, 6, 1, false, rng);
  // A delta of (2, 1) after a span of two: the span ends where it was.
  checkBitmap({0x02, 0x07, 0x00, 0x02, 0x02, 0x01, 0x02, 0x09, 0x00, 0x01}, false, 8, 3, false,
              rng);
  // Absolute runs of 3 (one fill byte) and 4 (none), RLE8 and RLE4.
  checkBitmap({0x00, 0x03, 1, 2, 3, 0x00, 0x00, 0x04, 4, 5, 6, 7, 0x00, 0x01}, false, 7, 1, false,
              rng);
  checkBitmap({0x00, 0x03, 0x12, 0x30, 0x00, 0x04, 0x45, 0x67, 0x00, 0x01}, true, 7, 1, false, rng);
  expectNoViolations();
}

TEST_P(MemoryDibBitsRunLength, RandomPicturesIntoEveryBitmapKind) {
  std::mt19937 rng(32);
  for (bool rle4 : {false, true})
    for (bool mono : {false, true})
      for (int width : {1, 3, 10, 33, 301}) {
        SCOPED_TRACE(::testing::Message()
                     << (rle4 ? "RLE4 " : "RLE8 ") << (mono ? "mono " : "colour ") << width);
        const auto rows = pictureRows(width, 7, rle4 ? 15 : 255, rng);
        checkBitmap(reference::encodeRle(rows, rle4), rle4, width, 7, mono, rng);
        // An area that starts at row iStart.
        checkBitmap(reference::encodeRle(rows, rle4), rle4, width, 9, mono, rng, 2, 7);
      }
  expectNoViolations();
}

// Streams made by hand: position codes anywhere, runs over the edge, hostile ends.
struct Stream {
  std::vector<uint8_t> bytes;
  Stream& run(int n, int c) { return add({static_cast<uint8_t>(n), static_cast<uint8_t>(c)}); }
  Stream& eol() { return add({0, 0}); }
  Stream& eob() { return add({0, 1}); }
  Stream& delta(int dx, int dy) {
    return add({0, 2, static_cast<uint8_t>(dx), static_cast<uint8_t>(dy)});
  }
  Stream& absolute(std::vector<uint8_t> pixels, bool rle4) {
    add({0, static_cast<uint8_t>(pixels.size())});
    std::vector<uint8_t> b;
    if (rle4) {
      for (size_t i = 0; i < pixels.size(); i += 2)
        b.push_back(
            static_cast<uint8_t>(pixels[i] << 4 | (i + 1 < pixels.size() ? pixels[i + 1] : 0)));
    } else {
      b = pixels;
    }
    if (b.size() & 1) b.push_back(0);
    return add(b);
  }
  Stream& add(std::vector<uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
};

TEST_P(MemoryDibBitsRunLength, HostileStreamsStayInsideTheArea) {
  std::mt19937 rng(33);
  for (bool rle4 : {false, true}) {
    SCOPED_TRACE(rle4 ? "RLE4" : "RLE8");
    // Runs past the right edge: the pixels beyond are dropped, the row never wraps.
    checkBitmap(Stream().run(200, 0x35).run(255, 0x12).eol().run(3, 7).eob().bytes, rle4, 21, 3,
                false, rng);
    checkBitmap(Stream().absolute({1, 2, 3, 4, 5, 6, 7, 8, 9}, rle4).eob().bytes, rle4, 5, 1, true,
                rng);
    // A delta storm: right past the edge many times over, then up past the top.
    Stream storm;
    for (int i = 0; i < 5000; ++i) storm.delta(255, 0).run(2, 0x44);
    storm.eol().run(4, 0x21);
    for (int i = 0; i < 300; ++i) storm.delta(1, 255);
    storm.run(9, 0x33);
    checkBitmap(storm.bytes, rle4, 50, 4, false, rng);
    // No end of bitmap: what was decoded stays; a code cut short is dropped.
    checkBitmap(Stream().run(3, 0x21).eol().run(2, 0x13).bytes, rle4, 8, 3, false, rng);
    std::vector<uint8_t> cut = Stream().run(3, 0x21).absolute({1, 2, 3, 4, 5, 6}, rle4).bytes;
    cut.resize(cut.size() - (rle4 ? 2 : 3));
    checkBitmap(cut, rle4, 12, 2, false, rng);
    checkBitmap(Stream().run(3, 0x21).delta(1, 0).bytes, rle4, 8, 2, false, rng);
    std::vector<uint8_t> halfDelta = Stream().run(3, 0x21).bytes;
    halfDelta.insert(halfDelta.end(), {0, 2, 1});
    checkBitmap(halfDelta, rle4, 8, 2, false, rng);
    // biSizeImage ends the stream before the object does.
    const std::vector<uint8_t> long_ =
        Stream().run(3, 0x21).eol().run(4, 0x56).eol().run(5, 0x78).eob().bytes;
    checkBitmap(long_, rle4, 8, 3, false, rng, 0, -1, 6);
    // A colour table shorter than its format, and one that claims more than it has.
    checkBitmap(Stream().run(4, 0x21).run(4, 0xF9).eob().bytes, rle4, 8, 1, false, rng, 0, -1, 0, 0,
                3);
    checkBitmap(Stream().run(4, 0x21).run(4, 0xF9).eob().bytes, rle4, 8, 1, false, rng, 0, -1, 0, 0,
                999);
  }
  expectNoViolations();
}

TEST_P(MemoryDibBitsRunLength, StreamsCrossingSegmentBoundaries) {
  std::mt19937 rng(34);
  for (bool rle4 : {false, true}) {
    const auto rows = pictureRows(500, 40, rle4 ? 15 : 255, rng);
    const std::vector<uint8_t> stream = reference::encodeRle(rows, rle4);
    for (uint32_t at : {1u, 2u, 3u, static_cast<uint32_t>(stream.size() / 2)})
      checkBitmap(stream, rle4, 500, 40, false, rng, 0, -1, 0, 0x10000 - at);
  }
  expectNoViolations();
}

TEST_P(MemoryDibBitsRunLength, SetUpRefusalsReturnZero) {
  std::mt19937 rng(35);
  const std::vector<uint8_t> stream = Stream().run(3, 1).eob().bytes;
  const FarPtr bitmap = randomBitmap(8, 4, bpp(), rng);
  const PlainBitmap before = bitmapBytes(bitmap);
  const std::vector<uint8_t> tableBytes(sixteen() ? 1024 : 512);
  const FarPtr hdr = info(8, 4, 8, tableBytes, driver::kBiRle8);
  // The area below the bitmap's last row.
  EXPECT_EQ(memoryDibBits(bitmap, kSet, 1, 4, place(stream), hdr), 0);
  // No stream; a colour table cut short.
  EXPECT_EQ(memoryDibBits(bitmap, kSet, 0, 4, FarPtr{}, hdr), 0);
  EXPECT_EQ(
      memoryDibBits(bitmap, kSet, 0, 4, place(stream), info(8, 4, 8, {1, 2, 3}, driver::kBiRle8)),
      0);
  // No room on the stack for a span of bmWidth bytes.
  memory::TaskStack& stack = s.machine().taskStack();
  const uint16_t limit = stack.limitWord();
  stack.setLimitWord(static_cast<uint16_t>(stack.sp() - 40));
  const FarPtr wide = randomBitmap(1000, 2, bpp(), rng);
  const PlainBitmap wideBefore = bitmapBytes(wide);
  EXPECT_EQ(
      memoryDibBits(wide, kSet, 0, 2, place(stream), info(1000, 2, 8, tableBytes, driver::kBiRle8)),
      0);
  stack.setLimitWord(limit);
  EXPECT_EQ(bitmapBytes(wide).bytes, wideBefore.bytes);
  EXPECT_EQ(bitmapBytes(bitmap).bytes, before.bytes);
  EXPECT_EQ(
      memoryDibBits(wide, kSet, 0, 2, place(stream), info(1000, 2, 8, tableBytes, driver::kBiRle8)),
      2);
  expectNoViolations();
}

TEST_P(MemoryDibBitsRunLength, OntoTheScreen) {
  std::mt19937 rng(36);
  for (bool rle4 : {false, true}) {
    SCOPED_TRACE(rle4 ? "RLE4" : "RLE8");
    const auto rows = pictureRows(90, 30, rle4 ? 15 : 255, rng);
    const std::vector<uint8_t> stream = reference::encodeRle(rows, rle4);
    checkScreen(stream, rle4, 40, 30, 90, 30, std::nullopt, rng);
    checkScreen(stream, rle4, 40, 30, 90, 30, driver::RECT{45, 33, 101, 52}, rng);
    // Over the screen's edges, and a clip reaching past the DIB.
    checkScreen(stream, rle4, -17, -5, 90, 30, driver::RECT{-100, -100, 2000, 2000}, rng);
    checkScreen(stream, rle4, screenWidth() - 50, screenHeight() - 20, 90, 30, std::nullopt, rng);
    // Hostile streams on the screen too.
    Stream storm;
    for (int i = 0; i < 300; ++i) storm.run(255, 0x5A).delta(200, 0);
    storm.eol().run(7, 0x12).delta(0, 255).run(3, 3);
    checkScreen(storm.bytes, rle4, 10, 10, 40, 5, std::nullopt, rng);
    // A clip missing the DIB draws nothing.
    checkScreen(stream, rle4, 40, 30, 90, 30, driver::RECT{0, 0, 10, 10}, rng, 0);
  }
  expectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBitsRunLength, ::testing::ValuesIn(devices::s3Devices()),
                         deviceName);

// Encoding stages the bitmap in the scratch band through the driver's own BITBLT.
class MemoryDibBitsRunLengthGet : public MemoryDibBitsRunLength {
 protected:
  bool canStage() {
    return !s.machine().kernel().GetProcAddress(s.module(), gdi::ordinal::kBitBlt).isNull();
  }

  // Gets the bitmap as RLE8 or RLE4 and checks the stream byte for byte against the reference
  // encoder of the pixels as the description says they come back, then ImageMagick's reading.
  void checkGet(FarPtr bitmap, bool rle4, std::mt19937& rng) {
    const driver::BITMAP bm = gdi::bitmapHeader(s, bitmap);
    const bool mono = bm.bmBitsPixel == 1;
    const PlainBitmap pixels = bitmapBytes(bitmap);
    std::vector<uint8_t> translate;
    FarPtr lpTranslate;
    if (!sixteen() && rle4) {
      translate = randomBytes(256, rng);
      lpTranslate = place(translate);
    }
    // A monochrome bitmap's bits read as the uncompressed get reads them: 0 and 1 at 256
    // colours (then through the table of RLE4), 0 and 15 at 16.
    const uint8_t white = sixteen() ? 15 : 1;
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(bm.bmHeight));
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) {
        uint8_t v = static_cast<uint8_t>(pixels.get(x, y));
        if (mono) v = v ? white : 0;
        if (rle4) v = sixteen() ? v : translate[v] & 0x0F;
        rows[static_cast<size_t>(y)].push_back(v);
      }
    const std::vector<uint8_t> want = reference::encodeRle(rows, rle4);
    const int entries = rle4 ? 16 : 256;
    const FarPtr hdr =
        info(bm.bmWidth, bm.bmHeight, rle4 ? 4 : 8, std::vector<uint8_t>(4u * entries, 0xAB),
             rle4 ? driver::kBiRle4 : driver::kBiRle8);
    // The size query, then the stream into a block of exactly that size.
    EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, static_cast<uint16_t>(bm.bmHeight), FarPtr{}, hdr,
                            lpTranslate),
              bm.bmHeight);
    ASSERT_EQ(header(hdr).biSizeImage, want.size());
    const FarPtr stream = place(std::vector<uint8_t>(want.size(), 0xCD));
    EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, static_cast<uint16_t>(bm.bmHeight), stream, hdr,
                            lpTranslate),
              bm.bmHeight);
    EXPECT_EQ(read(stream, static_cast<uint32_t>(want.size())), want);
    // One byte short: refused, nothing written.
    const FarPtr shortStream = place(std::vector<uint8_t>(want.size() - 1, 0xCD));
    EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, static_cast<uint16_t>(bm.bmHeight), shortStream, hdr,
                            lpTranslate),
              0);
    EXPECT_EQ(read(shortStream, static_cast<uint32_t>(want.size() - 1)),
              std::vector<uint8_t>(want.size() - 1, 0xCD));
  }
};

TEST_P(MemoryDibBitsRunLengthGet, EncodesThroughTheScratchBand) {
  ASSERT_TRUE(canStage()) << "encoding stages the bitmap with the build's BITBLT";
  std::mt19937 rng(37);
  for (bool rle4 : {false, true})
    for (bool mono : {false, true})
      for (int width : {1, 3, 33, 300}) {
        SCOPED_TRACE(::testing::Message()
                     << (rle4 ? "RLE4 " : "RLE8 ") << (mono ? "mono " : "colour ") << width);
        const auto rows = pictureRows(width, 9, mono ? 1 : sixteen() ? 15 : 255, rng);
        const FarPtr bitmap = gdi::createMemoryBitmap(s, width, 9, mono ? 1 : bpp()).header;
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < width; ++x) gdi::setBitmapPixel(s, bitmap, x, y, rows[y][x]);
        checkGet(bitmap, rle4, rng);
      }
  // Taller than the scratch band, and as wide as the screen: several bands, bottom first.
  const auto rows = pictureRows(screenWidth(), 400, sixteen() ? 15 : 255, rng);
  const FarPtr tall = gdi::createMemoryBitmap(s, screenWidth(), 400, bpp()).header;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < screenWidth(); ++x) gdi::setBitmapPixel(s, tall, x, y, rows[y][x]);
  checkGet(tall, false, rng);
  // Wider than the screen: 0.
  const FarPtr wide = gdi::createMemoryBitmap(s, screenWidth() + 1, 2, bpp()).header;
  EXPECT_EQ(
      memoryDibBits(wide, kGet, 0, 2, FarPtr{},
                    info(screenWidth() + 1, 2, 8, std::vector<uint8_t>(1024), driver::kBiRle8)),
      0);
  expectNoViolations();
}

TEST_P(MemoryDibBitsRunLengthGet, ATallBitmapTakesTheSaveUnderStoresRows) {
  std::mt19937 rng(38);
  const driver::RECT area{10, 10, 210, 110};
  // A bitmap that fits the rows the saved area leaves: the saved area survives.
  ASSERT_EQ(gdi::saveScreenBitmap(s, area, gdi::kSaveScreen), 1);
  const FarPtr small = randomBitmap(64, 20, bpp(), rng);
  EXPECT_EQ(memoryDibBits(small, kGet, 0, 20, FarPtr{},
                          info(64, 20, 8, std::vector<uint8_t>(1024), driver::kBiRle8)),
            20);
  EXPECT_EQ(gdi::saveScreenBitmap(s, area, gdi::kRestoreScreen), 1);
  // One taller than the free rows takes the saved area's rows back: its restore fails, and the
  // discard gives nothing back twice.
  ASSERT_EQ(gdi::saveScreenBitmap(s, area, gdi::kSaveScreen), 1);
  const int tallRows = 1014 - (screenHeight() + 64) - 100 + 1;
  const FarPtr tall = randomBitmap(64, tallRows, bpp(), rng);
  checkGet(tall, false, rng);
  EXPECT_EQ(gdi::saveScreenBitmap(s, area, gdi::kRestoreScreen), 0);
  EXPECT_EQ(gdi::saveScreenBitmap(s, area, gdi::kDiscardScreen), 1);
  // The whole band is free again: another save fits where the first one was.
  ASSERT_EQ(gdi::saveScreenBitmap(s, area, gdi::kSaveScreen), 1);
  EXPECT_EQ(gdi::saveScreenBitmap(s, area, gdi::kRestoreScreen), 1);
  expectNoViolations();
}

// The compressed and the uncompressed get of one monochrome bitmap give the same picture.
TEST_P(MemoryDibBitsRunLengthGet, MonochromeBitmapsReadAsTheUncompressedGetReadsThem) {
  std::mt19937 rng(39);
  const int width = 45, height = 7;
  const FarPtr bitmap = randomBitmap(width, height, 1, rng);
  const std::vector<uint8_t> translate = randomBytes(256, rng);
  const FarPtr lpTranslate = place(translate);
  for (int bits : {8, 4}) {
    SCOPED_TRACE(bits == 8 ? "RLE8" : "RLE4");
    const int entries = 1 << bits;
    const int scan = (width * bits + 31) / 32 * 4;
    const FarPtr plainInfo = info(width, height, bits, std::vector<uint8_t>(4u * entries));
    const FarPtr plain = place(std::vector<uint8_t>(static_cast<size_t>(scan) * height));
    ASSERT_EQ(memoryDibBits(bitmap, kGet, 0, height, plain, plainInfo, lpTranslate), height);
    const std::vector<uint8_t> plainBits = read(plain, static_cast<uint32_t>(scan * height));
    const FarPtr rleInfo = info(width, height, bits, std::vector<uint8_t>(4u * entries),
                                bits == 8 ? driver::kBiRle8 : driver::kBiRle4);
    ASSERT_EQ(memoryDibBits(bitmap, kGet, 0, height, FarPtr{}, rleInfo, lpTranslate), height);
    const uint32_t size = header(rleInfo).biSizeImage;
    const FarPtr stream = place(std::vector<uint8_t>(size));
    ASSERT_EQ(memoryDibBits(bitmap, kGet, 0, height, stream, rleInfo, lpTranslate), height);
    const RleImage img = reference::decodeRle(read(stream, size), bits == 4, width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // DIB scan 0 is the bottom row.
        const uint8_t b = plainBits[static_cast<size_t>((height - 1 - y) * scan + x * bits / 8)];
        const int want = bits == 8 ? b : (x & 1 ? b & 0x0F : b >> 4);
        ASSERT_EQ(img.at(x, y), want) << "pixel (" << x << ", " << y << ")";
      }
  }
  expectNoViolations();
}

// While a DOS program has the screen the encoder refuses and leaves the board alone.
TEST_P(MemoryDibBitsRunLengthGet, RefusedWhileADosProgramHasTheScreen) {
  std::mt19937 rng(40);
  for (bool mono : {false, true})
    for (bool rle4 : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << (rle4 ? "RLE4 " : "RLE8 ") << (mono ? "mono" : "colour"));
      const FarPtr bitmap = randomBitmap(64, 16, mono ? 1 : bpp(), rng);
      const FarPtr hdr = info(64, 16, rle4 ? 4 : 8, std::vector<uint8_t>(rle4 ? 64 : 1024, 0xAB),
                              rle4 ? driver::kBiRle4 : driver::kBiRle8);
      const FarPtr stream = place(std::vector<uint8_t>(4096, 0xCD));
      s.switchOut({.scribbleMemory = true});
      const auto vram = board().videoMemory();
      const std::vector<uint8_t> dos(vram.begin(), vram.end());
      EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, 16, stream, hdr, place(randomBytes(256, rng))), 0);
      EXPECT_TRUE(std::equal(dos.begin(), dos.end(), board().videoMemory().begin()));
      EXPECT_EQ(read(stream, 4096), std::vector<uint8_t>(4096, 0xCD));
      s.switchIn();
    }
  expectNoViolations();
}

// A block too short for the stream is refused before the save-under store's rows are taken.
TEST_P(MemoryDibBitsRunLengthGet, AShortBlockLeavesTheSavedAreaAlone) {
  std::mt19937 rng(41);
  const driver::RECT area{10, 10, 210, 110};
  ASSERT_EQ(gdi::saveScreenBitmap(s, area, gdi::kSaveScreen), 1);
  const int tallRows = 1014 - (screenHeight() + 64) - 100 + 1;
  const FarPtr tall = randomBitmap(64, tallRows, bpp(), rng);
  const FarPtr hdr = info(64, tallRows, 8, std::vector<uint8_t>(1024), driver::kBiRle8);
  const FarPtr shortStream = place(std::vector<uint8_t>(16, 0xCD));
  EXPECT_EQ(memoryDibBits(tall, kGet, 0, static_cast<uint16_t>(tallRows), shortStream, hdr), 0);
  EXPECT_EQ(read(shortStream, 16), std::vector<uint8_t>(16, 0xCD));
  EXPECT_EQ(gdi::saveScreenBitmap(s, area, gdi::kRestoreScreen), 1);
  expectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBitsRunLengthGet, ::testing::ValuesIn(devices::s3Devices()),
                         deviceName);

}  // namespace
}  // namespace orvane::dibtest
