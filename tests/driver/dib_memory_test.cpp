// MEMORYDIBBITS through the exported entry on the four 16/256-colour builds at both depths:
// every DIB format against monochrome and device bitmaps, both ways, checked against the
// reference DIB layout and colour rules.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <set>

#include "tests/driver/dib_test_support.h"

namespace orvane::dibtest {
namespace {

using driver::RGBQUAD;
using reference::PlainBitmap;
using reference::PlainDib;

using MemoryDibBits = DibTest;

// The device pixel a set must make of DIB pixel v.
struct SetRule {
  int dibBits;
  bool mono;
  bool sixteen;
  std::vector<uint8_t> table;       // the colour table as placed
  int entries;                      // entries it holds
  std::vector<uint16_t> translate;  // 24 bits at 256 colours: GDI's translate table
  std::function<int(uint32_t)> paletteIndex;
  std::vector<reference::Reserved> colors = reference::sixteenColors();

  uint8_t operator()(uint32_t v) const {
    if (dibBits == 24) {
      if (sixteen) {
        const auto p = reference::physicalOf(4, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
        return mono ? p.mono : p.index & 0x0F;
      }
      const uint8_t index = static_cast<uint8_t>(translate[static_cast<size_t>(paletteIndex(v))]);
      return mono ? index & 1 : index;
    }
    if (static_cast<int>(v) >= entries) return 0;
    if (!sixteen) return mono ? table[2 * v] & 1 : table[2 * v];
    const int e =
        reference::nearestLowest(colors, table[4 * v + 2], table[4 * v + 1], table[4 * v]);
    return mono ? colors[static_cast<size_t>(e)].color.light
                : colors[static_cast<size_t>(e)].dacIndex;
  }
};

// The bitmap scan a set leaves: pixels 0 ... w - 1 from the DIB, the bitmap's other pixels as
// they were, and the bits of the last byte written that lie past bmWidth zero.
void applySetRow(PlainBitmap& bm, int row, const std::vector<uint8_t>& values) {
  const int w = static_cast<int>(values.size());
  for (int x = 0; x < w; ++x) bm.set(x, row, values[static_cast<size_t>(x)]);
  const int perByte = 8 / bm.bitsPerPixel;
  if (w % perByte == 0) return;
  for (int x = w; x < (w / perByte + 1) * perByte; ++x)
    if (x >= bm.width) bm.set(x, row, 0);
}

// The DIB value a get must make of device pixel v; the scan is completed with zeros.
struct GetRule {
  int dibBits;
  bool mono;
  bool sixteen;
  std::vector<uint8_t> translate;  // 256 colours: 256 bytes, or 1024 for 24 bits

  std::vector<reference::Reserved> colors = reference::sixteenColors();

  uint32_t operator()(uint8_t device) const {
    if (dibBits == 24) {
      if (mono) return device ? 0xFFFFFF : 0;
      if (sixteen) {
        const auto& c = colors[device].color;
        return c.b | c.g << 8 | static_cast<uint32_t>(c.r) << 16;
      }
      return translate[4u * device] | translate[4u * device + 1] << 8 |
             static_cast<uint32_t>(translate[4u * device + 2]) << 16;
    }
    const uint32_t mask = dibBits == 8 ? 0xFF : (1u << dibBits) - 1;
    if (!sixteen) return dibBits == 8 ? device : translate[device] & mask;
    if (dibBits == 1) return mono ? device : colors[device].color.light;
    return mono && device == 1 ? 15 : device;
  }
};

class MemoryDibBitsConverts : public MemoryDibBits {
 protected:
  // Sets the DIB into the bitmap and checks every byte of the bitmap against the reference.
  void checkSet(const Conversion& c, std::mt19937& rng) {
    SCOPED_TRACE(::testing::Message()
                 << "set " << c.dibBits << "-bit " << c.dibWidth << "x" << c.dibHeight << " into "
                 << (c.mono ? "mono " : "colour ") << c.bmWidth << "x" << c.bmHeight
                 << " at offset " << c.offset << ", scans " << c.start << "+" << c.count);
    const int count = c.count < 0 ? c.dibHeight : c.count;
    const FarPtr bitmap = randomBitmap(c.bmWidth, c.bmHeight, c.mono ? 1 : bpp(), rng);
    PlainBitmap expected = bitmapBytes(bitmap);
    SetRule rule{
        c.dibBits, c.mono, sixteen(), {}, 0, {}, [this](uint32_t v) { return paletteIndex(v); }};
    if (c.dibBits != 24) {
      rule.entries = 1 << c.dibBits;
      rule.table = randomBytes(static_cast<size_t>(rule.entries) * (sixteen() ? 4 : 2), rng);
    }
    FarPtr translate;
    if (c.dibBits == 24 && !sixteen()) {
      const std::vector<uint8_t> t = randomBytes(512, rng);
      for (int i = 0; i < 256; ++i)
        rule.translate.push_back(static_cast<uint16_t>(t[2 * i] | t[2 * i + 1] << 8));
      translate = place(t);
    }
    // GDI passes the bits of scan `start` on.
    PlainDib dib(c.dibWidth, c.dibHeight, c.dibBits);
    for (uint8_t& b : dib.bytes) b = static_cast<uint8_t>(rng());
    const std::vector<uint8_t> passed(dib.scan(c.start),
                                      dib.scan(std::min(c.start + count, c.dibHeight)));
    const FarPtr bits = place(passed, c.offset);
    const FarPtr hdr = info(c.dibWidth, c.dibHeight, c.dibBits, rule.table);

    EXPECT_EQ(memoryDibBits(bitmap, kSet, static_cast<uint16_t>(c.start),
                            static_cast<uint16_t>(count), bits, hdr, translate),
              c.bmHeight);
    // Every scan passed that lands in the bitmap: a DIB taller than the bitmap lines up with
    // the bitmap's top, its lowest scans falling below the bitmap.
    const int w = std::min(c.dibWidth, c.bmWidth);
    for (int sc = c.start; sc < std::min(c.start + count, c.dibHeight); ++sc) {
      const int row = reference::dibScanOfRow(c.dibHeight, sc);
      if (row < 0 || row >= c.bmHeight) continue;
      std::vector<uint8_t> values;
      for (int x = 0; x < w; ++x) values.push_back(rule(dib.get(x, sc)));
      applySetRow(expected, row, values);
    }
    EXPECT_EQ(bitmapBytes(bitmap).bytes, expected.bytes);
  }

