// The 32768-colour build's DIBs through its exported entries: DEVICEBITMAPBITS both ways for
// every DIB format against 16-bit and monochrome bitmaps (huge ones too), run-length streams in
// and out, and PHYSICALDIBBITS on the two-plane screen; against the reference 5-5-5 arithmetic,
// the reductions and read-back tables and the DIB layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "gdi/memory_bitmap.h"
#include "tests/driver/dib_test_support.h"
#include "tests/oracles/image_oracles.h"
#include "tests/reference/color_reference.h"
#include "tests/reference/hicolor_reference.h"

namespace orvane::dibtest {
namespace {

using reference::PlainBitmap;
using reference::PlainDib;

// A colour-table entry as placed: blue, green, red, reserved.
struct Quad {
  uint8_t b, g, r;
};

class DeviceBitmapBits : public DibTest {
 protected:
  struct Bitmap {
    gdi::MemoryBitmap gdi;
    PlainBitmap pixels;
  };
  // A bitmap with random bits, padding included, and its model.
  Bitmap randomBitmap15(int width, int height, bool mono, std::mt19937& rng) {
    Bitmap b{gdi::createMemoryBitmap(s, width, height, mono ? 1 : 16), {}};
    b.pixels = PlainBitmap(width, height, b.gdi.bm.bmWidthBytes, mono ? 1 : 16);
    for (uint8_t& v : b.pixels.bytes) v = static_cast<uint8_t>(rng());
    gdi::writeBitmapBits(s, b.gdi, b.pixels.bytes);
    return b;
  }
  std::vector<uint8_t> bitsOf(const Bitmap& b) { return gdi::readBitmapBits(s, b.gdi); }

  static std::vector<uint8_t> tableBytes(const std::vector<Quad>& q) {
    std::vector<uint8_t> t;
    for (const Quad& c : q) t.insert(t.end(), {c.b, c.g, c.r, 0});
    return t;
  }
  static std::vector<Quad> randomTable(int entries, std::mt19937& rng) {
    std::vector<Quad> q(static_cast<size_t>(entries));
    for (Quad& c : q)
      c = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
    // Black and white among them, which RGBToColor15 treats apart.
    if (entries > 2) {
      q[0] = {0, 0, 0};
      q[1] = {255, 255, 255};
    }
    return q;
  }

  // The bytes of the read-back colour table a get writes.
  static std::vector<uint8_t> readBackBytes(int dibBits, bool mono) {
    std::vector<uint8_t> t;
    const int n = dibBits == 24 ? 0 : 1 << dibBits;
    for (int i = 0; i < n; ++i) {
      reference::Rgb8 c;
      if (dibBits == 1 || mono)
        c = i == n - 1 ? reference::Rgb8{255, 255, 255} : reference::Rgb8{0, 0, 0};
      else if (dibBits == 4)
        c = reference::kReadBack16[static_cast<size_t>(i)];
      else
        c = reference::readBack256(i);
      t.insert(t.end(), {c.b, c.g, c.r, 0});
    }
    return t;
  }

  uint16_t deviceBitmapBits(FarPtr bitmap, uint16_t get, uint16_t start, uint16_t count,
                            FarPtr bits, FarPtr info) {
    return memoryDibBits(bitmap, get, start, count, bits, info);
  }

