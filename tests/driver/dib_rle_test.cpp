// Run-length-encoded DIBs through both entries on every build and depth: RLE8 and RLE4 streams
// decoded into memory bitmaps and onto the screen, checked against the reference decoder and
// the device's pixel model, with the hostile streams a decoder must survive; then the S3
// builds' encoder and limits, and drv32k's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <random>

#include "gdi/blt.h"
#include "gdi/memory_bitmap.h"
#include "tests/driver/dib_test_support.h"
#include "tests/oracles/image_oracles.h"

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
    std::function<uint16_t(int)> device;
  };
  Table table(int entries, bool mono, std::mt19937& rng) {
    Table t;
    t.bytes = model().randomSetTable(entries, rng);
    const std::vector<uint8_t> b = t.bytes;
    const PixelModel m = model();
    t.device = [b, m, mono](int v) { return m.ofTableEntry(b, static_cast<uint32_t>(v), mono); };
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
    const Bitmap bm = randomDeviceBitmap(bmWidth, bmHeight, mono, rng);
    PlainBitmap expected = bm.pixels;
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
    EXPECT_EQ(memoryDibBits(bm.gdi.header, kSet, start, static_cast<uint16_t>(n),
                            place(stream, offset), hdr),
              n);
    EXPECT_EQ(bitsOf(bm), expected.bytes);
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
        model().setScreenPixel(expected.data(), gw, sx, sy, t.device(img.at(c, r)));
      }
    const FarPtr hdr =
        info(width, height, rle4 ? 4 : 8, t.bytes, rle4 ? driver::kBiRle4 : driver::kBiRle8);
    EXPECT_EQ(physicalDibBits(static_cast<int16_t>(x), static_cast<int16_t>(y), 0,
                              static_cast<uint16_t>(height), clip, place(stream), hdr),
              expectedResult < 0 ? height : expectedResult);
    const auto after = board().videoMemory();
    EXPECT_TRUE(std::equal(after.begin(), after.end(), expected.begin()));
    // The scissors are back at the default clip: columns 0-1023 and rows 0-1021 (drv32k: both
    // planes' columns, rows 0-510).
    const auto& regs = board().engineRegisters();
    EXPECT_EQ(regs.clipLeft(), 0);
    EXPECT_EQ(regs.clipTop(), 0);
    EXPECT_EQ(regs.clipRight(), model().hiColor() ? 2047 : 1023);
    EXPECT_EQ(regs.clipBottom(), model().hiColor() ? 510 : 1021);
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

// Deltas that move up: the pending span is written first, the column and row move by dx and
// dy, an end of line after them starts the next row up at the area's left edge, and a delta
// past the area's top ends the picture. In a bitmap (an area with rows above and below it,
// monochrome too) and on the screen (clipped rows, over the top-left corner).
TEST_P(MemoryDibBitsRunLength, DeltasUpward) {
  const int w = 12, h = 8;
  struct Case {
    const char* what;
    std::function<Stream(bool rle4)> stream;
  };
  const Case cases[] = {
      {"one row up, same column",
       [](bool) { return Stream().run(3, 0x21).delta(0, 1).run(2, 0x43).eob(); }},
      {"up and right, then an end of line",
       [](bool) { return Stream().run(2, 0x21).delta(3, 2).run(4, 0x65).eol().run(1, 0x87).eob(); }},
      {"before any pixel", [](bool) { return Stream().delta(4, 3).run(2, 0x5A).eob(); }},
      {"onto the top row",
       [](bool) { return Stream().run(1, 0x21).delta(2, h - 1).run(3, 0x34).eob(); }},
      {"past the top row",
       [](bool) { return Stream().run(2, 0x21).delta(1, h).run(3, 0x34).eol().run(5, 0x56); }},
      {"from past the right edge",
       [](bool) { return Stream().run(w - 1, 0x21).delta(3, 1).run(2, 0x34).eol().run(2, 0x56).eob(); }},
      {"after absolute runs",
       [](bool rle4) {
         return Stream().absolute({1, 2, 3, 4, 5}, rle4).delta(0, 2).absolute({6, 7, 8}, rle4).eob();
       }},
      {"two in a row", [](bool) { return Stream().delta(1, 1).delta(2, 2).run(2, 0x9B).eob(); }},
      {"an odd column", [](bool) { return Stream().run(3, 0x12).delta(1, 1).run(3, 0x34).eob(); }},
      {"then an end of line at once",
       [](bool) { return Stream().run(2, 0x21).delta(5, 1).eol().run(3, 0x43).eob(); }},
      {"up by one, row after row",
       [](bool) {
         Stream s;
         for (int k = 0; k < h + 2; ++k) s.run(1, 0x10 + k).delta(0, 1);
         return s.eob();
       }},
  };
  std::mt19937 rng(37);
  for (bool rle4 : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << (rle4 ? "RLE4 " : "RLE8 ") << c.what);
      const std::vector<uint8_t> stream = c.stream(rle4).bytes;
      for (bool mono : {false, true}) {
        checkBitmap(stream, rle4, w, h, mono, rng);
        // The area is rows 2 ... h + 1 of a taller bitmap: the rows above it stay.
        checkBitmap(stream, rle4, w, h + 4, mono, rng, 2, h);
      }
      checkScreen(stream, rle4, 40, 30, w, h, std::nullopt, rng);
      checkScreen(stream, rle4, 40, 30, w, h, driver::RECT{41, 31, 50, 35}, rng);
      checkScreen(stream, rle4, -3, -4, w, h, std::nullopt, rng);
    }
  // A delta of 255 rows in a taller area.
  for (bool rle4 : {false, true}) {
    const std::vector<uint8_t> stream =
        Stream().run(2, 0x21).delta(1, 255).run(3, 0x43).delta(0, 1).run(2, 0x65).eob().bytes;
    checkBitmap(stream, rle4, 6, 300, false, rng);
    checkScreen(stream, rle4, 10, 5, 6, 300, std::nullopt, rng);
  }
  expectNoViolations();
}