  // Gets the bitmap into the DIB and checks every byte written, the colour table and
  // biSizeImage.
  void checkGet(const Conversion& c, std::mt19937& rng) {
    SCOPED_TRACE(::testing::Message()
                 << "get " << c.dibBits << "-bit " << c.dibWidth << "x" << c.dibHeight << " from "
                 << (c.mono ? "mono " : "colour ") << c.bmWidth << "x" << c.bmHeight
                 << " at offset " << c.offset << ", scans " << c.start << "+" << c.count);
    const int count = c.count < 0 ? c.dibHeight : c.count;
    const FarPtr bitmap = randomBitmap(c.bmWidth, c.bmHeight, c.mono ? 1 : bpp(), rng);
    const PlainBitmap source = bitmapBytes(bitmap);
    GetRule rule{c.dibBits, c.mono, sixteen(), {}, reference::sixteenColors()};
    FarPtr translate;
    if (!sixteen() && (c.dibBits < 8 || (c.dibBits == 24 && !c.mono))) {
      rule.translate = randomBytes(c.dibBits == 24 ? 1024 : 256, rng);
      translate = place(rule.translate);
    }
    const int entries = c.dibBits == 24 ? 0 : 1 << c.dibBits;
    const FarPtr hdr =
        info(c.dibWidth, c.dibHeight, c.dibBits, std::vector<uint8_t>(4u * entries, 0xAB));
    PlainDib dib(c.dibWidth, c.dibHeight, c.dibBits);
    const uint32_t scan = dib.scanBytes();
    const FarPtr bits = place(std::vector<uint8_t>(scan * count, 0xCD), c.offset);

    EXPECT_EQ(memoryDibBits(bitmap, kGet, static_cast<uint16_t>(c.start),
                            static_cast<uint16_t>(count), bits, hdr, translate),
              c.bmHeight);
    const int w = std::min(c.dibWidth, c.bmWidth);
    const int scans = std::min(count, c.bmHeight);
    std::vector<uint8_t> expected(scan * count, 0xCD);
    for (int k = 0; k < count && c.start + k < c.dibHeight; ++k) {
      const int row = reference::dibScanOfRow(c.dibHeight, c.start + k);
      if (row < 0 || row >= c.bmHeight) continue;
      PlainDib one(c.dibWidth, 1, c.dibBits);
      for (int x = 0; x < w; ++x) one.set(x, 0, rule(static_cast<uint8_t>(source.get(x, row))));
      std::copy(one.bytes.begin(), one.bytes.end(),
                expected.begin() + static_cast<ptrdiff_t>(k * scan));
    }
    EXPECT_EQ(read(bits, scan * count), expected);
    EXPECT_EQ(header(hdr).biSizeImage, scan * static_cast<uint32_t>(scans));

    // At 16 colours the get writes the colour table; at 256 GDI does.
    std::vector<uint8_t> table(4u * entries, 0xAB);
    if (sixteen() && entries > 0) {
      std::fill(table.begin(), table.end(), 0);
      if (c.dibBits == 1) {
        table = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
      } else {
        const auto colors = reference::sixteenColors();
        for (int i = 0; i < 16; ++i) {
          table[4 * i] = colors[i].color.b;
          table[4 * i + 1] = colors[i].color.g;
          table[4 * i + 2] = colors[i].color.r;
        }
      }
    }
    EXPECT_EQ(read(hdr + 40, 4u * entries), table);
  }
};

struct FormatCase {
  int dibBits;
  bool mono;
};
const FormatCase kFormats[] = {{1, false}, {4, false}, {8, false}, {24, false},
                               {1, true},  {4, true},  {8, true},  {24, true}};
const int kWidths[] = {1, 3, 10, 33};

TEST_P(MemoryDibBitsConverts, EveryFormatBothWaysWithBothBitmapKinds) {
  std::mt19937 rng(11);
  randomPalette(rng);
  for (const FormatCase& f : kFormats)
    for (int width : kWidths)
      // The bitmap as wide as the DIB, wider (its pixels beyond the DIB kept) and narrower.
      for (int bmWidth : {width, width + 5, std::max(1, width - 2)}) {
        const Conversion c{
            f.dibBits, f.mono, width, 5, bmWidth, 6, static_cast<uint32_t>(rng() % 4)};
        checkSet(c, rng);
        checkGet({f.dibBits, f.mono, width, 5, bmWidth, 5, static_cast<uint32_t>(rng() % 4)}, rng);
      }
  expectNoViolations();
}

TEST_P(MemoryDibBitsConverts, PartialBandsAndRowsOutsideTheBitmap) {
  std::mt19937 rng(13);
  randomPalette(rng);
  for (const FormatCase& f : kFormats) {
    checkSet({f.dibBits, f.mono, 10, 8, 12, 8, 1, 2, 3}, rng);  // a band inside
    checkGet({f.dibBits, f.mono, 10, 8, 12, 8, 1, 5, 3}, rng);
    checkSet({f.dibBits, f.mono, 10, 9, 12, 6, 0, 0, 9}, rng);  // taller than the bitmap
    checkGet({f.dibBits, f.mono, 10, 9, 12, 6, 0, 0, 9}, rng);
    checkSet({f.dibBits, f.mono, 10, 16, 12, 8, 0, 1, 12}, rng);  // a band of a taller one
    checkGet({f.dibBits, f.mono, 10, 16, 12, 8, 0, 1, 12}, rng);
    checkSet({f.dibBits, f.mono, 10, 6, 12, 8, 0, 4, 4}, rng);  // past the DIB's top
    checkGet({f.dibBits, f.mono, 10, 6, 12, 8, 0, 4, 4}, rng);
  }
  expectNoViolations();
}

TEST_P(MemoryDibBitsConverts, DibScansCrossingSegmentBoundaries) {
  std::mt19937 rng(14);
  randomPalette(rng);
  const uint32_t k64 = 0x10000;
  for (bool mono : {false, true}) {
    // 24 bits, 3000-byte scans: the boundary splits pixel 499 of scan 2.
    checkSet({24, mono, 1000, 4, 1000, 4, k64 - 2 * 3000 - 1498}, rng);
    checkGet({24, mono, 1000, 4, 1000, 4, k64 - 2 * 3000 - 1498}, rng);
    // 8 bits, 12-byte scans of 10 pixels: the boundary between the two fill bytes.
    checkSet({8, mono, 10, 6, 10, 6, k64 - 3 * 12 - 11}, rng);
    checkGet({8, mono, 10, 6, 10, 6, k64 - 3 * 12 - 11}, rng);
    // ... and at the end of a scan's pixels, and exactly at a scan's end.
    checkSet({8, mono, 10, 6, 10, 6, k64 - 2 * 12 - 10}, rng);
    checkGet({8, mono, 10, 6, 10, 6, k64 - 4 * 12}, rng);
    // 1 and 4 bits, the boundary inside the pixels.
    checkSet({1, mono, 100, 5, 100, 5, k64 - 16 - 7}, rng);
    checkGet({4, mono, 99, 5, 99, 5, k64 - 52 - 21}, rng);
  }
  // A 98304-byte scan crosses two boundaries, into a bitmap of 32767-pixel scans.
  checkSet({24, false, 32767, 2, 32767, 2, k64 - 100}, rng);
  checkGet({24, false, 32767, 2, 32767, 2, k64 - 100}, rng);
  expectNoViolations();
}

TEST_P(MemoryDibBitsConverts, HugeBitmapsFromTheirLastRowUp) {
  std::mt19937 rng(15);
  randomPalette(rng);
  // 200 rows of 1000 pixels: several segments, scans never straddling one.
  for (int bits : {8, 4, 1}) {
    checkSet({bits, false, 1000, 200, 1000, 200, 7}, rng);
    checkGet({bits, false, 1000, 200, 1000, 200, 7}, rng);
  }
  checkSet({1, true, 4000, 300, 4000, 300, 0, 10, 250}, rng);
  checkGet({24, true, 4000, 300, 4000, 300, 0, 10, 250}, rng);
  const driver::BITMAP h =
      gdi::bitmapHeader(s, gdi::createMemoryBitmap(s, 1000, 200, bpp()).header);
  EXPECT_NE(h.bmSegmentIndex, 0);
  expectNoViolations();
}

// A colour table of RGBQUADs.
std::vector<uint8_t> quads(std::initializer_list<std::array<int, 3>> rgb) {
  std::vector<uint8_t> t;
  for (const auto& c : rgb) {
    t.push_back(static_cast<uint8_t>(c[2]));
    t.push_back(static_cast<uint8_t>(c[1]));
    t.push_back(static_cast<uint8_t>(c[0]));
    t.push_back(0);
  }
  return t;
}

TEST_P(MemoryDibBits, TheDescriptionsOwnNumbers) {
  if (sixteen()) {
    // A 1-bit get of width 10 from a 16-colour bitmap: two bytes of pixels, two fill bytes;
    // pixels 8 and 9 in bits 7 and 6 of the second byte. White (15) is light, blue (4) dark.
    const FarPtr bitmap = gdi::createMemoryBitmap(s, 10, 1, 4).header;
    for (int x = 0; x < 10; ++x) gdi::setBitmapPixel(s, bitmap, x, 0, x % 2 ? 15 : 4);
    const FarPtr hdr = info(10, 1, 1, std::vector<uint8_t>(8, 0xAB));
    const FarPtr bits = place({0xCD, 0xCD, 0xCD, 0xCD});
    EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, 1, bits, hdr), 1);
    EXPECT_EQ(read(bits, 4), (std::vector<uint8_t>{0x55, 0x40, 0, 0}));
    EXPECT_EQ(read(hdr + 40, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));

