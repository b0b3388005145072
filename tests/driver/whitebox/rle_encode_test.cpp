// The run-length encoders against the reference encoders of the product description, byte for
// byte, and their streams read back by the reference decoder and by ImageMagick.
#include "driver/membitmap/rle_encode.h"

#include <gtest/gtest.h>

#include <random>

#include "gdi/dib.h"
#include "tests/oracles/image_oracles.h"
#include "tests/reference/dib_reference.h"

namespace orvane::driver {
namespace {

using Rows = std::vector<std::vector<uint8_t>>;

// Row 0 is the top of the picture, but an RLE bitmap is stored bottom row first, so the rows go in
// from the last to the first. `finish` has to come before `bytes`, since it writes the
// end-of-bitmap mark that the expected streams include.
std::vector<uint8_t> encode(const Rows& topFirst, bool rle4) {
  RleEncoder e(rle4);
  for (size_t k = topFirst.size(); k-- > 0;)
    e.row(topFirst[k].data(), static_cast<int>(topFirst[k].size()));
  e.finish();
  return e.bytes();
}

// Rows meant to hit every rule: long runs, noise, pairs, repeats after noise.
Rows randomRows(int width, int height, int maxValue, std::mt19937& rng) {
  Rows rows(static_cast<size_t>(height));
  for (auto& row : rows)
    while (static_cast<int>(row.size()) < width) {
      const int kind = static_cast<int>(rng() % 5);
      // Kind 0 is a solid run of up to 600 pixels, long enough to need several count bytes. Kind 4
      // is noise of up to 300 pixels, and the other kinds are pieces of at most 8. The loop below
      // also stops at the row's width, so the last piece may be cut short.
      const int n = 1 + static_cast<int>(rng() % (kind == 0 ? 600 : kind == 4 ? 300 : 8));
      const auto a = static_cast<uint8_t>(rng() % (maxValue + 1));
      const auto b = static_cast<uint8_t>(rng() % (maxValue + 1));
      for (int k = 0; k < n && static_cast<int>(row.size()) < width; ++k) {
        uint8_t v = a;
        if (kind == 1 || kind == 4) v = static_cast<uint8_t>(rng() % (maxValue + 1));
        // Kind 2 alternates a, b, a, b, which RLE4 can pack as one run of two colours while RLE8
        // sees no run at all.
        if (kind == 2) v = (k & 1) ? b : a;
        if (kind == 3) v = static_cast<uint8_t>(rng() % 2 ? a : b);
        row.push_back(v);
      }
    }
  return rows;
}

// The bytes read as 03 07 for three 7s, 00 03 01 02 03 00 for an absolute run of three pixels with
// a pad byte to an even length, 02 03 for the two 3s left over, 00 00 for end of line and 00 01
// for end of bitmap.
TEST(RleEncoder, TheDescriptionsRow) {
  // 7, 7, 7, 1, 2, 3, 3, 3: the absolute run takes the first of the three 3s.
  EXPECT_EQ(encode({{7, 7, 7, 1, 2, 3, 3, 3}}, false),
            (std::vector<uint8_t>{0x03, 0x07, 0x00, 0x03, 0x01, 0x02, 0x03, 0x00, 0x02, 0x03, 0x00,
                                  0x00, 0x00, 0x01}));
}

// The solid rows sit around the largest count a byte can hold: 255 pixels fit one run, 256 leave a
// single pixel over, and 511 are 255 + 255 + 1.
TEST(RleEncoder, EdgesOfEveryRule) {
  const Rows cases = {
      {5},
      {5, 6},
      {5, 6, 7},
      {5, 6, 5},
      {5, 6, 5, 6, 5, 6, 9},
      {1, 2, 3, 4, 5, 4, 5, 4, 1},
      {1, 2, 3, 4, 4},
      {1, 2, 1, 2, 3, 3, 3, 3},
      std::vector<uint8_t>(255, 9),
      std::vector<uint8_t>(256, 9),
      std::vector<uint8_t>(511, 9),
  };
  for (bool rle4 : {false, true})
    for (const auto& row : cases) {
      std::vector<uint8_t> r = row;
      if (rle4)
        for (uint8_t& v : r) v &= 15;
      EXPECT_EQ(encode({r}, rle4), reference::encodeRle({r}, rle4))
          << (rle4 ? "RLE4 " : "RLE8 ") << r.size();
    }
  // Absolute runs of 254, 255 and 256 pixels.
  for (int n : {253, 254, 255, 256, 257, 600}) {
    std::vector<uint8_t> noise;
    // The values go 0, 7, 1, 8, 2, 9 and so on. Neither neighbours nor pixels two apart are equal,
    // so neither encoding finds a run, and the largest value, 12, still fits an RLE4 nibble.
    for (int i = 0; i < n; ++i) noise.push_back(static_cast<uint8_t>(i * 7 % 13));
    EXPECT_EQ(encode({noise}, false), reference::encodeRle({noise}, false)) << n;
    EXPECT_EQ(encode({noise}, true), reference::encodeRle({noise}, true)) << n;
  }
}

TEST(RleEncoder, RandomRowsMatchTheReferenceAndDecodeBack) {
  std::mt19937 rng(41);
  for (bool rle4 : {false, true})
    for (int width : {1, 2, 3, 5, 17, 64, 255, 256, 641, 1024}) {
      const Rows rows = randomRows(width, 6, rle4 ? 15 : 255, rng);
      const std::vector<uint8_t> stream = encode(rows, rle4);
      // Decoding the stream afterwards checks the pixels themselves, so a mistake shared by both
      // encoders would still show.
      ASSERT_EQ(stream, reference::encodeRle(rows, rle4)) << width;
      const reference::RleImage img = reference::decodeRle(stream, rle4, width, 6);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < width; ++x) ASSERT_EQ(img.at(x, y), rows[y][x]) << x << "," << y;
    }
}

// The bottom band is encoded first because the stream runs upwards. After `reopen` the next row
// must take the place of the end-of-bitmap mark, so that the result equals one three-row stream
// with a single mark at its end.
TEST(RleEncoder, BandsFollowOnWhereTheEndOfBitmapWas) {
  const Rows top = {{1, 1, 2}, {3, 4, 5}}, bottom = {{6, 6, 6}};
  RleEncoder e(false);
  e.row(bottom[0].data(), 3);
  e.finish();
  e.reopen();
  for (size_t k = top.size(); k-- > 0;) e.row(top[k].data(), 3);
  e.finish();
  EXPECT_EQ(e.bytes(), reference::encodeRle({top[0], top[1], bottom[0]}, false));
}

// The stream as a BMP file with a colour table of distinct colours, read by ImageMagick.
TEST(RleEncoder, ImageMagickReadsTheStreams) {
  std::mt19937 rng(42);
  for (bool rle4 : {false, true}) {
    const int width = 777, height = 9;
    const Rows rows = randomRows(width, height, rle4 ? 15 : 255, rng);
    gdi::Dib dib = gdi::makeDib(width, height, rle4 ? 4 : 8, rle4 ? kBiRle4 : kBiRle8);
    dib.bits = encode(rows, rle4);
    BITMAPINFOHEADER h = dib.header();
    // The length of a compressed stream does not follow from width and height, so the header has
    // to carry it.
    h.biSizeImage = static_cast<uint32_t>(dib.bits.size());
    dib.setHeader(h);
    // Colour entries are stored blue, green, red, while the pixels read back are red, green, blue.
    // Index 10 is stored as 10, 245, 114 (370 modulo 256) and expected below as 114, 245, 10.
    for (int i = 0; i < dib.colorCount(); ++i)
      dib.setColor(i, {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                       static_cast<uint8_t>(i * 37), 0});
    const oracle::Pixels px = oracle::imageMagick(gdi::bmpBytes(dib));
    ASSERT_EQ(px.width, width);
    ASSERT_EQ(px.height, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int v = rows[y][x];
        ASSERT_EQ(px.at(x, y),
                  (std::array<uint8_t, 3>{static_cast<uint8_t>(v * 37),
                                          static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v)}))
            << (rle4 ? "RLE4 " : "RLE8 ") << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace orvane::driver
