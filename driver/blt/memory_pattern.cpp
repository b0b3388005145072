#include "driver/blt/memory_pattern.h"

#include <cstring>

#include "driver/blt/blt_state.h"
#include "driver/color/physical_objects.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint16_t kPatternOffset = offsetof(BitBltRecord, pattern);

void pointAt(BitBltRecord& rec, api::FarPtr record, int offset) {
  rec.patternPointer = (record + static_cast<int32_t>(kPatternOffset + offset)).raw();
}

// An 8 x 8 pattern from monochrome rows (leftmost pixel in the most significant bit): 1 bits
// take `one`, 0 bits `zero`. One byte a cell, or (planes 2) rows of 8 low bytes and 8 high.
void twoColourCells(const uint8_t* rows, uint16_t zero, uint16_t one, int planes, uint8_t* out) {
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 8; ++c) {
      const uint16_t v = ((rows[r] >> (7 - c)) & 1) ? one : zero;
      if (planes == 2) {
        out[16 * r + c] = static_cast<uint8_t>(v);
        out[16 * r + 8 + c] = static_cast<uint8_t>(v >> 8);
      } else {
        out[8 * r + c] = static_cast<uint8_t>(v);
      }
    }
}

bool prepareS3(Driver& d, api::FarPtr brush, api::FarPtr drawMode, bool dstColor,
               api::FarPtr record, BitBltRecord& rec) {
  const uint8_t* b = d.mem.span(brush, s3brush::kBytes);
  const uint8_t kind = b[s3brush::kKind] & 0x0F;
  const uint8_t flags = b[s3brush::kFlags];
  if (kind == kBrushHollow) return false;
  rec.brushFlags = flags;
  uint8_t* out = rec.pattern;
  // Solid and two-colour brushes carry both forms with their own colours. A two-colour
  // brush is drawn on colour bitmaps as on the screen, from its monochrome view in its two
  // colours: a dithered grey has no colour view, a hatch's is neither turned to the origin
  // nor laid out like its monochrome view.
  if (kind == kBrushSolid || kind == kBrushTwoColor) {
    std::memcpy(out, b, s3brush::kBytes);
    // A solid brush's one colour is its colour byte, which a translated copy carries.
    if (dstColor && kind == kBrushSolid)
      std::memset(out + s3brush::kColorView, b[s3brush::kColor], 64);
    if (dstColor && kind == kBrushTwoColor)
      twoColourCells(b + s3brush::kMono, b[s3brush::kZeroIndex], b[s3brush::kOneIndex], 1,
                     out + s3brush::kColorView);
    pointAt(rec, record, dstColor ? s3brush::kColorView : s3brush::kMono);
    return true;
  }
  if (flags & s3brush::kFlagMonoBitmap) {
    // A monochrome pattern is drawn in the DRAWMODE colours: 1 bits the background colour.
    if (drawMode.isNull()) return false;
    const uint8_t* dm = d.mem.span(drawMode, sizeof(DRAWMODE));
    const uint8_t* bk = dm + offsetof(DRAWMODE, bkColor);
    const uint8_t* text = dm + offsetof(DRAWMODE, TextColor);
    const uint8_t* rows = b + s3brush::kMono;
    if (dstColor) {
      twoColourCells(rows, text[0], bk[0], 1, out);
    } else {
      const uint8_t one = (bk[1] & 1) ? 0xFF : 0x00;
      const uint8_t zero = (text[1] & 1) ? 0xFF : 0x00;
      for (int r = 0; r < 8; ++r)
        out[r] = static_cast<uint8_t>((rows[r] & one) | (~rows[r] & zero));
    }
    pointAt(rec, record, 0);
    return true;
  }
  // Colour patterns.
  if (dstColor) {
    std::memcpy(out, b, s3brush::kBytes);
    pointAt(rec, record, s3brush::kColorView);
    return true;
  }
  const auto& mono = d.ds.blt.monoOfIndex;
  for (int r = 0; r < 8; ++r) {
    uint8_t row = 0;
    for (int c = 0; c < 8; ++c)
      row = static_cast<uint8_t>(row | (mono[b[s3brush::kColorView + 8 * r + c]] & 1) << (7 - c));
    out[r] = row;
  }
  pointAt(rec, record, 0);
  return true;
}

// The 32768-colour build draws colour destinations on the engine path, except the raster
// operations the engine has no plan for, which come to the memory routine with a colour
// pattern of 8 rows of 8 low and 8 high bytes, built from the brush as the screen draws it.
// Monochrome destinations take the brush's monochrome view.
bool prepareHiColor(Driver& d, api::FarPtr brush, api::FarPtr drawMode, bool dstColor,
                    api::FarPtr record, BitBltRecord& rec) {
  const uint8_t* b = d.mem.span(brush, brush15::kBytes);
  const uint8_t kind = b[brush15::kKind] & 0x0F;
  if (kind == kBrushHollow) return false;
  rec.brushFlags = 0;
  pointAt(rec, record, 0);
  if (!dstColor) {
    std::memcpy(rec.pattern, b + brush15::kMono, 8);
    return true;
  }
  auto pixelAt = [](const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); };
  const uint8_t* rows = b + brush15::kMono;
  switch (kind) {
    case kBrushSolid: {
      const uint16_t c = pixelAt(b + brush15::kPixel);
      twoColourCells(rows, c, c, 2, rec.pattern);
      return true;
    }
    case kBrushTwoColor:
      twoColourCells(rows, pixelAt(b + brush15::kZeroPixel), pixelAt(b + brush15::kOnePixel), 2,
                     rec.pattern);
      return true;
    case kBrushMonoPattern: {
      if (drawMode.isNull()) return false;
      const DRAWMODE dm = d.mem.load<DRAWMODE>(drawMode);
      twoColourCells(rows, static_cast<uint16_t>(dm.TextColor), static_cast<uint16_t>(dm.bkColor),
                     2, rec.pattern);
      return true;
    }
    case kBrushColorPattern: std::memcpy(rec.pattern, b + brush15::kColorPattern, 128); return true;
    default: return false;
  }
}

}  // namespace

bool prepareMemoryPattern(Driver& d, api::FarPtr brush, api::FarPtr drawMode, bool dstColor,
                          api::FarPtr record, BitBltRecord& rec) {
  if (brush.isNull()) return false;
  if constexpr (kHiColor)
    return prepareHiColor(d, brush, drawMode, dstColor, record, rec);
  else
    return prepareS3(d, brush, drawMode, dstColor, record, rec);
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