    // Table entry (0, 0, 80h) gives index 4 and (80h, 80h, 80h) index 8; a 4-bit set of
    // width 3 leaves the low nibble of the second byte 0.
    const FarPtr four = gdi::createMemoryBitmap(s, 3, 1, 4).header;
    gdi::setBitmapPixel(s, four, 1, 0, 9);
    const FarPtr t = info(3, 1, 4, quads({{0, 0, 0x80}, {0x80, 0x80, 0x80}}), driver::kBiRgb, 2);
    EXPECT_EQ(memoryDibBits(four, kSet, 0, 1, place({0x01, 0x0F, 0, 0}), t), 1);
    EXPECT_EQ(gdi::bitmapScan(s, four, 0)[0], 0x48);
    EXPECT_EQ(gdi::bitmapScan(s, four, 0)[1], 0x40);
    EXPECT_EQ(memoryDibBits(four, kSet, 0, 1, place({0x10, 0xF0, 0, 0}), t), 1);
    EXPECT_EQ(gdi::bitmapScan(s, four, 0)[0], 0x84);
    EXPECT_EQ(gdi::bitmapScan(s, four, 0)[1], 0x00);  // entry 15 is missing: index 0

    // A get into a 4-bit DIB writes the sixteen reserved colours; a get with null bits fills
    // biSizeImage and the colour table and returns 0.
    const FarPtr table = info(3, 1, 4, std::vector<uint8_t>(64, 0xAB));
    EXPECT_EQ(memoryDibBits(four, kGet, 0, 1, FarPtr{}, table), 0);
    EXPECT_EQ(header(table).biSizeImage, 4u);
    const auto colors = reference::sixteenColors();
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(read(table + 40 + 4 * i, 4),
                (std::vector<uint8_t>{colors[i].color.b, colors[i].color.g, colors[i].color.r, 0}));