// The compressed and the uncompressed get of one monochrome bitmap give the same picture.
TEST_P(MemoryDibBitsRunLength, MonochromeBitmapsReadAsTheUncompressedGetReadsThem) {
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
TEST_P(MemoryDibBitsRunLength, RefusedWhileADosProgramHasTheScreen) {
  std::mt19937 rng(40);
  for (bool mono : {false, true})
    for (bool rle4 : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << (rle4 ? "RLE4 " : "RLE8 ") << (mono ? "mono" : "colour"));
      const FarPtr bitmap = randomDeviceBitmap(64, 16, mono, rng).gdi.header;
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

// The S3 builds decode with a span on the caller's stack.
class MemoryDibBitsRunLengthS3 : public MemoryDibBitsRunLength {};

TEST_P(MemoryDibBitsRunLengthS3, SetUpRefusalsReturnZero) {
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

// ---- drv32k ----

class MemoryDibBitsRunLengthHiColor : public MemoryDibBitsRunLength {
 protected:
  uint16_t screenPixel(int x, int y) {
    return model().screenPixel(board().videoMemory().data(), board().gridWidth(), x, y);
  }

  // Gets the bitmap as RLE8 or RLE4: the size query, then the stream, checked against the
  // reference encoder of the reduced pixels and read by ImageMagick; then set back.
  void roundTrip(const Bitmap& bm, bool rle4) {
    const int w = bm.pixels.width, h = bm.pixels.height;
    const bool mono = bm.pixels.bitsPerPixel == 1;
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A monochrome bitmap is staged black and white.
        const uint16_t v = mono ? (bm.pixels.get(x, y) ? 0x7FFF : 0) : bm.pixels.get(x, y);
        rows[static_cast<size_t>(y)].push_back(
            static_cast<uint8_t>(rle4 ? reference::reduce16(v) : reference::reduce256(v)));
      }
    const std::vector<uint8_t> want = reference::encodeRle(rows, rle4);
    const int entries = rle4 ? 16 : 256;
    const FarPtr hdr = info(w, h, rle4 ? 4 : 8, std::vector<uint8_t>(4u * entries + 8, 0xAB),
                            rle4 ? driver::kBiRle4 : driver::kBiRle8, 3);
    EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kGet, 0, static_cast<uint16_t>(h), FarPtr{}, hdr), h);
    ASSERT_EQ(header(hdr).biSizeImage, want.size());
    const FarPtr stream = place(std::vector<uint8_t>(want.size(), 0xCD));
    EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kGet, 0, static_cast<uint16_t>(h), stream, hdr), h);
    const std::vector<uint8_t> got = read(stream, static_cast<uint32_t>(want.size()));
    EXPECT_EQ(got, want);
    // Exactly the table's entries after the header, the other fields as they were.
    std::vector<uint8_t> table = PixelModel::readBackTable(rle4 ? 4 : 8, false);
    table.insert(table.end(), 8, 0xAB);
    EXPECT_EQ(read(hdr + 40, 4u * entries + 8), table);
    EXPECT_EQ(header(hdr).biClrUsed, 3u);
    EXPECT_EQ(header(hdr).biWidth, w);

    // ImageMagick reads the file: each pixel the read-back colour of its reduction. The whole
    // table counts from here on (biClrUsed 0).
    mem().store<uint32_t>(hdr + 32, 0);
    gdi::Dib file;
    file.info = read(hdr, 40 + 4u * entries);
    file.bits = got;
    const oracle::Pixels px = oracle::imageMagick(gdi::bmpBytes(file));
    ASSERT_EQ(px.width, w);
    ASSERT_EQ(px.height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int i = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        const reference::Rgb8 c =
            rle4 ? reference::kReadBack16[static_cast<size_t>(i)] : reference::readBack256(i);
        ASSERT_EQ(px.at(x, y), (std::array<uint8_t, 3>{c.r, c.g, c.b})) << x << "," << y;
      }

    // And back: the stream into a fresh 16-bit bitmap gives each pixel RGBToColor15 of that
    // colour.
    gdi::MemoryBitmap back = gdi::createMemoryBitmap(s, w, h, 16);
    EXPECT_EQ(deviceBitmapBits(back.header, kSet, 0, static_cast<uint16_t>(h), stream, hdr), h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int i = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        const reference::Rgb8 c =
            rle4 ? reference::kReadBack16[static_cast<size_t>(i)] : reference::readBack256(i);
        ASSERT_EQ(gdi::bitmapPixel(s, back, x, y), reference::pixel15(c.r, c.g, c.b))
            << x << "," << y;
      }
  }
};