  // The screen's pixel (x, y): the low byte at engine column x, the high byte at x + 1024.
  uint16_t screenPixel(int x, int y) {
    const auto vram = board().videoMemory();
    const size_t row = static_cast<size_t>(y) * 2048;
    return static_cast<uint16_t>(vram[row + x] | vram[row + 1024 + x] << 8);
  }
};

// The pixel value a set makes of DIB pixel v: through the colour table (entries it does not
// hold give 0), or RGBToColor15 of a 24-bit pixel.
uint16_t pixelOfDib(int dibBits, const std::vector<Quad>& table, uint32_t v) {
  if (dibBits == 24)
    return reference::pixel15(static_cast<int>(v >> 16 & 0xFF), static_cast<int>(v >> 8 & 0xFF),
                              static_cast<int>(v & 0xFF));
  if (v >= table.size()) return 0;
  const Quad& q = table[v];
  return reference::pixel15(q.r, q.g, q.b);
}

// The DIB pixel a get makes of bitmap pixel v.
uint32_t dibOfPixel(int dibBits, bool mono, uint16_t v) {
  if (mono) {
    if (!v) return 0;
    return dibBits == 24 ? 0xFFFFFF : (1u << dibBits) - 1;
  }
  switch (dibBits) {
    case 1: return reference::light15(v) ? 1 : 0;
    case 4: return static_cast<uint32_t>(reference::reduce16(v));
    case 8: return static_cast<uint32_t>(reference::reduce256(v));
    default: {
      const reference::Rgb8 c = reference::colorOf15(v);
      return c.b | c.g << 8 | static_cast<uint32_t>(c.r) << 16;
    }
  }
}

class DeviceBitmapBitsConverts : public DeviceBitmapBits {
 protected:
  // Sets the DIB into a random bitmap; every byte of the bitmap against the model.
  void checkSet(const Conversion& c, std::mt19937& rng) {
    SCOPED_TRACE(::testing::Message()
                 << "set " << c.dibBits << "-bit " << c.dibWidth << "x" << c.dibHeight << " into "
                 << (c.mono ? "mono " : "16-bit ") << c.bmWidth << "x" << c.bmHeight
                 << " at offset " << c.offset << ", scans " << c.start << "+" << c.count);
    const int count = c.count < 0 ? c.dibHeight : c.count;
    Bitmap bm = randomBitmap15(c.bmWidth, c.bmHeight, c.mono, rng);
    std::vector<Quad> table;
    if (c.dibBits != 24) table = randomTable(1 << c.dibBits, rng);
    PlainDib dib(c.dibWidth, c.dibHeight, c.dibBits);
    for (uint8_t& b : dib.bytes) b = static_cast<uint8_t>(rng());
    const int converted = std::max(0, std::min(count, c.dibHeight - c.start));
    const std::vector<uint8_t> passed(dib.scan(c.start), dib.scan(c.start + converted));
    const FarPtr bits = place(passed, c.offset);
    const FarPtr hdr = info(c.dibWidth, c.dibHeight, c.dibBits, tableBytes(table));

    EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kSet, static_cast<uint16_t>(c.start),
                               static_cast<uint16_t>(count), bits, hdr),
              converted);
    const int w = std::min(c.dibWidth, c.bmWidth);
    PlainBitmap& want = bm.pixels;
    for (int sc = c.start; sc < c.start + converted; ++sc) {
      const int row = c.dibHeight - 1 - sc;
      if (row >= c.bmHeight) continue;
      for (int x = 0; x < w; ++x) {
        const uint16_t v = pixelOfDib(c.dibBits, table, dib.get(x, sc));
        want.set(x, row, c.mono ? (reference::light15(v) ? 1 : 0) : v);
      }
      // A monochrome row's last byte written has no bits past the bitmap.
      if (c.mono)
        for (int x = w; x < (w + 7) / 8 * 8; ++x)
          if (x >= c.bmWidth) want.set(x, row, 0);
    }
    EXPECT_EQ(bitsOf(bm), want.bytes);
  }