    // Pure red (00h, 00h, FFh) sets the index of bright red, whose get writes 00h, 00h, FFh.
    const FarPtr red = gdi::createMemoryBitmap(s, 1, 1, 4).header;
    const FarPtr rgb = info(1, 1, 24);
    EXPECT_EQ(memoryDibBits(red, kSet, 0, 1, place({0, 0, 0xFF, 0}), rgb), 1);
    EXPECT_EQ(gdi::bitmapPixel(s, red, 0, 0), 9);
    const FarPtr back = place({1, 2, 3, 4});
    EXPECT_EQ(memoryDibBits(red, kGet, 0, 1, back, rgb), 1);
    EXPECT_EQ(read(back, 4), (std::vector<uint8_t>{0, 0, 0xFF, 0}));
  } else {
    // An 8-bit set stores T[p] for every byte; the get of an 8-bit DIB stores the index.
    std::vector<uint8_t> table(512), bits(8);
    for (int i = 0; i < 256; ++i) table[2 * i] = static_cast<uint8_t>(255 - i);
    for (int i = 0; i < 8; ++i) bits[i] = static_cast<uint8_t>(i * 30);
    const FarPtr bitmap = gdi::createMemoryBitmap(s, 8, 1, 8).header;
    EXPECT_EQ(memoryDibBits(bitmap, kSet, 0, 1, place(bits), info(8, 1, 8, table)), 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(gdi::bitmapPixel(s, bitmap, i, 0), 255 - i * 30);
    const FarPtr out = place(std::vector<uint8_t>(8, 0xCD));
    EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, 1, out, info(8, 1, 8, std::vector<uint8_t>(1024))), 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read(out, 8)[i], 255 - i * 30);
  }
  expectNoViolations();
}

// Recorded on a real GDI: a 16-high DIB set from scan 1 for 12 scans into an 8-high bitmap
// puts the buffer's scans 7-11 on the bitmap's bottom five rows and leaves the top three.
TEST_P(MemoryDibBits, ADibTallerThanItsBitmapLinesUpWithTheBitmapsTop) {
  std::mt19937 rng(15);
  const FarPtr bitmap = randomBitmap(16, 8, 1, rng);
  const PlainBitmap before = bitmapBytes(bitmap);
  // Black and white: the bits are copied.
  const std::vector<uint8_t> table = sixteen()
                                         ? std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}
                                         : std::vector<uint8_t>{0, 0, 1, 0};
  const std::vector<uint8_t> buffer = randomBytes(12 * 4, rng);
  EXPECT_EQ(memoryDibBits(bitmap, kSet, 1, 12, place(buffer), info(16, 16, 1, table)), 8);
  const PlainBitmap after = bitmapBytes(bitmap);
  for (int row = 0; row < 8; ++row)
    for (int b = 0; b < 2; ++b) {
      const uint8_t want =
          row < 3 ? before.scan(row)[b] : buffer[static_cast<size_t>((14 - row) * 4 + b)];
      EXPECT_EQ(after.scan(row)[b], want) << "row " << row << " byte " << b;
    }
  expectNoViolations();
}

// GDI's three DIB calls with START > 0 hand the driver the bits of scan START, and GDI drops
// the scans of a DIB taller than the bitmap that fall below it.
class GdiDibCalls : public MemoryDibBits {
 protected:
  // A black-and-white 1-bit DIB, 16 pixels wide, with random bits.
  gdi::Dib blackAndWhite(int height, std::mt19937& rng) {
    gdi::Dib dib = gdi::makeDib(16, height, 1);
    dib.setColor(1, {0xFF, 0xFF, 0xFF, 0});
    for (uint8_t& b : dib.bits) b = static_cast<uint8_t>(rng());
    return dib;
  }
  static uint16_t scanWord(const std::vector<uint8_t>& bits, int scan) {
    return static_cast<uint16_t>(bits[static_cast<size_t>(4 * scan)] << 8 |
                                 bits[static_cast<size_t>(4 * scan + 1)]);
  }
  uint16_t rowWord(FarPtr bitmap, int row) {
    const std::vector<uint8_t> scan = gdi::bitmapScan(s, bitmap, row);
    return static_cast<uint16_t>(scan[0] << 8 | scan[1]);
  }
};

TEST_P(GdiDibCalls, SetDIBitsFromAScanAboveTheFirst) {
  std::mt19937 rng(16);
  for (const int dibHeight : {8, 16}) {
    SCOPED_TRACE(::testing::Message() << dibHeight << " scans high");
    const gdi::Dib dib = blackAndWhite(dibHeight, rng);
    const FarPtr bitmap = randomBitmap(16, 8, 1, rng);
    std::vector<uint16_t> rows;
    for (int r = 0; r < 8; ++r) rows.push_back(rowWord(bitmap, r));
    // Scans 1 ... 12 of the 16-high DIB, or 2 ... 4 of the 8-high one.
    const int start = dibHeight == 16 ? 1 : 2, count = dibHeight == 16 ? 12 : 3;
    EXPECT_NE(gdi::setDIBits(s, bitmap, gdi::placeDib(s, dib), static_cast<uint16_t>(start),
                             static_cast<uint16_t>(count)),
              0);
    for (int sc = start; sc < start + count; ++sc) {
      const int row = dibHeight - 1 - sc;
      if (row < 8) rows[static_cast<size_t>(row)] = scanWord(dib.bits, sc);
    }
    for (int r = 0; r < 8; ++r) EXPECT_EQ(rowWord(bitmap, r), rows[static_cast<size_t>(r)]) << r;
  }
  expectNoViolations();
}

TEST_P(GdiDibCalls, GetDIBitsIntoAScanAboveTheFirst) {
  std::mt19937 rng(17);
  const FarPtr bitmap = randomBitmap(16, 8, 1, rng);
  gdi::Dib want = gdi::makeDib(16, 8, 1);
  gdi::GdiDib placed = gdi::placeDib(s, want);
  EXPECT_NE(gdi::getDIBits(s, bitmap, placed, 2, 3), 0);
  const gdi::Dib got = gdi::readDib(s, placed);
  for (int sc = 0; sc < 8; ++sc) {
    const uint16_t expected = sc >= 2 && sc < 5 ? rowWord(bitmap, 7 - sc) : 0;
    EXPECT_EQ(scanWord(got.bits, sc), expected) << "scan " << sc;
  }
  expectNoViolations();
}

