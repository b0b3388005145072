#pragma once

#include <cstdint>

#include "driver/hicolor/dib_colors15.h"

// The scan routines of DEVICEBITMAPBITS: one DIB scan against one row of a 16-bit bitmap (its
// low plane, and the high plane planeBytes further) or of a monochrome bitmap, chosen once
// per call by direction, DIB pixel size and bitmap kind.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

struct Scan15 {
  int width;            // pixels converted: min(biWidth, bmWidth)
  int bmWidth;          // a set keeps the bitmap's pixels from width on
  uint32_t planeBytes;  // bmWidthBytes
  const SetTables15* tables;
};

// Set: the first `width` pixels of a DIB scan into the bitmap row.
using SetScan15 = void (*)(const Scan15&, const uint8_t* dib, uint8_t* row);
// Get: the bitmap row into the first pixels of a DIB scan; the bytes after them keep their
// values, the low bits of a partial last byte are 0.
using GetScan15 = void (*)(const Scan15&, const uint8_t* row, uint8_t* dib);

SetScan15 SetScanRoutine15(int dibBits, bool monoBitmap);
GetScan15 GetScanRoutine15(int dibBits, bool monoBitmap);

// Bytes of a DIB scan that `width` pixels of `dibBits` bits take.
constexpr uint32_t DibPixelBytes(int width, int dibBits) {
  return (static_cast<uint32_t>(width) * static_cast<uint32_t>(dibBits) + 7) / 8;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