  // Gets a random bitmap into a DIB of random bytes: the pixels converted, the bytes after
  // them kept, the read-back colour table, biClrUsed 0 and biSizeImage.
  void checkGet(const Conversion& c, std::mt19937& rng) {
    SCOPED_TRACE(::testing::Message()
                 << "get " << c.dibBits << "-bit " << c.dibWidth << "x" << c.dibHeight << " from "
                 << (c.mono ? "mono " : "16-bit ") << c.bmWidth << "x" << c.bmHeight
                 << " at offset " << c.offset << ", scans " << c.start << "+" << c.count);
    const int count = c.count < 0 ? c.dibHeight : c.count;
    const Bitmap bm = randomBitmap15(c.bmWidth, c.bmHeight, c.mono, rng);
    const int entries = c.dibBits == 24 ? 0 : 1 << c.dibBits;
    const FarPtr hdr = info(c.dibWidth, c.dibHeight, c.dibBits,
                            std::vector<uint8_t>(4u * entries, 0xAB), driver::kBiRgb, 7);
    PlainDib dib(c.dibWidth, c.dibHeight, c.dibBits);
    const uint32_t scan = dib.scanBytes();
    const int converted = std::max(0, std::min(count, c.dibHeight - c.start));
    std::vector<uint8_t> want = randomBytes(scan * static_cast<size_t>(count), rng);
    const FarPtr bits = place(want, c.offset);

    EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kGet, static_cast<uint16_t>(c.start),
                               static_cast<uint16_t>(count), bits, hdr),
              converted);
    const int w = std::min(c.dibWidth, c.bmWidth);
    for (int k = 0; k < converted; ++k) {
      const int row = c.dibHeight - 1 - (c.start + k);
      if (row >= c.bmHeight) continue;
      PlainDib one(c.dibWidth, 1, c.dibBits);
      std::copy_n(want.begin() + static_cast<ptrdiff_t>(k * scan), scan, one.bytes.begin());
      for (int x = 0; x < w; ++x)
        one.set(x, 0, dibOfPixel(c.dibBits, c.mono, bm.pixels.get(x, row)));
      // The low bits of a partial last byte are 0.
      for (int x = w; (x * c.dibBits) % 8 != 0; ++x) one.set(x, 0, 0);
      std::copy(one.bytes.begin(), one.bytes.end(),
                want.begin() + static_cast<ptrdiff_t>(k * scan));
    }
    EXPECT_EQ(read(bits, scan * static_cast<uint32_t>(count)), want);
    const std::vector<uint8_t> table =
        converted > 0 ? readBackBytes(c.dibBits, c.mono) : std::vector<uint8_t>(4u * entries, 0xAB);
    EXPECT_EQ(read(hdr + 40, 4u * entries), table);
    EXPECT_EQ(header(hdr).biClrUsed, 0u);
    EXPECT_EQ(header(hdr).biSizeImage, scan * static_cast<uint32_t>(c.dibHeight));
  }
};

struct FormatCase {
  int dibBits;
  bool mono;
};
const FormatCase kFormats[] = {{1, false}, {4, false}, {8, false}, {24, false},
                               {1, true},  {4, true},  {8, true},  {24, true}};

TEST_P(DeviceBitmapBitsConverts, EveryFormatBothWaysWithBothBitmapKinds) {
  std::mt19937 rng(31);
  for (const FormatCase& f : kFormats)
    for (int width : {1, 3, 10, 33, 100})
      // The bitmap as wide as the DIB, wider (its pixels beyond the DIB kept) and narrower
      // (the DIB's pixels beyond the bitmap never written anywhere).
      for (int bmWidth : {width, width + 5, std::max(1, width - 2)}) {
        checkSet({f.dibBits, f.mono, width, 5, bmWidth, 5, static_cast<uint32_t>(rng() % 4)}, rng);
        checkGet({f.dibBits, f.mono, width, 5, bmWidth, 5, static_cast<uint32_t>(rng() % 4)}, rng);
      }
  expectNoViolations();
}

// Bands of scans, the first scan at and beyond biHeight, DIBs taller than their bitmap (rows
// outside it skipped) and shorter.
TEST_P(DeviceBitmapBitsConverts, BandsAndRowsOutsideTheBitmap) {
  std::mt19937 rng(32);
  for (const FormatCase& f : kFormats) {
    checkSet({f.dibBits, f.mono, 10, 8, 12, 8, 1, 2, 3}, rng);
    checkGet({f.dibBits, f.mono, 10, 8, 12, 8, 1, 5, 3}, rng);
    checkSet({f.dibBits, f.mono, 10, 9, 12, 6, 0, 0, 9}, rng);
    checkGet({f.dibBits, f.mono, 10, 9, 12, 6, 0, 0, 9}, rng);
    checkSet({f.dibBits, f.mono, 10, 6, 12, 8, 0, 4, 4}, rng);
    checkGet({f.dibBits, f.mono, 10, 6, 12, 8, 0, 4, 4}, rng);
    // iStart at biHeight and beyond: 0.
    checkSet({f.dibBits, f.mono, 10, 6, 12, 8, 0, 6, 2}, rng);
    checkGet({f.dibBits, f.mono, 10, 6, 12, 8, 0, 6, 2}, rng);
    checkGet({f.dibBits, f.mono, 10, 6, 12, 8, 0, 9, 2}, rng);
  }
  // cScans 100 from iStart 50 of a 120-scan DIB: 70.
  checkSet({8, false, 16, 120, 16, 120, 0, 50, 100}, rng);
  checkGet({8, false, 16, 120, 16, 120, 0, 50, 100}, rng);
  expectNoViolations();
}