TEST_P(GdiDibCalls, SetDIBitsToDeviceFromAScanAboveTheFirst) {
  std::mt19937 rng(18);
  const gdi::Dib dib = blackAndWhite(8, rng);
  for (uint8_t& b : board().videoMemory()) b = 0x11;
  EXPECT_EQ(gdi::setDIBitsToDevice(s, gdi::placeDib(s, dib), 40, 30, 2, 3, std::nullopt), 3);
  const uint8_t white = sixteen() ? 15 : 255;
  const int gw = board().gridWidth();
  for (int y = 30; y < 38; ++y)
    for (int x = 40; x < 56; ++x) {
      const int sc = 7 - (y - 30);
      const bool drawn = sc >= 2 && sc < 5;
      const int bit = (scanWord(dib.bits, sc) >> (15 - (x - 40))) & 1;
      const auto vram = board().videoMemory();
      const uint8_t v =
          sixteen()
              ? static_cast<uint8_t>((x & 1) ? vram[static_cast<size_t>(y * gw / 2 + x / 2)] & 0x0F
                                             : vram[static_cast<size_t>(y * gw / 2 + x / 2)] >> 4)
              : vram[static_cast<size_t>(y * gw + x)];
      const uint8_t expected = drawn ? (bit ? white : 0) : (sixteen() ? 1 : 0x11);
      ASSERT_EQ(v, expected) << "(" << x << ", " << y << ")";
    }
  expectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Devices, GdiDibCalls, ::testing::ValuesIn(devices::s3Devices()),
                         deviceName);

// The colour rules of 16-colour mode.
class MemoryDibBitsSixteen : public MemoryDibBits {};

TEST_P(MemoryDibBitsSixteen, TiesGoToTheLowerEntryForTablesAndToTheHigherForMatchColor) {
  // (40h, 0, 0) lies as near black (entry 0) as dark red (entry 1); (A0h, A0h, A0h) as near
  // light grey (entry 7, light) as dark grey (index 8, dark).
  const FarPtr color = gdi::createMemoryBitmap(s, 2, 1, 4).header;
  EXPECT_EQ(
      memoryDibBits(color, kSet, 0, 1, place({0x01, 0, 0, 0}),
                    info(2, 1, 4, quads({{0x40, 0, 0}, {0xA0, 0xA0, 0xA0}}), driver::kBiRgb, 2)),
      1);
  EXPECT_EQ(gdi::bitmapPixel(s, color, 0, 0), 0);
  EXPECT_EQ(gdi::bitmapPixel(s, color, 1, 0), 7);
  EXPECT_EQ(
      memoryDibBits(color, kSet, 0, 1, place({0, 0, 0x40, 0xA0, 0xA0, 0xA0, 0, 0}), info(2, 1, 24)),
      1);
  EXPECT_EQ(gdi::bitmapPixel(s, color, 0, 0), 1);
  EXPECT_EQ(gdi::bitmapPixel(s, color, 1, 0), 8);

  // Into a monochrome bitmap: the table's light flag, and MatchColor's for 24-bit pixels.
  const FarPtr mono = gdi::createMemoryBitmap(s, 1, 1, 1).header;
  EXPECT_EQ(memoryDibBits(mono, kSet, 0, 1, place({0, 0, 0, 0}),
                          info(1, 1, 1, quads({{0xA0, 0xA0, 0xA0}, {0, 0, 0}}))),
            1);
  EXPECT_EQ(gdi::bitmapPixel(s, mono, 0, 0), 1);
  EXPECT_EQ(memoryDibBits(mono, kSet, 0, 1, place({0xA0, 0xA0, 0xA0, 0}), info(1, 1, 24)), 1);
  EXPECT_EQ(gdi::bitmapPixel(s, mono, 0, 0), 0);
  expectNoViolations();
}

TEST_P(MemoryDibBits, ColorTablesShorterThanTheirFormat) {
  std::mt19937 rng(16);
  // biClrUsed 3: entries 3 ... 15 are not read and give index 0; an oversized biClrUsed reads
  // the sixteen that exist.
  std::vector<uint8_t> table = sixteen() ? quads({{0xFF, 0, 0}, {0, 0xFF, 0}, {0, 0, 0xFF}})
                                         : std::vector<uint8_t>{7, 0, 8, 0, 9, 0};
  const FarPtr bitmap = gdi::createMemoryBitmap(s, 8, 1, bpp()).header;
  const std::vector<uint8_t> bits = {0x01, 0x2F, 0x34, 0x5F};
  EXPECT_EQ(memoryDibBits(bitmap, kSet, 0, 1, place(bits), info(8, 1, 4, table, driver::kBiRgb, 3)),
            1);
  const std::vector<int> want = sixteen() ? std::vector<int>{9, 10, 12, 0, 0, 0, 0, 0}
                                          : std::vector<int>{7, 8, 9, 0, 0, 0, 0, 0};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(gdi::bitmapPixel(s, bitmap, x, 0), want[x]) << x;

  std::vector<uint8_t> full = randomBytes(sixteen() ? 64 : 32, rng);
  EXPECT_EQ(
      memoryDibBits(bitmap, kSet, 0, 1, place(bits), info(8, 1, 4, full, driver::kBiRgb, 300)), 1);
  expectNoViolations();
}

// A get at 16 colours writes the colour table; with biClrUsed short of the format's count its
// pixels would name entries the table lacks. The whole table is written where the block holds
// it (biClrUsed then 0), else the get is refused with nothing written.
// (At 256 colours GDI writes the colour table.)
TEST_P(MemoryDibBitsSixteen, AGetsShortColourTableCoversItsPixels) {
  const FarPtr bitmap = gdi::createMemoryBitmap(s, 8, 1, 4).header;
  for (int x = 0; x < 8; ++x) gdi::setBitmapPixel(s, bitmap, x, 0, 15 - x);
  const auto colors = reference::sixteenColors();
  struct Case {
    int bits, clrUsed;
    uint32_t compression;
  };
  for (const Case c :
       {Case{4, 4, driver::kBiRgb}, Case{1, 1, driver::kBiRgb}, Case{4, 3, driver::kBiRle4}}) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, biClrUsed " << c.clrUsed);
    const int entries = 1 << c.bits;
    for (const bool room : {false, true}) {
      const FarPtr hdr =
          info(8, 1, c.bits, std::vector<uint8_t>(4u * (room ? entries : c.clrUsed), 0xAB),
               c.compression, static_cast<uint32_t>(c.clrUsed));
      const driver::BITMAPINFOHEADER before = header(hdr);
      const FarPtr bits = place(std::vector<uint8_t>(64, 0xCD));
      const uint16_t result = memoryDibBits(bitmap, kGet, 0, 1, bits, hdr);
      if (!room) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(read(bits, 64), std::vector<uint8_t>(64, 0xCD));
        EXPECT_EQ(read(hdr + 40, 4u * c.clrUsed), std::vector<uint8_t>(4u * c.clrUsed, 0xAB));
        EXPECT_EQ(header(hdr).biSizeImage, before.biSizeImage);
        continue;
      }
      EXPECT_EQ(result, 1);
      EXPECT_EQ(header(hdr).biClrUsed, 0u);
      std::vector<uint8_t> table;
      for (int i = 0; i < entries; ++i) {
        const auto& rgb = c.bits == 1 ? (i ? colors[15].color : colors[0].color) : colors[i].color;
        table.insert(table.end(), {rgb.b, rgb.g, rgb.r, 0});
      }
      EXPECT_EQ(read(hdr + 40, 4u * entries), table);
    }
  }
  expectNoViolations();
}

