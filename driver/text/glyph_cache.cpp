#include "driver/text/glyph_cache.h"

#include <algorithm>
#include <cstring>

#include "driver/cursor/save_screen_state.h"
#include "driver/text/text_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint8_t kFirstPlane = 1;
constexpr uint8_t kLastPlane = 8;

// Glyph uploads of one call, each row one monochrome-expansion command into one plane.
class Uploader {
 public:
  Uploader(Driver& d, const FontView& font) : d_(d), font_(font) {}
  ~Uploader() {
    if (!started_) return;
    d_.engine.WaitQueue(1);
    d_.engine.out(port::kWriteMask, d_.ds.core.maxColorIndex);
  }

  void plane(uint8_t bit) {
    Engine& e = d_.engine;
    if (!started_) {
      started_ = true;
      if constexpr (kHiColor) e.SetEngineClip(RECT{640, 0, 2048, 511});
      e.WaitQueue(8);
      e.out(port::kMultifunction, mf::kMinorAxisCount);
      e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kHostDataSelects);
      e.out(port::kBackgroundMix, mix::kSourceBackground | mix::kZeros);
      e.out(port::kForegroundMix, mix::kSourceBackground | mix::kOnes);
    } else if (bit == mask_) {
      return;
    } else {
      e.WaitQueue(1);
    }
    e.out(port::kWriteMask, bit);
    mask_ = bit;
  }

  void glyph(int index, int width, int x, int y) {
    Engine& e = d_.engine;
    const int columns = (width + 7) / 8;
    const int height = font_.height();
    const uint8_t* bits = font_.bits(index, width);
    e.WaitQueue(1);
    e.out(port::kMajorAxisCount, static_cast<uint16_t>(width - 1));
    uint8_t row[256];
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < columns; ++c) row[c] = bits ? bits[c * height + r] : 0;
      e.WaitQueue(4);
      e.out(port::kCurrentX, static_cast<uint16_t>(x));
      e.out(port::kCurrentY, static_cast<uint16_t>(y + r));
      e.out(port::kCommand, command::kHostMono8);
      e.ports().outsb(port::kPixelData, row, static_cast<size_t>(columns));
    }
  }

 private:
  Driver& d_;
  const FontView& font_;
  bool started_ = false;
  uint8_t mask_ = 0;
};

// A glyph wider than a strip, or than the engine's 11 bits of width, is never cached.
bool cachable(int width) {
  return width > 0 && width < cache::kEnd - cache::kLeft;
}

// Places a glyph in the small band: a new strip when it would reach the end of this one, the
// next plane when the strips of this one are used up. False when the band is full.
bool placeSmall(SmallCachePos& pos, int width, int height, int& x, int& y) {
  if (pos.plane > kLastPlane || !cachable(width)) return false;
  if (pos.x + width >= cache::kEnd) {
    // The S3 builds have two 32-row strips a plane; the 32768-colour build stacks strips as
    // tall as the font while they fit.
    pos.row = static_cast<uint16_t>(pos.row + (kHiColor ? height : cache::kSmallFontRows));
    if (pos.row + height > cache::kBandRows) {
      pos.row = 0;
      pos.plane = static_cast<uint8_t>(pos.plane << 1);
    }
    pos.x = cache::kLeft;
    if (pos.plane > kLastPlane) return false;
  }
  x = pos.x;
  y = cache::kBandTop + pos.row;
  pos.x = static_cast<uint16_t>(pos.x + width);
  return true;
}

void readIdentity(const FontView& font, FontIdentity& id) {
  id.faceLength = font.face(id.face, kFaceBytes);
  std::memcpy(id.header, font.info() + fontinfo::kPoints, kIdentityHeaderBytes);
}

bool sameIdentity(const FontIdentity& a, const FontIdentity& b) {
  return a.faceLength == b.faceLength && std::memcmp(a.face, b.face, kFaceBytes) == 0 &&
         std::memcmp(a.header, b.header, kIdentityHeaderBytes) == 0;
}

