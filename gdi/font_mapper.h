#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gdi/fonts.h"

// GDI's font mapper as Windows 3.0 ran it without TrueType: a logical font onto the nearest
// raster font of the set installed (Debian's fonts-wine), with GDI's simulations for what the
// raster font lacks.
namespace orvane::gdi {

// LOGFONT as an application asks for it; heights in device pixels by now (negative: the
// character height without internal leading; positive: the cell; 0: the default).
struct LogFont {
  int32_t height = 0;
  int32_t width = 0;
  int16_t escapement = 0, orientation = 0;
  int16_t weight = 400;
  uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0;
  uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  std::string face;
};

inline constexpr uint8_t kFamilyRoman = 0x10, kFamilySwiss = 0x20, kFamilyModern = 0x30,
                         kFamilyScript = 0x40, kFamilyDecorative = 0x50;
inline constexpr uint8_t kPitchFixed = 1;
inline constexpr uint8_t kSymbolCharSet = 2;

struct MappedFont {
  std::string file;     // in the fonts-wine folder
  int index = 0;        // the font's number in it
  int scale = 1;        // whole-pixel replication both ways
  bool bold = false, italic = false, underline = false, strikeOut = false;  // simulated
  bool rotated = false;  // escapement asked for, drawn unrotated
  std::string requested;  // "Arial -16", what the application named
  std::string why;        // the rule that chose it, for --verbose
  std::shared_ptr<const RasterFont> font;  // scaled and simulated, ready to load; shared
                                           // with GDI's cache of made fonts
  std::string key() const;
  std::string describe() const;  // "MS Sans Serif 13 rows x2, bold"
};

// The raster font for `request` at a display of `logPixels` dots per inch. FontError when
// the fonts-wine files cannot be found.
MappedFont mapFont(const LogFont& request, int logPixels);

// GDI's simulations of a raster font, as GDI makes them before handing the font to a driver:
// emboldening (each glyph ORed with itself one pixel to the right, one pixel wider), italic
// (rows above the baseline slanted right, one pixel every four rows, the glyph that much
// wider), underline and strike-out (a row set across every cell).
RasterFont emboldenFont(const RasterFont& font);
RasterFont italicizeFont(const RasterFont& font);
RasterFont lineFont(const RasterFont& font, int row);

}  // namespace orvane::gdi