// A bitmap whose bits block is shorter than its header says is refused before a row is
// written or read.
TEST_P(MemoryDibBits, ABitmapWhoseBitsAreShortIsRefused) {
  std::mt19937 rng(19);
  for (const bool mono : {false, true}) {
    const FarPtr whole = randomBitmap(24, 10, mono ? 1 : bpp(), rng);
    driver::BITMAP bm = gdi::bitmapHeader(s, whole);
    const uint32_t scan = static_cast<uint32_t>(bm.bmWidthBytes);
    const std::vector<uint8_t> shortBits = randomBytes(scan * 9, rng);
    const FarPtr bitsAt = place(shortBits);
    bm.bmBits = bitsAt.raw();
    const FarPtr header = s.allocate(sizeof bm);
    mem().store(header, bm);
    const std::vector<uint8_t> dibBits = randomBytes(24 * 10, rng);
    const FarPtr dib = place(dibBits);
    const FarPtr translate = place(randomBytes(256, rng));
    for (const uint16_t get : {kSet, kGet}) {
      SCOPED_TRACE(::testing::Message() << (mono ? "mono " : "colour ") << (get ? "get" : "set"));
      EXPECT_EQ(memoryDibBits(header, get, 0, 10, dib, info(24, 10, 8, std::vector<uint8_t>(1024)),
                              translate),
                0);
      EXPECT_EQ(read(bitsAt, scan * 9), shortBits);
      EXPECT_EQ(read(dib, 240), dibBits);
    }
  }
  expectNoViolations();
}

// A call that must leave everything as it was: the bitmap, the DIB's bits and its header.
struct Refusal {
  const char* what;
  std::function<void(driver::BITMAPINFOHEADER&)> header;
};

TEST_P(MemoryDibBits, RefusedHeadersWriteNothing) {
  std::mt19937 rng(17);
  const Refusal cases[] = {
      {"biSize 39", [](auto& h) { h.biSize = 39; }},
      {"biWidth 0", [](auto& h) { h.biWidth = 0; }},
      {"biWidth -8", [](auto& h) { h.biWidth = -8; }},
      {"biWidth 32768", [](auto& h) { h.biWidth = 32768; }},
      {"biHeight 0", [](auto& h) { h.biHeight = 0; }},
      {"top-down", [](auto& h) { h.biHeight = -4; }},
      {"biHeight 32768", [](auto& h) { h.biHeight = 32768; }},
      {"biPlanes 2", [](auto& h) { h.biPlanes = 2; }},
      {"biBitCount 16", [](auto& h) { h.biBitCount = 16; }},
      {"biBitCount 2", [](auto& h) { h.biBitCount = 2; }},
      {"biCompression 3", [](auto& h) { h.biCompression = 3; }},
      {"RLE4 at 8 bits", [](auto& h) { h.biCompression = driver::kBiRle4; }},
      {"RLE8 at 4 bits",
       [](auto& h) {
         h.biCompression = driver::kBiRle8;
         h.biBitCount = 4;
       }},
  };
  for (uint16_t direction : {kSet, kGet}) {
    for (const Refusal& r : cases) {
      SCOPED_TRACE(::testing::Message() << r.what << (direction == kGet ? " get" : " set"));
      const FarPtr bitmap = randomBitmap(8, 4, bpp(), rng);
      const PlainBitmap before = bitmapBytes(bitmap);
      const FarPtr hdr = info(8, 4, 8, randomBytes(1024, rng));
      driver::BITMAPINFOHEADER h = header(hdr);
      r.header(h);
      mem().store(hdr, h);
      const std::vector<uint8_t> infoBefore = read(hdr, 40 + 1024);
      const std::vector<uint8_t> bitsBefore = randomBytes(32 * 4, rng);
      const FarPtr bits = place(bitsBefore);
      EXPECT_EQ(memoryDibBits(bitmap, direction, 0, 4, bits, hdr, place(randomBytes(1024, rng))),
                0);
      EXPECT_EQ(bitmapBytes(bitmap).bytes, before.bytes);
      EXPECT_EQ(read(hdr, 40 + 1024), infoBefore);
      EXPECT_EQ(read(bits, 32 * 4), bitsBefore);
    }
  }
  expectNoViolations();
}

