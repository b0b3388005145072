#pragma once

#include <cstdint>
#include <type_traits>

#include "driver/core/line_buffer.h"
#include "driver/core/records.h"

// What the text subsystem keeps between calls: the glyph directories of its three caches in
// off-screen memory, the identities of the fonts in the small and the large cache, and where
// the next glyphs go. The hardware initialisation marks it all for a reset, since the mode set
// wiped off-screen memory.
namespace orvane::driver {

#pragma pack(push, 1)

// Where one glyph lies in the cache.
struct GlyphDirEntry {
  uint16_t widthAndPlane;  // bits 0-10 width (0: not cached), bits 12-15 the plane bit
  uint16_t x;
  uint16_t y;

  int width() const { return widthAndPlane & 0x07FF; }
  uint8_t plane() const { return static_cast<uint8_t>(widthAndPlane >> 12); }
  void set(int w, uint8_t planeBit, int atX, int atY) {
    widthAndPlane = static_cast<uint16_t>((w & 0x07FF) | planeBit << 12);
    x = static_cast<uint16_t>(atX);
    y = static_cast<uint16_t>(atY);
  }
};
static_assert(sizeof(GlyphDirEntry) == 6);

inline constexpr int kFaceBytes = 32;
inline constexpr int kIdentityHeaderBytes = 32;  // FONTINFO from dfPoints to dfWidthBytes' low byte

// What tells two fonts apart for a cache.
struct FontIdentity {
  uint16_t faceLength;  // including the terminating zero; 0 matches no font
  uint8_t face[kFaceBytes];
  uint8_t header[kIdentityHeaderBytes];
};

// An allocation position in the small band: column, row offset in the band, plane bit.
struct SmallCachePos {
  uint16_t x;
  uint16_t row;
  uint8_t plane;  // 1, 2, 4, 8; above 8 the band is full
};

struct LargeCachePos {
  uint16_t x;
  uint8_t plane;
};

#pragma pack(pop)

inline constexpr int kSystemFontEntries = 224;
inline constexpr int kFontDirEntries = 256;
inline constexpr uint8_t kSystemFontTag = 0x53;  // high byte of the system font's dfType

struct TextState {
  GlyphDirEntry systemFontDir[kSystemFontEntries];
  GlyphDirEntry smallFontDir[kFontDirEntries];
  // Lent out as a line buffer, which clears largeGlyphsInBand.
  GlyphDirEntry largeFontDir[kFontDirEntries];
  FontIdentity smallIdentity;
  FontIdentity largeIdentity;
  // The system font's identity: a former system font keeps its tag and may share its points.
  FontIdentity systemIdentity;
  uint8_t systemFontLoaded;   // FFh once loaded
  uint16_t systemFontReload;  // 1: load it (again) at its next use
  uint16_t systemFontPoints;
  SmallCachePos afterSystemFontPos;
  // The 286 and the 386 routine keep one each; only the bound one is used.
  SmallCachePos smallCachePos[2];
  LargeCachePos largeCachePos;
  uint8_t largePlaneOrder[4];  // most recently used first; 0 = free slot
  uint8_t textStagingActive;   // a colour bitmap is being drawn through the scratch band
  // The call's clip and opaque rectangles moved into the staging area, for the screen routine.
  RECT stagingClip;
  RECT stagingOpaque;
  // What the staging copies hand EngineBlt: the screen as a PDEVICE, the call's DRAWMODE.
  BITMAP stagingScreen;
  DRAWMODE stagingDrawMode;
};
static_assert(std::is_trivially_copyable_v<TextState> && std::is_standard_layout_v<TextState>);
// The large-font directory doubles as the line buffer of UPDATECOLORS and SCANLR.
static_assert(sizeof(TextState::largeFontDir) == kLineBufferBytes);

}  // namespace orvane::driver
