/*
 * Turns a physical brush into pattern bytes held inside the blit record and points the record's
 * far pattern pointer at them. The build selects the brush layout, then brush kind and destination
 * format decide whether the brush is copied whole, with the pointer set to the matching view, or
 * converted to rows or pixels at the start of the pattern field.
 */
#include "driver/blt/memory_pattern.h"

#include <cstring>

#include "driver/blt/blt_state.h"
#include "driver/color/physical_objects.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint16_t kPatternOffset = offsetof(BitBltRecord, pattern);

// The pointer refers to the record's own storage, so `record` must be the far address of this same
// `rec`.
void pointAt(BitBltRecord& rec, api::FarPtr record, int offset) {
  rec.patternPointer = (record + static_cast<int32_t>(kPatternOffset + offset)).raw();
}

bool prepareS3(Driver& d, api::FarPtr brush, api::FarPtr drawMode, bool dstColor,
               api::FarPtr record, BitBltRecord& rec) {
  const uint8_t* b = d.mem.span(brush, s3brush::kBytes);
  const uint8_t kind = b[s3brush::kKind] & 0x0F;
  const uint8_t flags = b[s3brush::kFlags];
  // A hollow brush leaves before the record is touched.
  if (kind == kBrushHollow) return false;
  rec.brushFlags = flags;
  uint8_t* out = rec.pattern;
  // Solid and two-colour brushes carry both forms with their own colours.
  if (kind == kBrushSolid || kind == kBrushTwoColor) {
    std::memcpy(out, b, s3brush::kBytes);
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
      for (int i = 0; i < 64; ++i) out[i] = ((rows[i / 8] >> (7 - i % 8)) & 1) ? bk[0] : text[0];
    } else {
      // Bit 0 of each colour's second byte decides how it looks in monochrome. Row F0h stays F0h
      // with background 1 and text 0, becomes 0Fh with the two reversed, and turns uniform when
      // they are equal.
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
  // Each colour index is reduced to one bit through the table, and column 0 lands in bit 7.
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

// The 32768-colour build draws colour destinations on the engine path, so only monochrome
// destinations get here: they take the brush's monochrome view.
bool prepareHiColor(Driver& d, api::FarPtr brush, bool dstColor, api::FarPtr record,
                    BitBltRecord& rec) {
  if (dstColor) return false;
  const uint8_t* b = d.mem.span(brush, brush15::kBytes);
  if ((b[brush15::kKind] & 0x0F) == kBrushHollow) return false;
  std::memcpy(rec.pattern, b + brush15::kMono, 8);
  // This layout passes on no brush flags, so the field is cleared rather than left with an earlier
  // value.
  rec.brushFlags = 0;
  pointAt(rec, record, 0);
  return true;
}

}  // namespace

bool prepareMemoryPattern(Driver& d, api::FarPtr brush, api::FarPtr drawMode, bool dstColor,
                          api::FarPtr record, BitBltRecord& rec) {
  if (brush.isNull()) return false;
  if constexpr (kHiColor)
    return prepareHiColor(d, brush, dstColor, record, rec);
  else
    return prepareS3(d, brush, drawMode, dstColor, record, rec);
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