TEST_P(MemoryDibBits, RefusedObjectsWriteNothing) {
  std::mt19937 rng(18);
  struct Case {
    const char* what;
    uint16_t direction;
    int dibBits;
    int bmBits;           // 0: the device's
    uint32_t tableBytes;  // placed after the header
    uint32_t bitsBytes;
    bool translate;
    int skip;  // 0: all builds; 8 or 4: not at that depth
  };
  const int dev = bpp();
  const int other = dev == 8 ? 4 : 8;
  const Case cases[] = {
      {"colour bitmap not in the device's format", kSet, 8, other, 1024, 32, true, 0},
      {"get from a bitmap not in the device's format", kGet, 8, other, 1024, 32, true, 0},
      {"colour table cut short (set)", kSet, 8, 0, 100, 32, true, 0},
      {"colour table cut short (get at 16 colours)", kGet, 4, 0, 60, 16, true, 8},
      {"DIB bits one byte short (set)", kSet, 8, 0, 1024, 31, true, 0},
      {"DIB bits one byte short (get)", kGet, 24, 0, 0, 4 * 24 - 1, true, 0},
      {"null translate table (4-bit get)", kGet, 4, 0, 64, 16, false, 4},
      {"null translate table (1-bit get from mono)", kGet, 1, 1, 8, 16, false, 4},
      {"null translate table (24-bit get)", kGet, 24, 0, 0, 4 * 24, false, 4},
  };
  for (const Case& c : cases) {
    if (c.skip == dev) continue;
    SCOPED_TRACE(c.what);
    const FarPtr bitmap = randomBitmap(8, 4, c.bmBits ? c.bmBits : dev, rng);
    const PlainBitmap before = bitmapBytes(bitmap);
    const FarPtr hdr = info(8, 4, c.dibBits, randomBytes(c.tableBytes, rng));
    const std::vector<uint8_t> infoBefore = read(hdr, 40 + c.tableBytes);
    const std::vector<uint8_t> bitsBefore = randomBytes(c.bitsBytes, rng);
    const FarPtr bits = place(bitsBefore);
    const FarPtr translate = c.translate ? place(randomBytes(1024, rng)) : FarPtr{};
    EXPECT_EQ(memoryDibBits(bitmap, c.direction, 0, 4, bits, hdr, translate), 0);
    EXPECT_EQ(bitmapBytes(bitmap).bytes, before.bytes);
    EXPECT_EQ(read(hdr, 40 + c.tableBytes), infoBefore);
    EXPECT_EQ(read(bits, c.bitsBytes), bitsBefore);
  }

  // Null or screen devices, and headers no GDI makes: scans too short for the width, huge
  // without scans per segment, or with more of them than a segment holds.
  const FarPtr hdr = info(8, 4, 8, std::vector<uint8_t>(1024));
  const FarPtr bits = place(std::vector<uint8_t>(32));
  EXPECT_EQ(memoryDibBits(FarPtr{}, kSet, 0, 4, bits, hdr), 0);
  EXPECT_EQ(memoryDibBits(s.pdevice(), kSet, 0, 4, bits, hdr), 0);
  for (auto damage :
       std::vector<std::function<void(driver::BITMAP&)>>{[](auto& b) { b.bmWidthBytes = 1; },
                                                         [](auto& b) {
                                                           b.bmSegmentIndex = 8;
                                                           b.bmScanSegment = 0;
                                                         },
                                                         [](auto& b) {
                                                           b.bmSegmentIndex = 8;
                                                           b.bmScanSegment = 32767;
                                                         },
                                                         [](auto& b) { b.bmPlanes = 4; }}) {
    const FarPtr bitmap = randomBitmap(8, 4, dev, rng);
    driver::BITMAP h = gdi::bitmapHeader(s, bitmap);
    damage(h);
    mem().store(bitmap, h);
    EXPECT_EQ(memoryDibBits(bitmap, kSet, 0, 4, bits, hdr), 0);
    EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, 4, bits, hdr, place(randomBytes(256, rng))), 0);
  }
  expectNoViolations();
}

// The 1024-byte table and GDI's colour routine serve 256 colours.
class MemoryDibBitsPalette : public MemoryDibBits {};

TEST_P(MemoryDibBitsPalette, TheWideTableNeedsRoomOnTheStack) {
  std::mt19937 rng(19);
  const FarPtr bitmap = randomBitmap(4, 2, 8, rng);
  const FarPtr hdr = info(4, 2, 24);
  const FarPtr bits = place(std::vector<uint8_t>(32, 0xCD));
  const FarPtr translate = place(randomBytes(1024, rng));
  memory::TaskStack& stack = s.machine().taskStack();
  const uint16_t limit = stack.limitWord();
  // Less than 1024 bytes between the entry's stack pointer and the limit.
  stack.setLimitWord(static_cast<uint16_t>(stack.sp() - 900));
  EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, 2, bits, hdr, translate), 0);
  EXPECT_EQ(read(bits, 32), std::vector<uint8_t>(32, 0xCD));
  EXPECT_EQ(header(hdr).biSizeImage, 0u);
  stack.setLimitWord(limit);
  EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, 2, bits, hdr, translate), 2);
  EXPECT_LT(stack.lowWaterWord(), stack.sp() - 1024);
  expectNoViolations();
}

// GDI's routine is fetched once a call and asked about each colour once: fifteen black pixels
// make one call.
TEST_P(MemoryDibBitsPalette, GdiColorRoutineFetchedOncePerCall) {
  const FarPtr bitmap = gdi::createMemoryBitmap(s, 5, 3, 8).header;
  const size_t before = s.machine().kernelServices().procAddressCalls().size();
  s.machine().gdi().calls.clear();
  EXPECT_EQ(memoryDibBits(bitmap, kSet, 0, 3, place(std::vector<uint8_t>(48)), info(5, 3, 24)), 3);
  EXPECT_EQ(s.machine().gdi().calls.size(), 1u);
  const auto& calls = s.machine().kernelServices().procAddressCalls();
  const auto lookups = std::count_if(calls.begin() + static_cast<ptrdiff_t>(before), calls.end(),
                                     [](const auto& c) { return c.ordinal == 449; });
  EXPECT_EQ(lookups, 1);
  expectNoViolations();
}

// The colour match of 24-bit pixels is remembered across calls, and forgotten when what it
// depends on changes: the palette realized (and GDI's with it), the translate table's contents
// or the table handed over. Every pixel stays what GDI's routine gives at that moment.
class TrueColorSets : public DibTest {
 protected:
  static constexpr int kWidth = 7, kHeight = 4;

