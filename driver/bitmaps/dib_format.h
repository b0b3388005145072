#pragma once

#include <cstdint>
#include <optional>

#include "driver/core/driver.h"
#include "driver/core/records.h"

// What every DIB entry checks of the header GDI passes, and the geometry it derives.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr int kMaxDibExtent = 32767;

struct DibFormat {
  BITMAPINFOHEADER header;
  api::FarPtr info;  // lpBitmapInfo
  int width;         // biWidth, 1-32767
  int height;        // biHeight, 1-32767: bottom-up scans only
  int bitCount;      // 1, 4, 8 or 24
  uint32_t compression;
  int colors;          // n: 2, 16 or 256; 1 for 24 bits
  int tableEntries;    // entries the colour table holds: biClrUsed when 0 < biClrUsed < n
  uint32_t scanBytes;  // ((width * bitCount + 31) & ~31) / 8

  bool runLength() const { return compression == kBiRle8 || compression == kBiRle4; }
  bool packed() const { return bitCount != 24; }
};

// Scan length of a DIB, the product taken in 32 bits.
constexpr uint32_t DibScanBytes(int width, int bitCount) {
  return ((static_cast<uint32_t>(width) * static_cast<uint32_t>(bitCount) + 31) & ~31u) / 8;
}

// The header, or nothing when any rule refuses it: a header outside its object, biSize below
// 40, biWidth or biHeight outside 1-32767, biPlanes not 1, biBitCount not 1, 4, 8 or 24,
// biCompression above 2, RLE8 without 8 bits or RLE4 without 4.
std::optional<DibFormat> ReadDibFormat(Driver& d, api::FarPtr lpBitmapInfo);

// Whether the colour table's entries of `entryBytes` bytes each lie inside the header's object.
bool ColorTableInside(Driver& d, const DibFormat& f, uint32_t entryBytes);
// The colour table's first byte (only meaningful once ColorTableInside said yes).
api::FarPtr ColorTableAt(const DibFormat& f);

// Whether the memory bitmap is one the DIB code converts: monochrome, or colour in the
// device's format, with at least one pixel. In the 32768-colour build every bitmap that is
// not 1/1 is taken to be in its 16-bit format, two planes a scan.
bool InDeviceFormat(const DataSegment& ds, const BITMAP& bm);

inline bool IsMonoBitmap(const BITMAP& bm) {
  return bm.bmPlanes == 1 && bm.bmBitsPixel == 1;
}

// Bytes of a bitmap scan that hold its pixels: in a 16-bit bitmap the whole low plane and the
// high bytes of its pixels.
inline uint32_t BitmapRowBytes(const BITMAP& bm) {
  const uint32_t w = static_cast<uint16_t>(bm.bmWidth);
  if constexpr (kHiColor)
    if (!IsMonoBitmap(bm)) return static_cast<uint16_t>(bm.bmWidthBytes) + w;
  switch (bm.bmBitsPixel) {
    case 1: return (w + 7) / 8;
    case 4: return (w + 1) / 2;
    default: return w;
  }
}

// Bytes from one scan to the next: both planes of a 16-bit bitmap.
inline uint32_t BitmapScanBytes(const BITMAP& bm) {
  const uint32_t wb = static_cast<uint16_t>(bm.bmWidthBytes);
  if constexpr (kHiColor)
    if (!IsMonoBitmap(bm)) return 2 * wb;
  return wb;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
