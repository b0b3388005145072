/*
 * Turns logical pens and brushes into the byte records that drawing works from, writing straight
 * into the caller's buffer. A colour is either taken as a palette index or matched against the
 * reserved colours, and for a solid brush the match decides between one flat index, a black and
 * white dither and an 8 x 8 colour dither. Every finished brush also carries monochrome rows
 * beside its colour data. Indices are stored as logical ones, before any palette translation.
 */
#include "driver/color/pen_brush.h"

#include <cstring>

#include "driver/color/brush_tables.h"
#include "driver/color/color_dither.h"
#include "driver/color/color_match.h"
#include "driver/color/color_state.h"
#include "driver/color/mono_dither.h"
#include "driver/color/pattern_bitmap.h"
#include "driver/color/physical_objects.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using namespace s3brush;

constexpr uint32_t kControlBit4 = 0x10000000u;

uint8_t lightByte(bool light) {
  return light ? 0xFF : 0x00;
}

// Monochrome views of every pattern but a hatch draw 0 bits white and 1 bits black.
void setWhiteBlack(uint8_t* out) {
  out[kZeroIndex] = 0xFF;
  out[kOneIndex] = 0x00;
  out[kZeroLight] = 0xFF;
  out[kOneLight] = 0x00;
}

// One index fills the brush; the drawing paths then need no pattern.
void fillSingleColor(uint8_t* out, uint8_t index) {
  out[kColor] = index;
  // The fill covers bytes 12 to 83, which takes in the light bytes at 76 and 77 and the flags at
  // 78, so the flags have to be written after it. The monochrome rows at 2 to 9 are out of its
  // reach.
  std::memset(out + kColorView, index, kSolidFillEnd - kColorView);
  out[kFlags] = kFlagSingleColor;
}

void solidBrush(Driver& d, uint32_t color, uint8_t style, uint8_t* out, BrushOrigin origin) {
  const DataSegment& ds = d.ds;
  // With this bit cleared, a colour whose control byte was 0x10 alone is matched as RGB; any other
  // control bit makes the low byte an index.
  color &= ~kControlBit4;
  const bool paletteIndex = controlOf(color) != 0;
  uint8_t red = redOf(color), green = greenOf(color), blue = blueOf(color);
  if (paletteIndex) {
    // The monochrome view follows what the hardware palette shows for the index.
    const int entry = ds.color.paletteXlat[static_cast<uint8_t>(color)];
    // The shadow holds 6-bit DAC levels, so each is scaled back to 8 bits: 63 becomes 252, not
    // 255.
    red = static_cast<uint8_t>(ds.color.dacShadow[entry * 3] << 2);
    green = static_cast<uint8_t>(ds.color.dacShadow[entry * 3 + 1] << 2);
    blue = static_cast<uint8_t>(ds.color.dacShadow[entry * 3 + 2] << 2);
  }
  uint8_t rows[8];
  IntensityDither(IntensityLevel(red, green, blue), rows);
  out[kKind] = style;
  setWhiteBlack(out);

  // A hollow brush keeps its kind whatever its colour, so that no path fills with it.
  const bool hollow = style == kBrushHollow;
  if (paletteIndex) {
    // The index goes in as given, not through paletteXlat; TranslateBrush maps it later in a copy.
    fillSingleColor(out, static_cast<uint8_t>(color));
  } else {
    const ColorMatchRGB m = MatchColorRGB(ds, color);
    if (m.rgb == (color & 0x00FFFFFFu)) {
      fillSingleColor(out, m.index);
    } else if (red == green && green == blue) {
      // A grey between two reserved ones: black and white, white where the dither has 1s.
      if (!hollow) out[kKind] = kBrushTwoColor;
      // setWhiteBlack draws 0 bits white, so the rows are inverted: a dither row of 0xA0 becomes
      // 0x5F, whose two clear bits are the white pixels.
      for (uint8_t& row : rows) row = static_cast<uint8_t>(~row);
      out[kFlags] = 0;
    } else {
      if (!hollow) out[kKind] = kBrushColorPattern;
      out[kColor] = m.index;
      uint8_t cells[64];
      ColorDither(ds, red, green, blue, cells);
      alignCells(cells, out + kColorView, origin);
      out[kFlags] = 0;
    }
  }
  alignMonoRows(rows, out + kMono, origin);
}

