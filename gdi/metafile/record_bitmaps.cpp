/*
 * Turns the bitmap bytes inside a metafile record into a Dib that owns its own copy of the bits.
 * Each reader first checks the header against the record's length, then works out where the bits
 * lie and how many there must be, and only then copies them. Sizes that cannot be right end in
 * p.fail, while a sound header in a format not handled gives an empty optional. Packed DIB bits
 * are copied as they stand; Bitmap16 rows are turned over and widened to the DIB's scan.
 */
#include "gdi/metafile/record_bitmaps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orvane::gdi::metafile {

namespace {

// The 16 colours of the standard display palette, by index, as Windows 2's colour bitmaps
// hold them.
constexpr driver::RGBQUAD kStandard16[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}};

}  // namespace

std::optional<Dib> packedDib(const Params& p, size_t at, uint16_t usage, const DeviceContext& dc) {
  p.need(at + 4, "its bitmap header");
  // Params reads words by index, low word first here, so `at` must be even.
  const uint32_t size = p.u16(at / 2) | static_cast<uint32_t>(p.u16(at / 2 + 1)) << 16;
  driver::BITMAPINFOHEADER h{};
  size_t tableAt = 0;
  int entryBytes = 4;
  if (size == 12) {
    p.need(at + 12, "its bitmap core header");
    h.biSize = 40;
    h.biWidth = p.u16(at / 2 + 2);
    h.biHeight = p.u16(at / 2 + 3);
    h.biPlanes = p.u16(at / 2 + 4);
    h.biBitCount = p.u16(at / 2 + 5);
    tableAt = at + 12;
    entryBytes = 3;
  } else if (size >= 40 && size <= 124) {
    // A longer header must be present in full, but only its first 40 bytes are kept; the colour
    // table starts after all of it.
    p.need(at + size, "its bitmap header");
    const std::span<const uint8_t> b = p.span(at, 40);
    std::memcpy(&h, b.data(), 40);
    h.biSize = 40;
    tableAt = at + size;
  } else {
    p.fail("its bitmap header size " + std::to_string(size) + " is neither 12 nor 40");
  }
  // The lower bound on the height also protects std::abs below, which has no result for the most
  // negative value.
  if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight < -32767 ||
      h.biHeight > 32767)
    p.fail("its bitmap of " + std::to_string(h.biWidth) + " x " + std::to_string(h.biHeight) +
           " pixels is outside 1 to 32767 each way");
  if (h.biCompression != 0 || (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 &&
                               h.biBitCount != 24))
    return std::nullopt;
  // Palette indices are 16-bit words whichever header came before, so this replaces both the 4 and
  // the 3 byte entry.
  if (usage == kDibPalColors) entryBytes = 2;
  uint32_t colors = 0;
  if (h.biBitCount <= 8) {
    colors = 1u << h.biBitCount;
    // A count of 0 or one above the depth's maximum means the full table.
    if (h.biClrUsed > 0 && h.biClrUsed < colors) colors = h.biClrUsed;
  }
  const size_t bitsAt = tableAt + size_t{colors} * entryBytes;
  // Scans fill whole 32-bit units: 10 pixels of 4 bits are 40 bits, rounded up to 64, so 8 bytes.
  const uint64_t scan = ((uint64_t(h.biWidth) * h.biBitCount + 31) & ~uint64_t{31}) / 8;
  const uint64_t bits = scan * uint64_t(std::abs(h.biHeight));
  // Testing bitsAt first keeps the subtraction from wrapping below zero.
  if (bitsAt > p.bytes() || bits > p.bytes() - bitsAt)
    p.fail("its bitmap's colours and bits need " + std::to_string(bitsAt - at + bits) +
           " bytes, the record holds " + std::to_string(p.bytes() - std::min(at, p.bytes())) +
           " after the header");
  // The DIB is sized by the height without its sign; the header set next keeps the sign, which
  // tells top-down rows from bottom-up ones.
  Dib d = makeDib(h.biWidth, std::abs(h.biHeight), h.biBitCount);
  d.setHeader(h);
  for (uint32_t i = 0; i < colors; ++i) {
    driver::RGBQUAD q{};
    const size_t e = tableAt + size_t{i} * entryBytes;
    if (entryBytes == 2) {
      q = dc.paletteColor(p.u16(e / 2));
    } else {
      q = {p.u8(e), p.u8(e + 1), p.u8(e + 2), 0};
    }
    d.setColor(static_cast<int>(i), q);
  }
  const std::span<const uint8_t> b = p.span(bitsAt, static_cast<size_t>(bits));
  d.bits.assign(b.begin(), b.end());
  return d;
}

