#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "driver/core/records.h"
#include "gdi/dib.h"
#include "gdi/font_mapper.h"
#include "gdi/shapes/region.h"

// The logical objects a device context selects: what an application created, before any
// driver realized it. Widths and heights are in logical units.
namespace orvane::gdi {

inline constexpr uint16_t kBrushSolid = 0, kBrushNull = 1, kBrushHatched = 2, kBrushPattern = 3,
                          kBrushDibPattern = 5;
inline constexpr uint16_t kPenInsideFrame = 6;

struct PenObject {
  driver::LOGPEN pen{};
};
struct BrushObject {
  driver::LOGBRUSH brush{};
  std::shared_ptr<const Dib> pattern;  // a DIB pattern brush's bitmap
};
struct FontObject {
  LogFont font;  // height and width logical
};
struct PaletteEntry {
  uint8_t red, green, blue, flags;
};
struct PaletteObject {
  std::vector<PaletteEntry> entries;
};
struct RegionObject {
  std::vector<Rect> rects;  // logical, not overlapping
};

using GdiObject = std::variant<PenObject, BrushObject, FontObject, PaletteObject, RegionObject>;
using ObjectRef = std::shared_ptr<const GdiObject>;

// COLORREF's kinds, by its high byte.
inline constexpr uint32_t kPaletteIndexFlag = 0x01000000;
inline constexpr uint32_t kPaletteRgbFlag = 0x02000000;

}  // namespace orvane::gdi