TEST_P(DeviceBitmapBitsConverts, HugeBitmapsAndScansCrossingSegments) {
  std::mt19937 rng(33);
  // 16-bit 500 x 150: 150,000 bytes, several segments, scans never straddling one.
  for (int bits : {24, 8, 4, 1}) {
    checkSet({bits, false, 500, 150, 500, 150, 5}, rng);
    checkGet({bits, false, 500, 150, 500, 150, 5}, rng);
  }
  checkSet({1, true, 4000, 300, 4000, 300, 0, 10, 250}, rng);
  checkGet({24, true, 4000, 300, 4000, 300, 0, 10, 250}, rng);
  const uint32_t k64 = 0x10000;
  for (bool mono : {false, true}) {
    // 24 bits, 3000-byte scans: the boundary splits pixel 499 of scan 2.
    checkSet({24, mono, 1000, 4, 1000, 4, k64 - 2 * 3000 - 1498}, rng);
    checkGet({24, mono, 1000, 4, 1000, 4, k64 - 2 * 3000 - 1498}, rng);
    // 8 bits, 12-byte scans of 10 pixels: the boundary between the two fill bytes.
    checkSet({8, mono, 10, 6, 10, 6, k64 - 3 * 12 - 11}, rng);
    checkGet({8, mono, 10, 6, 10, 6, k64 - 3 * 12 - 11}, rng);
    checkSet({4, mono, 99, 5, 99, 5, k64 - 52 - 21}, rng);
    checkGet({1, mono, 100, 5, 100, 5, k64 - 16 - 7}, rng);
  }
  EXPECT_NE(gdi::createMemoryBitmap(s, 500, 150, 16).bm.bmSegmentIndex, 0);
  expectNoViolations();
}