  // A 24-bit DIB with runs of equal pixels, some across a scan's end.
  std::vector<uint8_t> picture(std::mt19937& rng) {
    const uint32_t scan = (3 * kWidth + 3) & ~3u;
    std::vector<uint8_t> bits(scan * kHeight);
    uint32_t c = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        if (rng() % 3 != 0) c = rng() & 0xFFFFFF;
        for (int k = 0; k < 3; ++k) bits[y * scan + 3 * x + k] = static_cast<uint8_t>(c >> (8 * k));
      }
    return bits;
  }
  std::set<uint32_t> coloursOf(const std::vector<uint8_t>& bits) {
    const uint32_t scan = (3 * kWidth + 3) & ~3u;
    std::set<uint32_t> c;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = bits.data() + y * scan + 3 * x;
        c.insert(p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16);
      }
    return c;
  }
  // What GDI's routine gives each pixel now, as the bitmap's rows (the DIB's bottom-up).
  std::vector<uint8_t> expected(const std::vector<uint8_t>& bits, FarPtr translate) {
    const uint32_t scan = (3 * kWidth + 3) & ~3u;
    std::vector<uint8_t> rows(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t* p = bits.data() + y * scan + 3 * x;
        const int i = paletteIndex(p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16);
        rows[(kHeight - 1 - y) * kWidth + x] =
            translate.isNull() ? static_cast<uint8_t>(i) : mem().load<uint8_t>(translate + 2 * i);
      }
    return rows;
  }
  std::vector<uint8_t> pixels(const gdi::MemoryBitmap& b) {
    std::vector<uint8_t> rows;
    for (int y = 0; y < kHeight; ++y) {
      const std::vector<uint8_t> scan = gdi::bitmapScan(s, b.header, y);
      rows.insert(rows.end(), scan.begin(), scan.begin() + kWidth);
    }
    return rows;
  }
  size_t set(const gdi::MemoryBitmap& b, FarPtr bits, FarPtr hdr, FarPtr translate) {
    s.machine().gdi().calls.clear();
    EXPECT_EQ(memoryDibBits(b.header, kSet, 0, kHeight, bits, hdr, translate), kHeight);
    for (const auto& c : s.machine().gdi().calls) EXPECT_EQ(c.translate, translate);
    return s.machine().gdi().calls.size();
  }
  // SETPALETTE of entries 10-245, and GDI's palette with it.
  void realize(std::mt19937& rng) {
    std::vector<uint8_t> entries;
    std::vector<system::GdiStandIn::Rgb> rgb;
    for (int i = 10; i < 246; ++i) {
      const auto r = static_cast<uint8_t>(rng()), g = static_cast<uint8_t>(rng()),
                 b = static_cast<uint8_t>(rng());
      entries.insert(entries.end(), {r, g, b, 0});
      rgb.push_back({r, g, b});
    }
    const FarPtr record = place(entries);
    s.call(gdi::ordinal::kSetPalette, {uint16_t{10}, uint16_t{236}, record});
    gdi::setGdiPaletteEntries(s, 10, rgb);
  }
};

TEST_P(TrueColorSets, RememberedAcrossCallsUntilWhatTheMatchDependsOnChanges) {
  if (sixteen()) GTEST_SKIP() << "GDI's routine serves 256 colours";
  std::mt19937 rng(41);
  realize(rng);
  const gdi::MemoryBitmap b = gdi::createMemoryBitmap(s, kWidth, kHeight, 8);
  const std::vector<uint8_t> dib = picture(rng);
  const size_t colours = coloursOf(dib).size();
  const FarPtr bits = place(dib), hdr = info(kWidth, kHeight, 24);
  const FarPtr translate = place(randomBytes(512, rng));

  // Each colour once, then not at all.
  EXPECT_EQ(set(b, bits, hdr, translate), colours);
  EXPECT_EQ(pixels(b), expected(dib, translate));
  EXPECT_EQ(set(b, bits, hdr, translate), 0u);
  EXPECT_EQ(pixels(b), expected(dib, translate));

  // A palette realized: asked again, the new nearest entries.
  realize(rng);
  EXPECT_EQ(set(b, bits, hdr, translate), colours);
  EXPECT_EQ(pixels(b), expected(dib, translate));

  // The translate table changed where it lies.
  write(translate, randomBytes(512, rng));
  EXPECT_EQ(set(b, bits, hdr, translate), colours);
  EXPECT_EQ(pixels(b), expected(dib, translate));

  // Another table with the same contents, and no table at all.
  const FarPtr copy = place(read(translate, 512));
  EXPECT_EQ(set(b, bits, hdr, copy), colours);
  EXPECT_EQ(pixels(b), expected(dib, copy));
  EXPECT_EQ(set(b, bits, hdr, FarPtr{}), colours);
  EXPECT_EQ(pixels(b), expected(dib, FarPtr{}));
  EXPECT_EQ(set(b, bits, hdr, FarPtr{}), 0u);
  expectNoViolations();
}

// At both depths the answers of one call serve the next and the screen alike, and a bitmap in
// 16 colours takes MatchColor's nearest colour for every pixel, remembered or not.
TEST_P(TrueColorSets, TheScreenAndMemoryShareTheAnswers) {
  std::mt19937 rng(42);
  const gdi::MemoryBitmap b = gdi::createMemoryBitmap(s, kWidth, kHeight, bpp());
  const std::vector<uint8_t> dib = picture(rng);
  const FarPtr bits = place(dib), hdr = info(kWidth, kHeight, 24);
  const FarPtr translate = sixteen() ? FarPtr{} : place(randomBytes(512, rng));
  std::vector<uint8_t> want(kWidth * kHeight);
  const uint32_t scan = (3 * kWidth + 3) & ~3u;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint8_t* p = dib.data() + y * scan + 3 * x;
      uint8_t v;
      if (sixteen())
        v = reference::physicalOf(4, p[2], p[1], p[0]).index & 0x0F;
      else
        v = mem().load<uint8_t>(translate + 2 * paletteIndex(p[0] | p[1] << 8 | p[2] << 16));
      want[(kHeight - 1 - y) * kWidth + x] = v;
    }
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(memoryDibBits(b.header, kSet, 0, kHeight, bits, hdr, translate), kHeight);
    const PlainBitmap got = bitmapBytes(b.header);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(got.get(x, y), want[y * kWidth + x]) << x << ", " << y << " round " << round;
    EXPECT_EQ(physicalDibBits(3, 2, 0, kHeight, std::nullopt, bits, hdr, translate), kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        ASSERT_EQ(board().pixel(3 + x, 2 + y), want[y * kWidth + x]) << x << ", " << y;
  }
  expectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBits, ::testing::ValuesIn(devices::s3Devices()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBitsSixteen,
                         ::testing::ValuesIn(devices::sixteenColourDevices()), deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBitsPalette,
                         ::testing::ValuesIn(devices::paletteDevices()), deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBitsConverts, ::testing::ValuesIn(devices::s3Devices()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, TrueColorSets, ::testing::ValuesIn(devices::s3Devices()),
                         deviceName);

}  // namespace
}  // namespace orvane::dibtest
