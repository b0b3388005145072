/*
 * Fills the caller's pen and brush records with 16-bit pixel values and their light flags, writing
 * each field in place by its offset. Brush records also get eight rows of monochrome bits, shifted
 * to the brush origin, and the pixels and flags that their 0 and 1 bits stand for. The
 * HiColorBrushes methods pass straight on to the file-local routines, which keep no state between
 * calls. Only the pattern form reports failure, and then the record has not been written.
 */
#include "driver/color/brush_tables.h"
#include "driver/color/color_model15.h"
#include "driver/color/mono_dither.h"
#include "driver/color/pattern_bitmap.h"
#include "driver/color/physical_objects.h"
#include "driver/hicolor/color15.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using namespace brush15;

constexpr uint16_t kWhite15 = 0x7FFF;

// Stores the low byte first and one byte at a time, so `at` needs no alignment: 7FFFh becomes FFh,
// 7Fh.
void putPixel(uint8_t* at, uint16_t pixel) {
  at[0] = static_cast<uint8_t>(pixel);
  at[1] = static_cast<uint8_t>(pixel >> 8);
}

uint8_t lightByte(bool light) {
  return light ? 0xFF : 0x00;
}

// Monochrome views of every kind but a hatch draw 0 bits white and 1 bits black.
void setWhiteBlack(uint8_t* out) {
  putPixel(out + kZeroPixel, kWhite15);
  putPixel(out + kOnePixel, 0);
  out[kZeroLight] = 0xFF;
  out[kOneLight] = 0x00;
}

void solidBrush(uint32_t color, uint8_t style, uint8_t* out, BrushOrigin origin) {
  out[kKind] = style;
  uint8_t rows[8];
  // The level takes red, green and blue in that order, red being the low byte of color: 0000FFh is
  // pure red.
  IntensityDither(IntensityLevel(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                                 static_cast<uint8_t>(color >> 16)),
                  rows);
  alignMonoRows(rows, out + kMono, origin);
  setWhiteBlack(out);
  // The colour itself is never dithered: every pixel takes the one value.
  const Color15 c = RGBToColor15(color);
  putPixel(out + kPixel, c.pixel);
  out[kLight] = lightByte(c.light);
}

void hatchedBrush(Driver& d, uint32_t color, int hatch, api::FarPtr lpBackground, uint8_t* out,
                  BrushOrigin origin) {
  out[kKind] = kBrushTwoColor;
  const Color15 fore = RGBToColor15(color);
  putPixel(out + kOnePixel, fore.pixel);
  out[kOneLight] = lightByte(fore.light);
  // The background is four bytes already in converted form. Its pixel is copied as it stands, but
  // only bit 0 of its light byte counts and is widened to 00h or FFh like the foreground's flag.
  const uint8_t* background = d.mem.span(lpBackground, 4);
  out[kZeroPixel] = background[color15::kPixel];
  out[kZeroPixel + 1] = background[color15::kPixel + 1];
  out[kZeroLight] = lightByte(background[color15::kLight] & 1);
  // hatch is used as an index without a check, so the caller must pass one that kHatchMonoRows
  // has.
  alignMonoRows(kHatchMonoRows[hatch], out + kMono, origin);
}

bool patternBrush(Driver& d, api::FarPtr lpBitmap, uint8_t* out, BrushOrigin origin) {
  PatternSource source;
  if (!ReadPatternBitmap(d, lpBitmap, source)) return false;
  setWhiteBlack(out);
  if (source.monochrome) {
    out[kKind] = kBrushMonoPattern;
    alignMonoRows(source.monoRows, out + kMono, origin);
    return true;
  }
  out[kKind] = kBrushColorPattern;
  putPixel(out + kPixel, 0x001F);
  for (int r = 0; r < 8; ++r) {
    // Each row holds its eight low bytes, then their eight high bytes.
    uint8_t* row = out + kColorPattern + r * 16;
    uint8_t light = 0;
    for (int c = 0; c < 8; ++c) {
      // The masks wrap the origin shift round the 8x8 cell, also when the difference is negative:
      // with origin.x = 3, column 0 takes source column (0 - 3) & 7 = 5, and source column 0 lands
      // in column 3.
      const uint16_t pixel = source.pixels[((r - origin.y) & 7) * 8 + ((c - origin.x) & 7)];
      row[c] = static_cast<uint8_t>(pixel);
      row[8 + c] = static_cast<uint8_t>(pixel >> 8);
      // The leftmost pixel owns the top bit: a light pixel in column 2 sets 20h.
      if (IsLight15(pixel)) light |= static_cast<uint8_t>(0x80 >> c);
    }
    out[kMono + r] = light;
  }
  return true;
}

}  // namespace

void RealizePen15(Driver&, const LOGPEN& pen, uint8_t* out) {
  // Every pen draws solid and one pixel wide.
  out[pen15::kStyle] = pen.lopnStyle == kPenStyleNull ? kPenNull : kPenSolid;
  const Color15 c = RGBToColor15(pen.lopnColor);
  putPixel(out + pen15::kPixel, c.pixel);
  out[pen15::kLight] = lightByte(c.light);
}

void HiColorBrushes::solid(Driver&, uint32_t color, uint8_t kind, uint8_t* out,
                           BrushOrigin origin) {
  solidBrush(color, kind, out, origin);
}

void HiColorBrushes::hatched(Driver& d, uint32_t color, int hatch, api::FarPtr lpBackground,
                             uint8_t* out, BrushOrigin origin) {
  hatchedBrush(d, color, hatch, lpBackground, out, origin);
}

bool HiColorBrushes::pattern(Driver& d, api::FarPtr lpBitmap, uint8_t* out, BrushOrigin origin) {
  return patternBrush(d, lpBitmap, out, origin);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
