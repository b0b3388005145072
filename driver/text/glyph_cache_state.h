#pragma once

#include <cstdint>

namespace orvane::driver {

// The bit of CoreState::scratchBandFlags that says the large glyphs are held at the top of the
// scratch band; the save-under store owns bit 0.
inline constexpr uint16_t kLargeGlyphsInBand = 0x0002;

// What the glyph cache keeps between calls. The hardware initialisation marks it for a reset
// before its next use, since the mode set wiped off-screen memory.
struct GlyphCacheState {
  uint8_t systemFontLoaded;
  uint8_t systemFontReload;
  uint16_t smallFontIdentity;  // first word of the small font's identity
};

}  // namespace orvane::driver
