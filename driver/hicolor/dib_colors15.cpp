/*
 * Fills the lookups a set uses to turn DIB pixels into 16-bit values and light flags, and supplies
 * the fixed colour table a get writes into the DIB. A set translates the colours it finds in the
 * DIB. A get ignores them and writes its own, in the order the Reduce functions number their
 * results, so the two must change together.
 */
#include "driver/hicolor/dib_colors15.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr RGBQUAD kBlack{0, 0, 0, 0};
constexpr RGBQUAD kWhite{0xFF, 0xFF, 0xFF, 0};

// The 16-entry table (blue, green, red).
constexpr RGBQUAD kReadBack16[16] = {
    {0x00, 0x00, 0x00, 0}, {0x00, 0x00, 0x80, 0}, {0x00, 0x80, 0x00, 0}, {0x00, 0x80, 0x80, 0},
    {0x80, 0x00, 0x00, 0}, {0x80, 0x00, 0x80, 0}, {0x80, 0x80, 0x00, 0}, {0x80, 0x80, 0x80, 0},
    {0xC0, 0xC0, 0xC0, 0}, {0x00, 0x00, 0xFF, 0}, {0x00, 0xFF, 0x00, 0}, {0x00, 0xFF, 0xFF, 0},
    {0xFF, 0x00, 0x00, 0}, {0xFF, 0x00, 0xFF, 0}, {0xFF, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0xFF, 0},
};

// The 256-entry table: r × 32 + g × 4 + b.
constexpr uint8_t kLevels8[8] = {0x00, 0x25, 0x48, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
constexpr uint8_t kLevels4[4] = {0x00, 0x55, 0xAA, 0xFF};

}  // namespace

void BuildSetTables15(Driver& d, const DibFormat& f, SetTables15& t) {
  // The tables outlive a call, so values from an earlier DIB are cleared first.
  t.pixel.fill(0);
  t.light.fill(0);
  if (f.tableEntries == 0) return;
  const auto* quads = reinterpret_cast<const RGBQUAD*>(
      d.mem.span(ColorTableAt(f), static_cast<uint32_t>(f.tableEntries) * sizeof(RGBQUAD)));
  for (int i = 0; i < f.tableEntries; ++i) {
    const Color15 c = RGBToColor15(quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue);
    t.pixel[static_cast<size_t>(i)] = c.pixel;
    t.light[static_cast<size_t>(i)] = c.light;
  }
}

RGBQUAD ReadBackColor(int bitCount, bool monoBitmap, int i) {
  const int last = ReadBackEntries(bitCount) - 1;
  // For a monochrome bitmap the last entry is white because a set bit is stored as the highest
  // pixel value, 255 at 8 bits.
  if (bitCount == 1 || monoBitmap) return i == last ? kWhite : kBlack;
  if (bitCount == 4) return kReadBack16[i & 15];
  // Index 227 is 7 × 32 + 0 × 4 + 3, giving red 0xFF, green 0x00 and blue 0xFF, stored blue first.
  return {kLevels4[i & 3], kLevels8[(i >> 2) & 7], kLevels8[(i >> 5) & 7], 0};
}

void WriteReadBackTable(Driver& d, const DibFormat& f, bool monoBitmap) {
  const int entries = ReadBackEntries(f.bitCount);
  if (entries == 0) return;
  auto* quads = reinterpret_cast<RGBQUAD*>(
      d.mem.span(ColorTableAt(f), static_cast<uint32_t>(entries) * sizeof(RGBQUAD)));
  for (int i = 0; i < entries; ++i) quads[i] = ReadBackColor(f.bitCount, monoBitmap, i);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
