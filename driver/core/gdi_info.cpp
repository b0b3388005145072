/*
 * Builds the capability record at compile time and hands out a reference to the one constant copy,
 * so a caller that alters fields needs its own. makeTemplate starts from zeros, which is what
 * fields such as dpCurves keep, then sets the common fields and last those that depend on the
 * colour format.
 */
#include "driver/core/gdi_info.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// The numbers that change with the screen: metric and English mapping viewports.
struct Viewports {
  int16_t eLo, eHi, twips;
};

// These numbers mean something only against the dpE and dpTwp windows in makeTemplate. For drv800,
// 3175 pixels to 4375 hundredths of an inch is about 72.6 pixels per inch, and 1588 to 21875
// thousandths gives the same, so both sides change together.
constexpr Viewports viewportsFor(BuildId id) {
  switch (id) {
    case BuildId::drv800: return {3175, 1588, 397};
    case BuildId::drv640: return {2540, 1270, 317};
    case BuildId::drv32k: return {2540, 1270, 318};
    default: return {4064, 2032, 508};
  }
}

constexpr GDIINFO makeTemplate() {
  const int16_t w = static_cast<int16_t>(kBuild.screenWidth);
  const int16_t h = static_cast<int16_t>(kBuild.screenHeight);
  const Viewports v = viewportsFor(kBuild.id);
  GDIINFO g{};
  g.dpVersion = 0x300;
  g.dpTechnology = 1;  // raster display
  g.dpHorzSize = 280;
  g.dpVertSize = 210;
  g.dpHorzRes = w;
  g.dpVertRes = h;
  g.dpDEVICEsize = kPDeviceBytes;
  g.dpLines = 2;  // polylines
  g.dpText = 0x2004;
  g.dpClip = 1;  // rectangles
  g.dpAspectX = 10;
  g.dpAspectY = 10;
  // The diagonal of a 10 by 10 pixel: 14.14, rounded.
  g.dpAspectXY = 14;
  g.dpStyleLen = 28;
  // The height is negated because the metric and English mapping modes count y upwards while the
  // screen counts it downwards.
  g.dpMLoVpt = {w, static_cast<int16_t>(-h)};
  g.dpMHiVpt = {w, static_cast<int16_t>(-h)};
  g.dpELoVpt = {v.eLo, static_cast<int16_t>(-v.eLo)};
  g.dpEHiVpt = {v.eHi, static_cast<int16_t>(-v.eHi)};
  g.dpTwpVpt = {v.twips, static_cast<int16_t>(-v.twips)};
  g.dpLogPixelsX = static_cast<int16_t>(kBuild.logPixels);
  g.dpLogPixelsY = static_cast<int16_t>(kBuild.logPixels);
  g.dpDCManage = 4;
  if constexpr (kHiColor) {
    g.dpBitsPixel = 8;
    g.dpPlanes = 2;
    g.dpNumBrushes = 32767;
    g.dpNumPens = 80;
    g.dpNumColors = 4096;
    g.dpPolygonals = 0x8A;  // no polygons
    g.dpRaster = 0xAD9;     // with STRETCHBLT
    g.dpMLoWin = {2080, 1560};
    g.dpMHiWin = {20800, 15600};
    g.dpELoWin = {3250, 3250};
    g.dpEHiWin = {16250, 16250};
    g.dpTwpWin = {5850, 5850};
  } else {
    g.dpBitsPixel = 4;
    g.dpPlanes = 1;
    g.dpNumBrushes = -1;
    g.dpNumPens = 16;
    g.dpNumColors = 16;
    g.dpPolygonals = 0x8B;
    g.dpRaster = 0x2D9;
    g.dpMLoWin = {2800, 2100};
    g.dpMHiWin = {28000, 28000};
    g.dpELoWin = {4375, 4375};
    g.dpEHiWin = {21875, 21875};
    g.dpTwpWin = {7875, 7875};
    g.dpPalColors = 16;
    g.dpPalReserved = 16;
    g.dpPalResolution = 18;
  }
  return g;
}

constexpr GDIINFO kTemplate = makeTemplate();

}  // namespace

const GDIINFO& gdiInfoTemplate() {
  return kTemplate;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