// The hatch number indexes both row tables unchecked, so it must be below kHatchCount;
// RealizeBrushOf makes a solid brush of the others.
void hatchedBrush(Driver& d, uint32_t color, int hatch, api::FarPtr lpBackground, uint8_t* out,
                  BrushOrigin origin) {
  uint8_t fore;
  bool foreLight;
  if (color & kDirectIndexBit) {
    fore = static_cast<uint8_t>(color);
    foreLight = IsLightIndex(d.ds, fore);
  } else {
    const ColorMatchRGB m = MatchColorRGB(d.ds, color);
    fore = m.index;
    foreLight = m.mono != 0;
  }
  // The background is already a physical colour: its index, then a byte whose bit 0 marks it as
  // light.
  const uint8_t* background = d.mem.span(lpBackground, 2);
  const uint8_t back = background[0];
  out[kKind] = kBrushTwoColor;
  out[kOneIndex] = fore;
  out[kOneLight] = lightByte(foreLight);
  out[kZeroIndex] = back;
  out[kZeroLight] = lightByte(background[1] & 1);
  const uint8_t* rows = kHatchColorRows[hatch];
  for (int r = 0; r < 8; ++r) {
    // Bit 7 is the leftmost pixel: a row of 0x81 puts fore in columns 0 and 7 and back in the six
    // between.
    for (int c = 0; c < 8; ++c) out[kColorView + r * 8 + c] = (rows[r] & (0x80 >> c)) ? fore : back;
    out[kHatchRows + r] = rows[r];
  }
  alignMonoRows(kHatchMonoRows[hatch], out + kMono, origin);
  out[kFlags] = 0;
}

bool patternBrush(Driver& d, api::FarPtr lpBitmap, uint8_t* out, BrushOrigin origin) {
  PatternSource source;
  if (!ReadPatternBitmap(d, lpBitmap, source)) return false;
  setWhiteBlack(out);
  if (source.monochrome) {
    out[kKind] = kBrushMonoPattern;
    alignMonoRows(source.monoRows, out + kMono, origin);
    out[kFlags] = kFlagMonoBitmap;
    return true;
  }
  uint8_t cells[64];
  for (int i = 0; i < 64; ++i) cells[i] = static_cast<uint8_t>(source.pixels[i]);
  uint8_t* view = out + kColorView;
  alignCells(cells, view, origin);
  out[kKind] = kBrushColorPattern;
  out[kColor] = 1;
  // These bits are read from the view after alignment, so they already follow the origin and must
  // not pass through alignMonoRows as well.
  for (int r = 0; r < 8; ++r) {
    uint8_t bits = 0;
    for (int c = 0; c < 8; ++c)
      if (IsLightIndex(d.ds, view[r * 8 + c])) bits |= static_cast<uint8_t>(0x80 >> c);
    out[kMono + r] = bits;
  }
  out[kFlags] = 0;
  return true;
}

}  // namespace

void RealizePen(Driver& d, const LOGPEN& pen, uint8_t* out) {
  // Every pen draws solid and one pixel wide.
  out[s3pen::kStyle] = pen.lopnStyle == kPenStyleNull ? kPenNull : kPenSolid;
  if (pen.lopnColor & kDirectIndexBit) {
    out[s3pen::kColor] = static_cast<uint8_t>(pen.lopnColor);
    out[s3pen::kLight] = 0x00;
  } else {
    const ColorMatchRGB m = MatchColorRGB(d.ds, pen.lopnColor);
    out[s3pen::kColor] = m.index;
    out[s3pen::kLight] = lightByte(m.mono);
  }
}

void S3Brushes::solid(Driver& d, uint32_t color, uint8_t kind, uint8_t* out, BrushOrigin origin) {
  solidBrush(d, color, kind, out, origin);
}

void S3Brushes::hatched(Driver& d, uint32_t color, int hatch, api::FarPtr lpBackground,
                        uint8_t* out, BrushOrigin origin) {
  hatchedBrush(d, color, hatch, lpBackground, out, origin);
}

// On false nothing has been written to out, and REALIZEOBJECT returns 0.
bool S3Brushes::pattern(Driver& d, api::FarPtr lpBitmap, uint8_t* out, BrushOrigin origin) {
  return patternBrush(d, lpBitmap, out, origin);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
