#pragma once

#include <cstdint>

// Byte positions of the physical colours, pens and brushes GDI keeps for the driver. The S3
// builds and the 32768-colour build lay them out differently.
namespace orvane::driver {

// LOGBRUSH styles and the kinds a physical brush records.
inline constexpr uint16_t kBrushStyleSolid = 0;
inline constexpr uint16_t kBrushStyleHollow = 1;
inline constexpr uint16_t kBrushStyleHatched = 2;
inline constexpr uint16_t kBrushStylePattern = 3;

inline constexpr uint8_t kBrushSolid = 0;
inline constexpr uint8_t kBrushHollow = 1;
inline constexpr uint8_t kBrushMonoPattern = 2;
inline constexpr uint8_t kBrushTwoColor = 4;
inline constexpr uint8_t kBrushColorPattern = 5;

inline constexpr uint16_t kPenStyleNull = 5;
inline constexpr uint8_t kPenNull = 5;
inline constexpr uint8_t kPenSolid = 0;

// REALIZEOBJECT's object kinds.
inline constexpr int16_t kObjectPen = 1;
inline constexpr int16_t kObjectBrush = 2;
inline constexpr int16_t kObjectFont = 3;

// A control byte with bit 7 set makes a logical colour a direct index.
inline constexpr uint32_t kDirectIndexBit = 0x80000000u;

// S3 builds.
namespace s3pen {
inline constexpr int kStyle = 0;
inline constexpr int kColor = 1;
inline constexpr int kLight = 2;
inline constexpr int kBytes = 3;
}  // namespace s3pen

namespace s3brush {
inline constexpr int kKind = 0;
inline constexpr int kColor = 1;
inline constexpr int kMono = 2;        // 8 rows
inline constexpr int kZeroIndex = 10;  // colour of 0 bits of a two-colour pattern
inline constexpr int kOneIndex = 11;   // colour of 1 bits
inline constexpr int kColorView = 12;  // 8 x 8 index bytes
inline constexpr int kZeroLight = 76;
inline constexpr int kOneLight = 77;
inline constexpr int kFlags = 78;
inline constexpr int kHatchRows = 79;  // 8 rows
inline constexpr int kBytes = 87;
// A solid index fills bytes 12-83, over the light bytes and into the hatch rows.
inline constexpr int kSolidFillEnd = 84;

inline constexpr uint8_t kFlagSingleColor = 0x80;
inline constexpr uint8_t kFlagMonoBitmap = 0x40;
}  // namespace s3brush

// The 32768-colour build.
namespace pen15 {
inline constexpr int kStyle = 0;
inline constexpr int kPixel = 1;  // 16-bit, low byte first
inline constexpr int kLight = 4;
inline constexpr int kBytes = 5;
}  // namespace pen15

namespace brush15 {
inline constexpr int kKind = 0;
inline constexpr int kPixel = 1;
inline constexpr int kLight = 4;
inline constexpr int kMono = 5;  // 8 rows
inline constexpr int kZeroPixel = 13;
inline constexpr int kOnePixel = 17;
inline constexpr int kColorPattern = 21;  // 8 rows of 8 low bytes, then 8 high bytes
inline constexpr int kZeroLight = 149;
inline constexpr int kOneLight = 150;
inline constexpr int kBytes = 151;
}  // namespace brush15

// Physical colour of the 32768-colour build: pixel value, blue, light flag.
namespace color15 {
inline constexpr int kPixel = 0;
inline constexpr int kBlue = 2;
inline constexpr int kLight = 3;
}  // namespace color15

}  // namespace orvane::driver