TEST_P(MemoryDibBitsRunLengthHiColor, RoundTripsThroughTheStagingRows) {
  std::mt19937 rng(35);
  const std::vector<uint8_t> vramBefore(board().videoMemory().begin(), board().videoMemory().end());
  for (bool rle4 : {false, true})
    for (bool mono : {false, true})
      for (int width : {1, 3, 33, 200}) {
        SCOPED_TRACE(::testing::Message()
                     << (rle4 ? "RLE4 " : "RLE8 ") << (mono ? "mono " : "") << width);
        Bitmap bm = randomDeviceBitmap(width, 9, mono, rng);
        // Runs as well as noise.
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < width; ++x)
            if ((x / 4 + y) % 3 == 0) bm.pixels.set(x, y, mono ? 1 : 0x4210);
        gdi::writeBitmapBits(s, bm.gdi, bm.pixels.bytes);
        roundTrip(bm, rle4);
      }
  // Taller than a band of 30 and as wide as the screen: bands from the bottom up.
  Bitmap tall = randomDeviceBitmap(640, 75, false, rng);
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 640; ++x)
      tall.pixels.set(x, y, static_cast<uint16_t>((x / 37) * 0x0421 + y / 20));
  gdi::writeBitmapBits(s, tall.gdi, tall.pixels.bytes);
  board().startAccessLog();
  roundTrip(tall, false);
  // Two one-row reads (4130h) a row, for both gets.
  int reads = 0;
  for (const board::PortAccess& a : board().takeAccessLog())
    if (a.isWrite() && a.port == 0x9AE8 && a.value == 0x4130) ++reads;
  EXPECT_EQ(reads, 2 * 2 * 75);
  // The visible screen is as it was: the staging rows lie below it.
  const auto vram = board().videoMemory();
  EXPECT_TRUE(std::equal(vram.begin(), vram.begin() + 480 * 2048, vramBefore.begin()));
  expectNoViolations();
}