// The pixel values of the description, one by one.
TEST_P(DeviceBitmapBits, TheDescriptionsOwnPixelValues) {
  const gdi::MemoryBitmap bm = gdi::createMemoryBitmap(s, 8, 1, 16);
  const uint16_t pixels[8] = {0x7FFF, 0x4210, 0x0400, 0x7C00, 0x6318, 0x1CE7, 0x3DEF, 0x0000};
  for (int x = 0; x < 8; ++x) gdi::setBitmapPixel(s, bm, x, 0, pixels[x]);
  auto get = [&](int bits) {
    const FarPtr hdr = info(8, 1, bits, std::vector<uint8_t>(4u << bits));
    const FarPtr dib = place(std::vector<uint8_t>(reference::dibScanBytes(8, bits), 0));
    EXPECT_EQ(deviceBitmapBits(bm.header, kGet, 0, 1, dib, hdr), 1);
    return read(dib, (8 * static_cast<uint32_t>(bits) + 7) / 8);
  };
  // 8 bits: 7FFFh 255, 4210h 146, 0400h 0, and the others by the formula.
  const std::vector<uint8_t> got8 = get(8);
  EXPECT_EQ(got8[0], 255);
  EXPECT_EQ(got8[1], 146);
  EXPECT_EQ(got8[2], 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(got8[x], reference::reduce256(pixels[x])) << x;
  // 4 bits: 7FFFh 15, 4210h 7, 0400h 0, 7C00h 9, 6318h 8, 1CE7h 0, 3DEFh 7.
  EXPECT_EQ(get(4), (std::vector<uint8_t>{0xF7, 0x09, 0x80, 0x70}));
  // 1 bit: 4210h (sum 48) is light, 3DEFh (sum 45) is not.
  EXPECT_EQ(get(1), (std::vector<uint8_t>{0b11001000}));

  // A 4-bit DIB whose entry 3 is (200, 200, 200) sets pixels of value 3 to 6739h.
  std::vector<uint8_t> table(64, 0);
  table[12] = table[13] = table[14] = 200;
  const FarPtr hdr4 = info(2, 1, 4, table);
  EXPECT_EQ(deviceBitmapBits(bm.header, kSet, 0, 1, place({0x30, 0, 0, 0}), hdr4), 1);
  EXPECT_EQ(gdi::bitmapPixel(s, bm, 0, 0), 0x6739u);
  EXPECT_EQ(gdi::bitmapPixel(s, bm, 1, 0), 0u);
  EXPECT_EQ(gdi::bitmapPixel(s, bm, 2, 0), 0x0400u);  // kept

  // 1-bit DIBs into a monochrome bitmap follow the light flags: white, black inverts; black,
  // navy (dark) gives 0 everywhere; two light colours give 1 everywhere.
  const gdi::MemoryBitmap mono = gdi::createMemoryBitmap(s, 16, 1, 1);
  const FarPtr bits = place({0xA5, 0x3C, 0, 0});
  struct TableCase {
    std::vector<uint8_t> quads;
    std::vector<uint8_t> want;
  };
  const TableCase cases[] = {
      {{255, 255, 255, 0, 0, 0, 0, 0}, {0x5A, 0xC3}},
      {{0, 0, 0, 0, 255, 255, 255, 0}, {0xA5, 0x3C}},
      {{0, 0, 0, 0, 0x80, 0, 0, 0}, {0x00, 0x00}},
      {{200, 200, 200, 0, 255, 255, 255, 0}, {0xFF, 0xFF}},
  };
  for (const TableCase& c : cases) {
    EXPECT_EQ(deviceBitmapBits(mono.header, kSet, 0, 1, bits, info(16, 1, 1, c.quads)), 1);
    EXPECT_EQ(gdi::readBitmapBits(s, mono), c.want);
  }
  expectNoViolations();
}

// What a get writes when it converts nothing, and the refusals: nothing written but, for an
// uncompressed get, biClrUsed and biSizeImage cleared first.
TEST_P(DeviceBitmapBits, RefusalsAndEmptyGets) {
  std::mt19937 rng(34);
  Bitmap bm = randomBitmap15(10, 4, false, rng);
  const std::vector<uint8_t> before = bitsOf(bm);
  const FarPtr dib = place(std::vector<uint8_t>(4 * 20, 0xCD));
  auto fresh = [&](int bits, int height = 4, uint16_t planes = 1) {
    const FarPtr h = info(10, height, bits, std::vector<uint8_t>(bits > 8 ? 0 : 4u << bits, 0xAB),
                          driver::kBiRgb, 9);
    mem().store<uint16_t>(h + 12, planes);
    mem().store<uint32_t>(h + 20, 777);
    return h;
  };
  // iStart at biHeight: 0, no colour table, biSizeImage for the whole DIB.
  FarPtr h = fresh(8);
  EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kGet, 4, 2, dib, h), 0);
  EXPECT_EQ(read(h + 40, 1024), std::vector<uint8_t>(1024, 0xAB));
  EXPECT_EQ(header(h).biSizeImage, 12u * 4);
  EXPECT_EQ(header(h).biClrUsed, 0u);
  // Unsupported headers: a get clears the two fields, a set leaves all alone.
  h = fresh(8, 4, 2);
  EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kGet, 0, 4, dib, h), 0);
  EXPECT_EQ(header(h).biSizeImage, 0u);
  EXPECT_EQ(header(h).biClrUsed, 0u);
  EXPECT_EQ(read(h + 40, 1024), std::vector<uint8_t>(1024, 0xAB));
  h = fresh(16);
  EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kGet, 0, 4, dib, h), 0);
  EXPECT_EQ(header(h).biSizeImage, 0u);
  h = fresh(8, 4, 2);
  EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kSet, 0, 4, dib, h), 0);
  EXPECT_EQ(header(h).biSizeImage, 777u);
  // No bits, fGet neither 0 nor 1: nothing written at all.
  h = fresh(8);
  EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kGet, 0, 4, FarPtr{}, h), 0);
  EXPECT_EQ(deviceBitmapBits(bm.gdi.header, 2, 0, 4, dib, h), 0);
  EXPECT_EQ(header(h).biSizeImage, 777u);
  EXPECT_EQ(header(h).biClrUsed, 9u);
  // Objects too short: the DIB's bits, its colour table, the bitmap's bits.
  EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kSet, 0, 4, place(std::vector<uint8_t>(47)), fresh(8)),
            0);
  EXPECT_EQ(deviceBitmapBits(bm.gdi.header, kGet, 0, 4, place(std::vector<uint8_t>(47)), fresh(8)),
            0);
  EXPECT_EQ(
      deviceBitmapBits(bm.gdi.header, kSet, 0, 4, dib, info(10, 4, 8, std::vector<uint8_t>(1020))),
      0);
  EXPECT_EQ(
      deviceBitmapBits(bm.gdi.header, kGet, 0, 4, dib, info(10, 4, 8, std::vector<uint8_t>(1020))),
      0);
  driver::BITMAP tall = bm.gdi.bm;
  tall.bmHeight = 6;
  const FarPtr tallHeader = place(std::vector<uint8_t>(sizeof tall));
  mem().store(tallHeader, tall);
  EXPECT_EQ(deviceBitmapBits(tallHeader, kSet, 0, 6, place(std::vector<uint8_t>(12 * 6)),
                             info(10, 6, 8, std::vector<uint8_t>(1024))),
            0);
  // The screen is no bitmap.
  EXPECT_EQ(deviceBitmapBits(s.pdevice(), kSet, 0, 4, dib, fresh(8)), 0);
  EXPECT_EQ(bitsOf(bm), before);
  EXPECT_EQ(read(dib, 80), std::vector<uint8_t>(80, 0xCD));
  expectNoViolations();
}