// Stores the font's identity; true when it differs from the one kept.
bool isNewFont(const FontView& font, FontIdentity& kept) {
  FontIdentity now;
  readIdentity(font, now);
  if (sameIdentity(now, kept)) return false;
  kept = now;
  return true;
}

// The tag and the point size, and then the whole identity: after a screen switch another font
// of the same size may have become the system font while the former one keeps its tag.
bool isSystemFont(const FontView& font, const TextState& t) {
  if (font.info()[fontinfo::kType + 1] != kSystemFontTag ||
      font.infoWord(fontinfo::kPoints) != t.systemFontPoints)
    return false;
  FontIdentity now;
  readIdentity(font, now);
  return sameIdentity(now, t.systemIdentity);
}

// The full scratch band, as the hardware initialisation leaves it.
void resetScratchBand(Driver& d) {
  CoreState& core = d.ds.core;
  core.scratchRows = kBuild.scratchRows;
  core.scratchTop = kBuild.scratchTop;
  core.scratchBandFlags = 0;
  d.ds.saveScreen.ssbState = 0;
}

void loadSystemFont(Driver& d, const FontView& font) {
  TextState& t = d.ds.text;
  d.ds.core.scratchBandFlags &= static_cast<uint16_t>(~kSsbOwnsRows);
  t.systemFontLoaded = 0xFF;
  SmallCachePos pos{cache::kLeft, 0, kFirstPlane};
  Uploader up(d, font);
  bool empties = false;
  // The directory has room for 224 characters; those past it are drawn uncached.
  const int n = std::min(font.lastChar() - font.firstChar() + 1, kSystemFontEntries);
  for (int i = 0; i < n; ++i) {
    GlyphDirEntry& e = t.systemFontDir[i];
    const int w = font.width(i);
    int x, y;
    if (w == 0) empties = true;
    if (w == 0 || !placeSmall(pos, w, font.height(), x, y)) {
      e.set(0, 0, 0, 0);
      continue;
    }
    up.plane(pos.plane);
    up.glyph(i, w, x, y);
    e.set(w, pos.plane, x, y);
  }
  for (int i = std::max(n, 0); i < kSystemFontEntries; ++i) t.systemFontDir[i].set(0, 0, 0, 0);
  t.systemFontReload = empties ? 1 : 0;
  t.afterSystemFontPos = pos;
  resetScratchBand(d);
  t.smallIdentity.faceLength = 0;
}

void loadSmallFont(Driver& d, const FontView& font, const TextRun& run, bool layout3, bool fresh) {
  TextState& t = d.ds.text;
  SmallCachePos& pos = t.smallCachePos[layout3 ? 1 : 0];
  if (fresh) {
    std::memset(t.smallFontDir, 0, sizeof t.smallFontDir);
    pos = t.afterSystemFontPos;
  }
  if (pos.row + font.height() > cache::kBandRows) {
    pos.plane = static_cast<uint8_t>(pos.plane << 1);
    pos.row = 0;
    pos.x = cache::kLeft;
  }
  Uploader up(d, font);
  for (int i = 0; i < run.count; ++i) {
    const int index = font.lookup(run.codes[i]);
    GlyphDirEntry& e = t.smallFontDir[index];
    const int w = font.width(index);
    int x, y;
    if (e.width() != 0 || !placeSmall(pos, w, font.height(), x, y)) continue;
    up.plane(pos.plane);
    up.glyph(index, w, x, y);
    e.set(w, pos.plane, x, y);
  }
}

// Moves plane `bit` to the front of the most-recently-used order.
void touchPlane(uint8_t (&order)[4], uint8_t bit) {
  int at = 0;
  while (at < 3 && order[at] != bit) ++at;
  for (; at > 0; --at) order[at] = order[at - 1];
  order[0] = bit;
}

