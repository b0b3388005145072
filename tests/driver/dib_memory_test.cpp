// MEMORYDIBBITS through the exported entry on the four 16/256-colour builds at both depths:
// every DIB format against monochrome and device bitmaps, both ways, checked against the
// reference DIB layout and colour rules.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/driver/dib_test_support.h"

namespace orvane::dibtest {
namespace {

using driver::RGBQUAD;
using reference::PlainBitmap;
using reference::PlainDib;

class MemoryDibBits : public DibTest {
 protected:
  // GDI's palette and colour-routine translate table for 24-bit sets at 256 colours.
  void randomPalette(std::mt19937& rng) {
    auto& palette = s.machine().gdi().palette;
    palette.resize(256);
    for (auto& c : palette)
      c = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
  }
  int paletteIndex(uint32_t bgr) {
    const auto& palette = s.machine().gdi().palette;
    const int b = bgr & 0xFF, g = bgr >> 8 & 0xFF, r = bgr >> 16 & 0xFF;
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
      const long dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
      const long d = dr * dr + dg * dg + db * db;
      if (bestD < 0 || d < bestD) {
        bestD = d;
        best = i;
      }
    }
    return best;
  }
};

// The device pixel a set must make of DIB pixel v.
struct SetRule {
  int dibBits;
  bool mono;
  bool sixteen;
  std::vector<uint8_t> table;       // the colour table as placed
  int entries;                      // entries it holds
  std::vector<uint16_t> translate;  // 24 bits at 256 colours: GDI's translate table
  std::function<int(uint32_t)> paletteIndex;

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
    const auto colors = reference::sixteenColors();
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

struct FormatCase {
  int dibBits;
  bool mono;
};
const FormatCase kFormats[] = {{1, false}, {4, false}, {8, false}, {24, false},
                               {1, true},  {4, true},  {8, true},  {24, true}};
const int kWidths[] = {1, 3, 10, 33};

TEST_P(MemoryDibBits, SetsEveryFormatIntoBothBitmapKinds) {
  std::mt19937 rng(11);
  randomPalette(rng);
  for (const FormatCase& f : kFormats) {
    for (int width : kWidths) {
      // The bitmap as wide as the DIB, wider (pixels beyond the DIB kept) and narrower.
      for (int bmWidth : {width, width + 5, std::max(1, width - 2)}) {
        SCOPED_TRACE(::testing::Message()
                     << f.dibBits << "-bit DIB, width " << width << ", "
                     << (f.mono ? "mono" : "colour") << " bitmap of " << bmWidth);
        const int height = 5, bmHeight = 6;
        const int bmBits = f.mono ? 1 : bpp();
        const FarPtr bitmap = randomBitmap(bmWidth, bmHeight, bmBits, rng);
        PlainBitmap expected = bitmapBytes(bitmap);

        SetRule rule{f.dibBits,
                     f.mono,
                     sixteen(),
                     {},
                     0,
                     {},
                     [this](uint32_t v) { return paletteIndex(v); }};
        if (f.dibBits != 24) {
          rule.entries = 1 << f.dibBits;
          rule.table = randomBytes(static_cast<size_t>(rule.entries) * (sixteen() ? 4 : 2), rng);
        }
        FarPtr translate;
        if (f.dibBits == 24 && !sixteen()) {
          std::vector<uint8_t> t = randomBytes(512, rng);
          for (int i = 0; i < 256; ++i)
            rule.translate.push_back(static_cast<uint16_t>(t[2 * i] | t[2 * i + 1] << 8));
          translate = place(t);
        }
        PlainDib dib(width, height, f.dibBits);
        for (uint8_t& b : dib.bytes) b = static_cast<uint8_t>(rng());
        const uint32_t offset = static_cast<uint32_t>(rng() % 4);  // odd offsets too
        const FarPtr bits = place(dib.bytes, offset);
        const FarPtr hdr = info(width, height, f.dibBits, rule.table);

        EXPECT_EQ(memoryDibBits(bitmap, kSet, 0, height, bits, hdr, translate), bmHeight);
        const int w = std::min(width, bmWidth);
        for (int sc = 0; sc < height; ++sc) {
          std::vector<uint8_t> values;
          for (int x = 0; x < w; ++x) values.push_back(rule(dib.get(x, sc)));
          applySetRow(expected, reference::dibScanOfRow(height, sc), values);
        }
        EXPECT_EQ(bitmapBytes(bitmap).bytes, expected.bytes);
      }
    }
  }
  expectNoViolations();
}

// The DIB scan a get writes: every pixel through the table, the scan completed with zeros.
struct GetRule {
  int dibBits;
  bool mono;
  bool sixteen;
  std::vector<uint8_t> translate;  // 256 colours: 256 bytes, or 1024 for 24 bits

  uint32_t operator()(uint8_t device) const {
    const auto colors = reference::sixteenColors();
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

TEST_P(MemoryDibBits, GetsEveryFormatFromBothBitmapKinds) {
  std::mt19937 rng(12);
  for (const FormatCase& f : kFormats) {
    for (int width : kWidths) {
      for (int bmWidth : {width, width + 5, std::max(1, width - 2)}) {
        SCOPED_TRACE(::testing::Message()
                     << f.dibBits << "-bit DIB, width " << width << ", "
                     << (f.mono ? "mono" : "colour") << " bitmap of " << bmWidth);
        const int height = 5, bmHeight = 5;
        const int bmBits = f.mono ? 1 : bpp();
        const FarPtr bitmap = randomBitmap(bmWidth, bmHeight, bmBits, rng);
        const PlainBitmap source = bitmapBytes(bitmap);
        GetRule rule{f.dibBits, f.mono, sixteen(), {}};
        FarPtr translate;
        if (!sixteen() && (f.dibBits < 8 || (f.dibBits == 24 && !f.mono))) {
          rule.translate = randomBytes(f.dibBits == 24 ? 1024 : 256, rng);
          translate = place(rule.translate);
        }
        const int entries = f.dibBits == 24 ? 0 : 1 << f.dibBits;
        const FarPtr hdr = info(width, height, f.dibBits, std::vector<uint8_t>(4u * entries, 0xAB));
        PlainDib dib(width, height, f.dibBits);
        const FarPtr bits = place(std::vector<uint8_t>(dib.bytes.size(), 0xCD), 1);

        EXPECT_EQ(memoryDibBits(bitmap, kGet, 0, height, bits, hdr, translate), bmHeight);
        const int w = std::min(width, bmWidth);
        for (int sc = 0; sc < height; ++sc)
          for (int x = 0; x < w; ++x)
            dib.set(x, sc,
                    rule(static_cast<uint8_t>(source.get(x, reference::dibScanOfRow(height, sc)))));
        EXPECT_EQ(read(bits, static_cast<uint32_t>(dib.bytes.size())), dib.bytes);
        EXPECT_EQ(header(hdr).biSizeImage, dib.bytes.size());

        // At 16 colours the get writes the colour table; at 256 GDI does.
        std::vector<uint8_t> table(4u * entries, 0xAB);
        if (sixteen() && entries > 0) {
          std::fill(table.begin(), table.end(), 0);
          if (f.dibBits == 1) {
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
    }
  }
  expectNoViolations();
}

INSTANTIATE_TEST_SUITE_P(Devices, MemoryDibBits, ::testing::ValuesIn(kDibDevices), deviceName);

}  // namespace
}  // namespace orvane::dibtest
