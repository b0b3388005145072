/*
 * Draws three small bitmaps in memory from constant tables and arithmetic, and hands them out by
 * file name or writes them to a folder. The two palette pictures come from rows of characters that
 * become colour indexes, and the 24-bit one is computed pixel by pixel. Both ways of getting a
 * picture go through one table that pairs a name with a drawing function, so a picture is drawn
 * afresh on each request and none is kept. DIB scans are stored bottom row first while the
 * character drawings start at the top, so the drawing code turns the order round.
 */
#include "tools/orvane/scene_pictures.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace orvane::tools {

namespace {

// The sixteen standard colours (red, green, blue), in the order 16-colour devices keep them.
constexpr std::array<std::array<uint8_t, 3>, 16> kStandard = {{
    {0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00},
    {0x00, 0x80, 0x00},
    {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80},
    {0x80, 0x00, 0x80},
    {0x00, 0x80, 0x80},
    {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80},
    {0xFF, 0x00, 0x00},
    {0x00, 0xFF, 0x00},
    {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF},
    {0xFF, 0x00, 0xFF},
    {0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

// A drawing: one character a pixel, top row first; the digits and letters name colours
// 0-9, a-f of the standard table.
int colorOf(char c) {
  // 'c' gives 12, the entry {0x00, 0x00, 0xFF}. Upper-case letters are refused like any other
  // character.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  throw std::logic_error("a drawing uses 0-9 and a-f");
}

constexpr const char* kTile[16] = {
    "6666666666666666", "6666666666666666", "6666666266666666", "6666662ee6666666",
    "666662e66e666666", "66662e6666e66666", "6662e666666e6666", "662e666ff666e666",
    "666e666ff666e266", "6666e666666e2666", "66666e6666e26666", "666666e66e266666",
    "6666666ee2666666", "6666666626666666", "6666666666666666", "6666666666666666",
};

constexpr const char* kLogo[24] = {
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "0000000cccccc0000000000000000000000000000000000000000000000000000000000000000000",
    "00000cccccccccc00000000000000000000000000000000000000000000000000000000000000000",
    "0000ccccc00ccccc000999999000b00000b00000a00000d00000d00eeeeeee000000000000000000",
    "0000ccc000000ccc000900009900b00000b0000a0a0000dd0000d00e000000000000000000000000",
    "000ccc00000000ccc00900000900b00000b0000a0a0000d0d000d00e000000000000000000000000",
    "000cc0000000000cc009000009000b000b0000a000a000d0d000d00e000000000000000000000000",
    "00ccc0000000000ccc09000099000b000b0000a000a000d00d00d00e000000000000000000000000",
    "00ccc0000000000ccc09999990000b000b0000a000a000d00d00d00eeeee00000000000000000000",
    "00ccc0000000000ccc090099000000b0b0000aaaaaaa00d000d0d00e000000000000000000000000",
    "000cc0000000000cc0090009900000b0b0000a00000a00d000d0d00e000000000000000000000000",
    "000ccc00000000ccc0090000990000b0b0000a00000a00d0000dd00e000000000000000000000000",
    "0000ccc000000ccc000900000900000b00000a00000a00d00000d00e000000000000000000000000",
    "0000ccccc00ccccc000900000900000b00000a00000a00d00000d00eeeeeee000000000000000000",
    "00000cccccccccc00000000000000000000000000000000000000000000000000000000000000000",
    "0000000cccccc0000000000000000000000000000000000000000000000000000000000000000000",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
    "0ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff0",
    "0f7777777777777777777777777777777777777777777777777777777777777777777777777778f0",
    "0f7777777777777777777777777777777777777777777777777777777777777777777777777778f0",
    "0f8888888888888888888888888888888888888888888888888888888888888888888888888888f0",
    "0ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff0",
    "00000000000000000000000000000000000000000000000000000000000000000000000000000000",
};

void standardTable(gdi::Dib& d) {
  for (int i = 0; i < d.colorCount(); ++i) {
    // The index wraps, so a table longer than sixteen entries repeats the colours: entry 17 is the
    // same as entry 1.
    const auto& c = kStandard[static_cast<size_t>(i % 16)];
    // kStandard holds red first, but a DIB colour entry is blue, green, red and a reserved byte,
    // hence the reversed indexes.
    d.setColor(i, {c[2], c[1], c[0], 0});
  }
}

}  // namespace

gdi::Dib wallpaperTile() {
  gdi::Dib d = gdi::makeDib(16, 16, 4);
  standardTable(d);
  // Bottom-up scans of 8 bytes, two pixels a byte.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; x += 2) {
      const char* row = kTile[15 - y];
      // The left pixel takes the high four bits. The fourth string has '2' and 'e' at x = 6 and 7;
      // it is scan y = 12, so byte 12 * 8 + 3 = 99 becomes 0x2E.
      d.bits[static_cast<size_t>(y) * 8 + x / 2] =
          static_cast<uint8_t>(colorOf(row[x]) << 4 | colorOf(row[x + 1]));
    }
  return d;
}

gdi::Dib logo() {
  constexpr int kWidth = 80, kHeight = 24;
  gdi::Dib d = gdi::makeDib(kWidth, kHeight, 8, driver::kBiRle8);
  standardTable(d);
  // Each row as runs of one colour, bottom row first.
  for (int y = kHeight - 1; y >= 0; --y) {
    const std::string row = kLogo[y];
    for (size_t x = 0; x < row.size();) {
      // A run has at least one pixel, because a count of zero marks an escape in RLE8, and at most
      // 255, because the count is one byte.
      size_t n = 1;
      while (x + n < row.size() && row[x + n] == row[x] && n < 255) ++n;
      // A run is its count, then its colour index: the third string starts with seven '0' and six
      // 'c', which gives the bytes 7, 0, 6, 12.
      d.bits.push_back(static_cast<uint8_t>(n));
      d.bits.push_back(static_cast<uint8_t>(colorOf(row[x])));
      x += n;
    }
    // Zero, zero is the end-of-line escape; a decoder needs it to move up to the next scan.
    d.bits.push_back(0);
    d.bits.push_back(0);
  }
  // Zero, one ends the bitmap, once after the last scan.
  d.bits.push_back(0);
  d.bits.push_back(1);
  driver::BITMAPINFOHEADER h = d.header();
  // A compressed bitmap's size does not follow from its width and height, so the header gets it
  // once the last byte is in. The change is made to a local copy, which setHeader must put back.
  h.biSizeImage = static_cast<uint32_t>(d.bits.size());
  d.setHeader(h);
  return d;
}

gdi::Dib gradient() {
  constexpr int kWidth = 192, kHeight = 96;
  // A scan is 192 * 3 = 576 bytes, already a multiple of four, so the rows below are addressed
  // without padding. Another width could need some.
  gdi::Dib d = gdi::makeDib(kWidth, kHeight, 24);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // Row 0 of the file is the bottom of the picture: red grows to the right, green toward
      // the top, blue along the diagonal.
      uint8_t* p = d.bits.data() + static_cast<size_t>(y) * kWidth * 3 + 3 * static_cast<size_t>(x);
      // The bytes are blue, green, red. Each divisor is the largest value its dividend reaches, so
      // 255 is met exactly at the far edge: the bottom right pixel (191, 0) gets blue 191 * 255 /
      // 286 = 170, green 0 and red 255.
      p[0] = static_cast<uint8_t>((x + y) * 255 / (kWidth + kHeight - 2));
      p[1] = static_cast<uint8_t>(y * 255 / (kHeight - 1));
      p[2] = static_cast<uint8_t>(x * 255 / (kWidth - 1));
    }
  return d;
}

namespace {

struct ScenePicture {
  std::string_view fileName;
  gdi::Dib (*draw)();
};
// Writing and lookup both read this table, so a picture added here is available under the same
// name in both.
constexpr std::array<ScenePicture, 3> kScenePictures = {{
    {"wallpaper.bmp", wallpaperTile},
    {"logo.bmp", logo},
    {"gradient.bmp", gradient},
}};

}  // namespace

void writeScenePictures(const std::string& folder) {
  const std::filesystem::path dir(folder);
  for (const ScenePicture& p : kScenePictures)
    gdi::writeBmp(p.draw(), (dir / std::string(p.fileName)).string());
}

// The name must match exactly, case included, and come without the `scene:` prefix; an unknown one
// gives nothing.
std::optional<gdi::Dib> scenePicture(std::string_view fileName) {
  for (const ScenePicture& p : kScenePictures)
    if (p.fileName == fileName) return p.draw();
  return std::nullopt;
}

}  // namespace orvane::tools
