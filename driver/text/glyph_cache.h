#pragma once

#include <cstdint>

#include "driver/core/driver.h"
#include "driver/text/font_view.h"
#include "driver/text/text_call.h"
#include "driver/text/text_state.h"

// The glyph cache in off-screen memory: one bit deep, each of the planes 1, 2, 4 and 8 a page
// of its own. The system font is loaded whole into the small band; the small-font cache shares
// that band with it, one font at a time; fonts over 32 rows go into one strip at the top of the
// scratch band, four planes kept most recently used first.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

enum class GlyphSource : uint8_t { System, Small, Large, Uncached };

// What the drawing loops read: a directory (null for an uncached font) and its size.
struct GlyphSet {
  GlyphSource source = GlyphSource::Uncached;
  const GlyphDirEntry* dir = nullptr;
  int entries = 0;
};

// Video-memory geometry of the caches.
namespace cache {
inline constexpr int kLeft = kHiColor ? 640 : 0;  // first column
inline constexpr int kEnd = 1024;                 // a strip is full when x + w reaches it
inline constexpr int kBandTop = kHiColor ? 0 : kBuild.screenHeight;
inline constexpr int kBandRows = 64;
inline constexpr int kSmallFontRows = 32;                  // tallest font of the small cache
inline constexpr int kStripTop = kBuild.scratchTop;        // the large strip: top of the band
inline constexpr int kLargestCached = kBuild.scratchRows;  // the whole scratch band
}  // namespace cache

// Chooses the cache for the font, makes it the system font while none is loaded, and uploads
// whatever glyphs of the run the chosen cache lacks.
GlyphSet PrepareGlyphs(Driver& d, const FontView& font, const TextRun& run, bool layout3);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