void loadLargeFont(Driver& d, const FontView& font, const TextRun& run, bool fresh) {
  TextState& t = d.ds.text;
  CoreState& core = d.ds.core;
  if (fresh || !(core.scratchBandFlags & kLargeGlyphsInBand)) {
    std::memset(t.largeFontDir, 0, sizeof t.largeFontDir);
    t.largeCachePos = LargeCachePos{static_cast<uint16_t>(cache::kLeft), kFirstPlane};
    t.largePlaneOrder[0] = kFirstPlane;
    t.largePlaneOrder[1] = t.largePlaneOrder[2] = t.largePlaneOrder[3] = 0;
    core.scratchBandFlags = kLargeGlyphsInBand;
  }
  LargeCachePos& pos = t.largeCachePos;
  Uploader up(d, font);
  up.plane(pos.plane);
  for (int i = 0; i < run.count; ++i) {
    const int index = font.lookup(run.codes[i]);
    GlyphDirEntry& e = t.largeFontDir[index];
    if (e.width() != 0) {
      touchPlane(t.largePlaneOrder, e.plane());
      continue;
    }
    const int w = font.width(index);
    if (!cachable(w)) continue;
    if (pos.x + w < cache::kEnd) {
      touchPlane(t.largePlaneOrder, pos.plane);
    } else {
      pos.x = cache::kLeft;
      int slot = 0;
      while (slot < 4 && t.largePlaneOrder[slot] != 0) ++slot;
      if (slot < 4) {
        pos.plane = static_cast<uint8_t>(1 << slot);
      } else {
        // Evict the least recently used plane with every glyph it holds.
        pos.plane = t.largePlaneOrder[3];
        for (GlyphDirEntry& g : t.largeFontDir)
          if (g.width() != 0 && g.plane() == pos.plane) g.set(0, 0, 0, 0);
      }
      touchPlane(t.largePlaneOrder, pos.plane);
      up.plane(pos.plane);
    }
    up.glyph(index, w, pos.x, cache::kStripTop);
    e.set(w, pos.plane, pos.x, cache::kStripTop);
    pos.x = static_cast<uint16_t>(pos.x + w);
  }
  // The band now starts below the strip; whatever was saved under a menu there is gone.
  core.scratchRows = static_cast<uint16_t>(kBuild.scratchRows - font.height());
  core.scratchTop = static_cast<uint16_t>(kBuild.scratchTop + font.height());
  d.ds.saveScreen.ssbState = ssb_state::kLost;
}

}  // namespace

GlyphSet PrepareGlyphs(Driver& d, const FontView& font, const TextRun& run, bool layout3) {
  TextState& t = d.ds.text;
  uint8_t* info = font.info();
  const int height = font.height();
  const uint16_t points = font.infoWord(fontinfo::kPoints);
  // The first font drawn after the hardware initialisation becomes the system font, unless it
  // is too tall for the small band; small fonts start behind it, or at the band's start.
  if (t.systemFontLoaded == 0) {
    t.afterSystemFontPos = SmallCachePos{static_cast<uint16_t>(cache::kLeft), 0, kFirstPlane};
    if (height <= cache::kSmallFontRows) {
      info[fontinfo::kType + 1] = kSystemFontTag;
      t.systemFontPoints = points;
      readIdentity(font, t.systemIdentity);
    }
  }
  if (isSystemFont(font, t)) {
    if (height <= cache::kSmallFontRows && t.systemFontReload == 1) loadSystemFont(d, font);
    if (t.systemFontLoaded != 0)
      return GlyphSet{GlyphSource::System, t.systemFontDir, kSystemFontEntries};
  }
  if (height <= cache::kSmallFontRows) {
    loadSmallFont(d, font, run, layout3, isNewFont(font, t.smallIdentity));
    return GlyphSet{GlyphSource::Small, t.smallFontDir, kFontDirEntries};
  }
  if (height <= cache::kLargestCached && !t.textStagingActive) {
    loadLargeFont(d, font, run, isNewFont(font, t.largeIdentity));
    return GlyphSet{GlyphSource::Large, t.largeFontDir, kFontDirEntries};
  }
  return GlyphSet{};
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