std::optional<Dib> bitmap16(const Params& p, size_t at, size_t bitsAt, driver::RGBQUAD zero,
                            driver::RGBQUAD one) {
  p.need(at + 10, "its bitmap header");
  const int width = p.i16(at / 2 + 1), height = p.i16(at / 2 + 2);
  const int widthBytes = p.i16(at / 2 + 3);
  const int planes = p.u8(at + 8), bitsPixel = p.u8(at + 9);
  if (width <= 0 || height <= 0)
    p.fail("its bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is outside 1 to 32767 each way");
  const bool mono = planes == 1 && bitsPixel == 1;
  const bool planar16 = planes == 4 && bitsPixel == 1;
  const bool packed16 = planes == 1 && bitsPixel == 4;
  if (!mono && !planar16 && !packed16) return std::nullopt;
  // Each plane's scan is a whole number of words; the record's width in bytes must hold it.
  const int planeScan = (width * bitsPixel + 15) / 16 * 2;
  // As planeScan is at least 2, this also refuses a zero or negative width in bytes before it is
  // cast to unsigned.
  if (widthBytes < planeScan)
    p.fail("its bitmap's scans of " + std::to_string(widthBytes) + " bytes are shorter than " +
           std::to_string(width) + " pixels");
  // Four planes at the largest sizes pass the range of a signed 32-bit int, hence 64 bits.
  const uint64_t need = uint64_t(widthBytes) * planes * uint64_t(height);
  if (bitsAt > p.bytes() || need > p.bytes() - bitsAt)
    p.fail("its bitmap's bits need " + std::to_string(need) + " bytes, the record holds " +
           std::to_string(p.bytes() - std::min(bitsAt, p.bytes())));
  const std::span<const uint8_t> bits = p.span(bitsAt, static_cast<size_t>(need));
  Dib d = makeDib(width, height, mono ? 1 : 4);
  const size_t scan = ((size_t(width) * (mono ? 1 : 4) + 31) & ~size_t{31}) / 8;
  if (mono) {
    d.setColor(0, zero);
    d.setColor(1, one);
  } else {
    for (int i = 0; i < 16; ++i) d.setColor(i, kStandard16[i]);
  }
  for (int y = 0; y < height; ++y) {
    // The DIB's rows go bottom up.
    uint8_t* row = d.bits.data() + size_t(height - 1 - y) * scan;
    if (!planar16) {
      // Source scans end on a word and DIB scans on a double word, so 10 mono pixels copy 2 bytes
      // into a row of 4.
      std::memcpy(row, bits.data() + size_t(y) * widthBytes, std::min<size_t>(scan, size_t(planeScan)));
      continue;
    }
    // Four planes of a scan one after another, plane 0 the lowest bit of each index.
    const uint8_t* src = bits.data() + size_t(y) * widthBytes * 4;
    for (int x = 0; x < width; ++x) {
      int v = 0;
      // Pixel 9 is read from bit 6 of byte 1 in each plane.
      for (int plane = 0; plane < 4; ++plane)
        v |= ((src[plane * widthBytes + x / 8] >> (7 - x % 8)) & 1) << plane;
      // Even pixels take the high nibble: 5 then 3 make 0x53. The OR needs the row to start at
      // zero.
      row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 ? v : v << 4));
    }
  }
  return d;
}

}  // namespace orvane::gdi::metafile
