#pragma once

#include <cstdint>
#include <vector>

#include "driver/core/records.h"
#include "gdi/session.h"

// Pens, brushes and colours as GDI gets them from the driver.
namespace orvane::gdi {

// REALIZEOBJECT's object kinds.
inline constexpr int16_t kObjectPen = 1;
inline constexpr int16_t kObjectBrush = 2;
inline constexpr int16_t kObjectFont = 3;

// A physical object in a buffer of GDI's, as the driver left it.
struct PhysicalObject {
  uint32_t size = 0;    // what the size query answered
  uint32_t result = 0;  // what the realization answered (1 done, 0 refused)
  api::FarPtr buffer;   // GDI's buffer: `size` bytes, zero before the driver filled it
  std::vector<uint8_t> bytes;
};

// The far pointer to a device's record as COLORINFO and REALIZEOBJECT take it: the screen's
// PDEVICE, or a BITMAP header.
struct ColorInfoResult {
  uint32_t result = 0;
  uint32_t physical = 0;  // the four bytes the driver stored (bytes it left stay 0)
};

// COLORINFO from logical to physical into a zeroed physical colour of GDI's.
ColorInfoResult colorInfo(Session& s, uint32_t color, api::FarPtr device = {});
// COLORINFO from physical to logical.
uint32_t colorInfoToLogical(Session& s, uint32_t physical, api::FarPtr device = {});

// As GDI realizes objects: a size query, then the realization into a zeroed buffer of that
// size. A brush's record is the LOGBRUSH followed by the physical colour of the background,
// which GDI gets from COLORINFO of `background`; the origin goes x low word, y high word.
PhysicalObject realizePen(Session& s, const driver::LOGPEN& pen);
PhysicalObject realizeBrush(Session& s, const driver::LOGBRUSH& brush, uint32_t background = 0,
                            driver::POINT origin = {0, 0});

// A memory bitmap in GDI's memory for pattern brushes: rows of `widthBytes` bytes (in the
// 32768-colour format each row is its low bytes, then as many high bytes, so pass the plane's
// width), bits in the order the device keeps them.
struct BitmapImage {
  int16_t width = 8, height = 8;
  int16_t widthBytes = 2;
  uint8_t planes = 1, bitsPixel = 1;
  std::vector<uint8_t> bits;  // exactly what the bitmap holds
};
// The BITMAP header's far pointer; its bits sit in a block of their own, exactly as large as
// `bits`, so that any read past them faults.
api::FarPtr createBitmap(Session& s, const BitmapImage& image);

// The logical brush of a pattern: lbColor holds the bitmap's far pointer.
driver::LOGBRUSH patternBrush(api::FarPtr bitmap);

}  // namespace orvane::gdi