TEST_P(MemoryDibBitsRunLengthHiColor, SetsIntoBothBitmapKindsAndTheirLimits) {
  // RLE8: a run of 3, an absolute run of 3, a delta, then the end of bitmap.
  const std::vector<uint8_t> stream = {3, 1, 0, 0, 0, 3, 0, 1, 2, 0, 0, 2, 1, 0, 0, 1};
  std::vector<uint8_t> table(1024, 0);
  table[4 + 2] = 255;  // entry 1: red
  table[8 + 0] = 255;  // entry 2: blue
  table[8 + 1] = 128;
  auto hdr = [&](int w, int h) { return info(w, h, 8, table, driver::kBiRle8); };
  const gdi::MemoryBitmap bm = gdi::createMemoryBitmap(s, 6, 3, 16, 0x11);
  EXPECT_EQ(deviceBitmapBits(bm.header, kSet, 0, 3, place(stream), hdr(6, 3)), 3);
  const uint16_t red = reference::pixel15(255, 0, 0), sky = reference::pixel15(0, 128, 255);
  // Bottom row: 1 1 1; the row above: 0 1 2, then a delta one column on; the top row as it
  // was.
  const uint16_t want[3][6] = {{0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111},
                               {0, red, sky, 0x1111, 0x1111, 0x1111},
                               {red, red, red, 0x1111, 0x1111, 0x1111}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(gdi::bitmapPixel(s, bm, x, y), want[y][x]) << x << "," << y;
  // Into a monochrome bitmap the light flags: black is dark, white light.
  const gdi::MemoryBitmap mono = gdi::createMemoryBitmap(s, 6, 1, 1, 0xFF);
  table[4 + 0] = table[4 + 1] = 255;  // entry 1: white
  EXPECT_EQ(deviceBitmapBits(mono.header, kSet, 0, 1, place({4, 1, 2, 0, 0, 1}), hdr(6, 1)), 1);
  EXPECT_EQ(gdi::readBitmapBits(s, mono), (std::vector<uint8_t>{0xF3, 0xFF}));
  // One row must fit the span buffer: 1024 16-bit pixels, 2048 monochrome ones.
  table[4 + 0] = table[4 + 1] = 0;  // entry 1: red again
  const gdi::MemoryBitmap wide = gdi::createMemoryBitmap(s, 1025, 1, 16, 0x22);
  EXPECT_EQ(deviceBitmapBits(wide.header, kSet, 0, 1, place(stream), hdr(1025, 1)), 0);
  EXPECT_EQ(gdi::bitmapPixel(s, wide, 0, 0), 0x2222u);
  const gdi::MemoryBitmap fits = gdi::createMemoryBitmap(s, 1024, 1, 16, 0x22);
  EXPECT_EQ(deviceBitmapBits(fits.header, kSet, 0, 1, place(stream), hdr(1024, 1)), 1);
  EXPECT_EQ(gdi::bitmapPixel(s, fits, 0, 0), red);
  const gdi::MemoryBitmap monoWide = gdi::createMemoryBitmap(s, 2049, 1, 1, 0);
  EXPECT_EQ(deviceBitmapBits(monoWide.header, kSet, 0, 1, place(stream), hdr(2049, 1)), 0);
  // An encoding wider than the screen is refused.
  const gdi::MemoryBitmap tooWide = gdi::createMemoryBitmap(s, 641, 2, 16);
  EXPECT_EQ(deviceBitmapBits(tooWide.header, kGet, 0, 2, FarPtr{}, hdr(641, 2)), 0);
  expectNoViolations();
}

// The screen through the run-length code: each span twice, low bytes then high bytes, inside
// the clip.
TEST_P(MemoryDibBitsRunLengthHiColor, OntoTheScreen) {
  std::vector<uint8_t> table(1024, 0);
  for (int i = 0; i < 256; ++i) {
    table[4 * i] = static_cast<uint8_t>(i);
    table[4 * i + 1] = static_cast<uint8_t>(255 - i);
    table[4 * i + 2] = static_cast<uint8_t>(i * 7);
  }
  // Two rows of ten: an absolute run of 5 and a run of 5, and a run of 10.
  const std::vector<uint8_t> stream = {10, 9, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 5, 6, 0, 0, 0, 1};
  const FarPtr hdr = info(10, 2, 8, table, driver::kBiRle8);
  const FarPtr bits = place(stream);
  const driver::RECT clip{102, 50, 108, 52};
  EXPECT_EQ(physicalDibBits(100, 50, 0, 2, clip, bits, hdr), 2);
  auto color = [&](int i) { return reference::pixel15(i * 7 & 0xFF, 255 - i, i); };
  const int top[10] = {1, 2, 3, 4, 5, 6, 6, 6, 6, 6};
  for (int x = 95; x < 115; ++x) {
    const bool inside = x >= 102 && x < 108;
    EXPECT_EQ(screenPixel(x, 50), inside ? color(top[x - 100]) : 0) << x;
    EXPECT_EQ(screenPixel(x, 51), inside ? color(9) : 0) << x;
  }
  // Nothing reached the glyph cache's columns beside the screen.
  EXPECT_EQ(screenPixel(640 + 102, 50), 0);
  expectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBitsRunLength,
                         ::testing::ValuesIn(withPixelModels(devices::s3Devices())), deviceName);
INSTANTIATE_TEST_SUITE_P(DeviceBitmapBits, MemoryDibBitsRunLength,
                         ::testing::ValuesIn(withPixelModels(devices::hiColorDevices())), deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBitsRunLengthS3,
                         ::testing::ValuesIn(withPixelModels(devices::s3Devices())), deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBitsRunLengthGet,
                         ::testing::ValuesIn(withPixelModels(devices::s3Devices())), deviceName);
INSTANTIATE_TEST_SUITE_P(DeviceBitmapBits, MemoryDibBitsRunLengthHiColor,
                         ::testing::ValuesIn(withPixelModels(devices::hiColorDevices())), deviceName);

}  // namespace
}  // namespace orvane::dibtest