// ---- run-length DIBs ----

class DeviceBitmapBitsRunLength : public DeviceBitmapBits {
 protected:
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
    std::vector<uint8_t> table = readBackBytes(rle4 ? 4 : 8, false);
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

TEST_P(DeviceBitmapBitsRunLength, RoundTripsThroughTheStagingRows) {
  std::mt19937 rng(35);
  const std::vector<uint8_t> vramBefore(board().videoMemory().begin(), board().videoMemory().end());
  for (bool rle4 : {false, true})
    for (bool mono : {false, true})
      for (int width : {1, 3, 33, 200}) {
        SCOPED_TRACE(::testing::Message()
                     << (rle4 ? "RLE4 " : "RLE8 ") << (mono ? "mono " : "") << width);
        Bitmap bm = randomBitmap15(width, 9, mono, rng);
        // Runs as well as noise.
        for (int y = 0; y < 9; ++y)
          for (int x = 0; x < width; ++x)
            if ((x / 4 + y) % 3 == 0) bm.pixels.set(x, y, mono ? 1 : 0x4210);
        gdi::writeBitmapBits(s, bm.gdi, bm.pixels.bytes);
        roundTrip(bm, rle4);
      }
  // Taller than a band of 30 and as wide as the screen: bands from the bottom up.
  Bitmap tall = randomBitmap15(640, 75, false, rng);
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

TEST_P(DeviceBitmapBitsRunLength, SetsIntoBothBitmapKindsAndTheirLimits) {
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
TEST_P(DeviceBitmapBitsRunLength, OntoTheScreen) {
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

// ---- PHYSICALDIBBITS on the two-plane screen ----

class PhysicalDibBitsHiColor : public DeviceBitmapBits {
 protected:
  PhysicalDibBitsHiColor() {
    std::mt19937 rng(36);
    for (uint8_t& b : board().videoMemory()) b = static_cast<uint8_t>(rng());
  }

  std::vector<uint8_t> vram() {
    const auto v = board().videoMemory();
    return {v.begin(), v.end()};
  }
  static void setPixel(std::vector<uint8_t>& vram, int x, int y, uint16_t v) {
    vram[static_cast<size_t>(y) * 2048 + x] = static_cast<uint8_t>(v);
    vram[static_cast<size_t>(y) * 2048 + 1024 + x] = static_cast<uint8_t>(v >> 8);
  }

  struct Picture {
    PlainDib dib;
    std::vector<Quad> table;
    FarPtr info;
  };
  Picture picture(int width, int height, int bits, std::mt19937& rng) {
    Picture p{PlainDib(width, height, bits), {}, {}};
    for (uint8_t& b : p.dib.bytes) b = static_cast<uint8_t>(rng());
    if (bits != 24) p.table = randomTable(1 << bits, rng);
    p.info = info(width, height, bits, tableBytes(p.table));
    return p;
  }

  // Draws scans [start, start + count) at (x, y) through the clip and checks all of video
  // memory: the pixels the reference says, in both planes, nothing else (not the columns
  // 640-1023 beside the screen either).
  void check(const Picture& p, int x, int y, int start, int count, std::optional<driver::RECT> clip,
             int expectedResult, uint32_t offset = 0) {
    SCOPED_TRACE(::testing::Message()
                 << p.dib.bitCount << "-bit " << p.dib.width << "x" << p.dib.height << " at " << x
                 << "," << y << " scans " << start << "+" << count);
    std::vector<uint8_t> expected = vram();
    const int h = p.dib.height;
    const int last = std::min(start + count, h);
    for (int sc = start; sc < last; ++sc)
      for (int c = 0; c < p.dib.width; ++c) {
        const int sx = x + c, sy = y + h - 1 - sc;
        const bool inClip =
            !clip || (sx >= clip->left && sx < clip->right && sy >= clip->top && sy < clip->bottom);
        if (inClip && sx >= 0 && sx < 640 && sy >= 0 && sy < 480)
          setPixel(expected, sx, sy, pixelOfDib(p.dib.bitCount, p.table, p.dib.get(c, sc)));
      }
    const std::vector<uint8_t> passed(p.dib.scan(start), p.dib.scan(std::max(start, last)));
    const FarPtr bits = place(passed.empty() ? std::vector<uint8_t>{0} : passed, offset);
    EXPECT_EQ(physicalDibBits(static_cast<int16_t>(x), static_cast<int16_t>(y),
                              static_cast<uint16_t>(start), static_cast<uint16_t>(count), clip,
                              bits, p.info),
              expectedResult);
    EXPECT_TRUE(vram() == expected);
  }
};

TEST_P(PhysicalDibBitsHiColor, EveryFormatAndWidth) {
  std::mt19937 rng(37);
  for (int bits : {1, 4, 8, 24})
    for (int width : {1, 3, 10, 33, 200}) {
      const Picture p = picture(width, 7, bits, rng);
      check(p, 11 + width % 5, 20 + bits, 0, 7, std::nullopt, 7);
    }
  expectNoViolations();
}

// Clipped on each side: a 24-bit DIB clipped 5 columns in starts 15 bytes into each scan; near
// the right edge of the screen nothing reaches the columns beside it; bands of scans.
TEST_P(PhysicalDibBitsHiColor, ClipsBandsAndTheScreensEdges) {
  std::mt19937 rng(38);
  const Picture p24 = picture(60, 20, 24, rng);
  check(p24, 100, 100, 0, 20, driver::RECT{105, 100, 160, 120}, 20);
  check(p24, 100, 100, 0, 20, driver::RECT{100, 103, 150, 117}, 14);
  check(p24, 600, 200, 0, 20, driver::RECT{600, 200, 660, 220}, 20);
  check(p24, -30, 470, 0, 20, driver::RECT{-30, 470, 30, 490}, 10);
  for (int bits : {1, 4, 8}) {
    const Picture p = picture(45, 30, bits, rng);
    check(p, 595, 10, 0, 30, std::nullopt, 30);
    check(p, 20, 10, 5, 10, driver::RECT{27, 10, 60, 40}, 10);
    check(p, 20, 10, 5, 10, driver::RECT{20, 10, 65, 20}, 0);  // the band lies below the clip
  }
  // A scan that a 64 KB boundary cuts inside a pixel.
  const Picture wide = picture(1000, 3, 24, rng);
  check(wide, 0, 300, 0, 3, driver::RECT{0, 300, 640, 303}, 3, 0x10000 - 3000 - 1499);
  expectNoViolations();
}

// Each scan goes as two one-row rectangles (5171h): its low bytes at x0, then its high bytes at
// x0 + 1024, bottom row first.
TEST_P(PhysicalDibBitsHiColor, TwoRectanglesAScan) {
  std::mt19937 rng(39);
  const Picture p = picture(20, 4, 8, rng);
  board().startAccessLog();
  check(p, 50, 60, 0, 4, driver::RECT{53, 60, 70, 64}, 4);
  std::vector<std::pair<uint16_t, uint16_t>> starts;  // (x, y) of each rectangle
  uint16_t x = 0, y = 0;
  for (const board::PortAccess& a : board().takeAccessLog()) {
    if (!a.isWrite()) continue;
    if (a.port == 0x86E8) x = a.value;
    if (a.port == 0x82E8) y = a.value;
    if (a.port == 0x9AE8 && a.value == 0x5171) starts.emplace_back(x, y);
  }
  const std::vector<std::pair<uint16_t, uint16_t>> want = {
      {53, 63}, {1077, 63}, {53, 62}, {1077, 62}, {53, 61}, {1077, 61}, {53, 60}, {1077, 60}};
  EXPECT_EQ(starts, want);
  expectNoViolations();
}

TEST_P(PhysicalDibBitsHiColor, RefusalsDrawNothing) {
  std::mt19937 rng(40);
  const Picture p = picture(10, 4, 8, rng);
  const std::vector<uint8_t> before = vram();
  const FarPtr bits = place(p.dib.bytes);
  const gdi::MemoryBitmap bm = gdi::createMemoryBitmap(s, 10, 4, 16);
  EXPECT_EQ(physicalDibBits(0, 0, 0, 4, std::nullopt, bits, p.info, FarPtr{}, bm.header), 0);
  EXPECT_EQ(physicalDibBits(0, 0, 0, 0, std::nullopt, bits, p.info), 0);
  EXPECT_EQ(physicalDibBits(0, 0, 4, 1, std::nullopt, bits, p.info), 0);
  EXPECT_EQ(physicalDibBits(0, 0, 0, 4, std::nullopt, place(std::vector<uint8_t>(30)), p.info), 0);
  EXPECT_EQ(physicalDibBits(0, 0, 0, 4, std::nullopt, bits, info(10, 4, 16)), 0);
  EXPECT_EQ(
      physicalDibBits(0, 0, 0, 4, std::nullopt, bits, info(10, 4, 8, std::vector<uint8_t>(1020))),
      0);
  EXPECT_EQ(physicalDibBits(700, 0, 0, 4, std::nullopt, bits, p.info), 0);
  EXPECT_TRUE(vram() == before);
  // While a full-screen DOS program has the board: 0, and its memory is left as it is.
  s.disable();
  const std::vector<uint8_t> dos = vram();
  EXPECT_EQ(physicalDibBits(0, 0, 0, 4, std::nullopt, bits, p.info), 0);
  EXPECT_TRUE(vram() == dos);
}

INSTANTIATE_TEST_SUITE_P(HiColor, PhysicalDibBitsHiColor, ::testing::ValuesIn(devices::hiColorDevices()),
                         deviceName);

INSTANTIATE_TEST_SUITE_P(HiColor, DeviceBitmapBitsConverts, ::testing::ValuesIn(devices::hiColorDevices()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(HiColor, DeviceBitmapBits, ::testing::ValuesIn(devices::hiColorDevices()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(HiColor, DeviceBitmapBitsRunLength, ::testing::ValuesIn(devices::hiColorDevices()),
                         deviceName);

}  // namespace
}  // namespace orvane::dibtest
