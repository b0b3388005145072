/*
 * Maps the logical palette indices inside pens, drawing modes and brushes to hardware indices
 * through paletteXlat. Each function copies the caller's object into its own buffer in ColorState
 * and changes the index bytes only there, so the original keeps its logical indices and can be
 * translated afresh after the table changes. Brushes without indices of their own to map come back
 * uncopied.
 */
#include "driver/color/translate.h"

#include <cstring>

#include "driver/color/color_state.h"
#include "driver/color/physical_objects.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// Where DRAWMODE keeps the hardware indices of its background and text colours.
constexpr int kDrawModeBkColor = 4;
constexpr int kDrawModeTextColor = 8;

void translateByte(const ColorState& c, uint8_t& index) {
  index = c.paletteXlat[index];
}

}  // namespace

api::FarPtr TranslatePen(Driver& d, api::FarPtr lpPen) {
  if (lpPen.isNull()) return lpPen;
  ColorState& c = d.ds.color;
  std::memcpy(c.penCopy, d.mem.span(lpPen, kPenCopyBytes), kPenCopyBytes);
  translateByte(c, c.penCopy[s3pen::kColor]);
  return d.far(c.penCopy);
}

api::FarPtr TranslateDrawMode(Driver& d, api::FarPtr lpDrawMode) {
  if (lpDrawMode.isNull()) return lpDrawMode;
  ColorState& c = d.ds.color;
  std::memcpy(c.drawModeCopy, d.mem.span(lpDrawMode, kDrawModeCopyBytes), kDrawModeCopyBytes);
  translateByte(c, c.drawModeCopy[kDrawModeBkColor]);
  translateByte(c, c.drawModeCopy[kDrawModeTextColor]);
  return d.far(c.drawModeCopy);
}

api::FarPtr TranslateBrush(Driver& d, api::FarPtr lpBrush) {
  if (lpBrush.isNull()) return lpBrush;
  // The low four bits hold the kind: 2 is returned as it is, while 0, 1, 4 and 5 go on to be
  // copied.
  const uint8_t kind = *d.mem.span(lpBrush, 1) & 0x0F;
  // Kinds with bit 1 take their colours from the drawing mode.
  if (kind & 0x02) return lpBrush;
  if (kind != kBrushSolid && kind != kBrushHollow && kind != kBrushTwoColor &&
      kind != kBrushColorPattern)
    return lpBrush;
  ColorState& c = d.ds.color;
  uint8_t* copy = c.brushCopy;
  std::memcpy(copy, d.mem.span(lpBrush, kBrushCopyBytes), kBrushCopyBytes);
  // A two-colour brush has just its 0-bit and 1-bit indices mapped; its other bytes are copied
  // unchanged.
  if (kind == kBrushTwoColor) {
    translateByte(c, copy[s3brush::kZeroIndex]);
    translateByte(c, copy[s3brush::kOneIndex]);
  } else {
    translateByte(c, copy[s3brush::kColor]);
    if (kind == kBrushColorPattern)
      for (int i = 0; i < 64; ++i) translateByte(c, copy[s3brush::kColorView + i]);
  }
  return d.far(copy);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
