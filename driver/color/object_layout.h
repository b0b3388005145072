#pragma once

#include <cstdint>

#include "driver/color/physical_objects.h"

// Where the drawing code finds what it reads in the physical colours, pens and brushes GDI keeps:
// one description per layout, so the S3 and the 32768-colour forms share their loops.
namespace orvane::driver {

struct ObjectLayout {
  bool wideColors;  // colours are 16-bit pixel values, low byte first

  // Physical pen.
  uint16_t penBytes;
  uint16_t penColor;
  uint16_t penMono;  // 00h or FFh

  // Physical brush.
  uint16_t brushBytes;
  uint16_t brushColor;     // solid colour
  uint16_t brushMonoRows;  // 8 rows, leftmost pixel in the most significant bit
  uint16_t brushZero;      // colour of 0 bits of a two-colour pattern
  uint16_t brushOne;       // colour of 1 bits
  uint16_t brushColorRows;
  uint16_t brushColorRowBytes;  // one row of 8 pixels (both planes in the wide form)
  uint16_t brushZeroMono;       // 00h or FFh
  uint16_t brushOneMono;

  // Physical colour: the byte and bit of its monochrome value.
  uint16_t colorMonoByte;

  uint16_t colorAt(const uint8_t* p) const {
    return wideColors ? static_cast<uint16_t>(p[0] | p[1] << 8) : p[0];
  }
  // The device value in a physical colour held in a 32-bit word.
  uint16_t colorOf(uint32_t physical) const {
    return static_cast<uint16_t>(wideColors ? physical & 0xFFFF : physical & 0xFF);
  }
  // The monochrome value of a physical colour held in a 32-bit word, as 00h or FFh.
  uint8_t monoOf(uint32_t physical) const {
    return ((physical >> (8 * colorMonoByte)) & 1) ? 0xFF : 0x00;
  }
};

inline constexpr ObjectLayout kS3Layout = {false,
                                           s3pen::kBytes,
                                           s3pen::kColor,
                                           s3pen::kLight,
                                           s3brush::kBytes,
                                           s3brush::kColor,
                                           s3brush::kMono,
                                           s3brush::kZeroIndex,
                                           s3brush::kOneIndex,
                                           s3brush::kColorView,
                                           8,
                                           s3brush::kZeroLight,
                                           s3brush::kOneLight,
                                           1};

inline constexpr ObjectLayout kLayout15 = {true,
                                           pen15::kBytes,
                                           pen15::kPixel,
                                           pen15::kLight,
                                           brush15::kBytes,
                                           brush15::kPixel,
                                           brush15::kMono,
                                           brush15::kZeroPixel,
                                           brush15::kOnePixel,
                                           brush15::kColorPattern,
                                           16,
                                           brush15::kZeroLight,
                                           brush15::kOneLight,
                                           color15::kLight};

}  // namespace orvane::driver
