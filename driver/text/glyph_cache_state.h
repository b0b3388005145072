#pragma once

#include <cstdint>

namespace orvane::driver {

// What the glyph cache keeps between calls. The hardware initialisation marks it for a reset
// before its next use, since the mode set wiped off-screen memory.
struct GlyphCacheState {
  uint8_t systemFontLoaded;
  uint8_t systemFontReload;
  uint16_t smallFontIdentity;  // first word of the small font's identity
};

}  // namespace orvane::driver
