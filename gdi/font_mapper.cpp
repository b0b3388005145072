/*
 * Turns a logical font request into a raster font ready to load. mapFont picks a family, compares
 * its fonts' heights at whole multiples up to kMaxScale, and marks which requested styles the
 * chosen font lacks. Scaling and simulation then work on copies, so the fonts as read stay
 * unchanged. Two process-wide caches, each behind its own mutex, hold the parsed files and the
 * finished fonts; neither drops an entry, so pointers into them stay good.
 */
#include "gdi/font_mapper.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace orvane::gdi {

namespace {

// The whole multiples GDI replicates a raster font by, at most.
constexpr int kMaxScale = 8;

enum class Kind { Swiss, Roman, Modern, Symbol, Small, System, Fixed };

// Faces must be in lower case, since kindOf lowers the requested name before comparing it whole.
struct FaceRule {
  std::string_view face;
  Kind kind;
};

// Faces Windows 3.x programs name, by the family Windows files them under.
constexpr std::array kFaces = {
    FaceRule{"ms sans serif", Kind::Swiss},  FaceRule{"arial", Kind::Swiss},
    FaceRule{"helvetica", Kind::Swiss},      FaceRule{"helv", Kind::Swiss},
    FaceRule{"tahoma", Kind::Swiss},         FaceRule{"verdana", Kind::Swiss},
    FaceRule{"univers", Kind::Swiss},        FaceRule{"impact", Kind::Swiss},
    FaceRule{"comic sans ms", Kind::Swiss},  FaceRule{"ms serif", Kind::Roman},
    FaceRule{"times new roman", Kind::Roman}, FaceRule{"times", Kind::Roman},
    FaceRule{"tms rmn", Kind::Roman},        FaceRule{"garamond", Kind::Roman},
    FaceRule{"bookman old style", Kind::Roman}, FaceRule{"roman", Kind::Roman},
    FaceRule{"courier", Kind::Modern},       FaceRule{"courier new", Kind::Modern},
    FaceRule{"modern", Kind::Modern},        FaceRule{"symbol", Kind::Symbol},
    FaceRule{"wingdings", Kind::Symbol},     FaceRule{"small fonts", Kind::Small},
    FaceRule{"system", Kind::System},        FaceRule{"fixedsys", Kind::Fixed},
};

struct Candidate {
  std::string file;
  int index;
  RasterFont font;
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The files of one kind at a resolution; fonts-wine has MS Sans Serif at 96 and 120 dpi,
// Courier, Small Fonts, System and Fixedsys at 96, and no MS Serif or Symbol raster font.
std::vector<std::string> filesOf(Kind kind, int logPixels) {
  const bool large = logPixels >= 120;
  switch (kind) {
    case Kind::Swiss:
    case Kind::Roman:
    case Kind::Symbol: return {large ? "sseriff.fon" : "sserife.fon"};
    case Kind::Modern: return {"coure.fon"};
    case Kind::Small: return {"smalle.fon"};
    case Kind::System: return {"vgasys.fon"};
    case Kind::Fixed: return {"vgafix.fon"};
  }
  return {};
}

// The files are read once per process; every play maps onto the same few.
const std::vector<Candidate>& candidates(const std::string& file) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<std::vector<Candidate>>> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto& slot = cache[file];
  // A read that throws leaves the slot null, so the next request for this file tries again.
  if (!slot) {
    auto list = std::make_unique<std::vector<Candidate>>();
    const std::vector<RasterFont> fonts = readFontFile(findFontFile(file));
    for (size_t i = 0; i < fonts.size(); ++i)
      list->push_back({file, static_cast<int>(i), fonts[i]});
    slot = std::move(list);
  }
  // The vector sits behind a unique_ptr that is never replaced once filled, so the Candidate
  // pointers mapFont keeps outlive the lock.
  return *slot;
}

// The first rule that matches wins: known face, symbol character set, family bits, fixed pitch,
// then Swiss. An unknown face with family 30h gives Modern, and why records "family".
Kind kindOf(const LogFont& f, std::string& why) {
  const std::string face = lower(f.face);
  for (const FaceRule& r : kFaces)
    if (face == r.face) {
      why = "face";
      return r.kind;
    }
  if (f.charSet == kSymbolCharSet) {
    why = "symbol character set";
    return Kind::Symbol;
  }
  why = "family";
  switch (f.pitchAndFamily & 0xF0) {
    case kFamilyRoman: return Kind::Roman;
    case kFamilyModern: return Kind::Modern;
    case kFamilySwiss: return Kind::Swiss;
    default: break;
  }
  if ((f.pitchAndFamily & 3) == kPitchFixed) {
    why = "fixed pitch";
    return Kind::Modern;
  }
  why = "default";
  return Kind::Swiss;
}

// For a character height the internal leading is left out, so a cell of 16 rows with 3 of leading
// counts as 13 and meets a request of -13.
int heightOf(const RasterFont& f, bool character) {
  return character ? f.pixHeight() - f.field16(fnt::kInternalLeading) : f.pixHeight();
}

// Glyph bits are stored by byte column, each running the full height: with height 13, pixel (10,
// 3) is in byte 1 * 13 + 3 = 16, mask 20h. The bit is ORed in, so overlapping strokes add up.
void setPixel(RasterFont::Glyph& g, int x, int y, int height) {
  g.bits[static_cast<size_t>((x / 8) * height + y)] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Gives each glyph extra columns and a cleared bitmap, which draw fills from the old glyph. draw
// must stay inside the new width, since setPixel checks no bounds.
RasterFont widened(const RasterFont& font, int extra,
                   void (*draw)(const RasterFont::Glyph& from, RasterFont::Glyph& to, int h,
                                const RasterFont& font)) {
  RasterFont f = font;
  const int h = font.pixHeight();
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    RasterFont::Glyph& g = f.glyphs[i];
    g.width = static_cast<uint16_t>(font.glyphs[i].width + extra);
    g.bits.assign(static_cast<size_t>((g.width + 7) / 8 * h), 0);
    draw(font.glyphs[i], g, h, font);
  }
  f.setField16(fnt::kMaxWidth, static_cast<uint16_t>(font.maxWidth() + extra));
  // Zero marks a variable-width font and has to stay zero.
  if (font.pixWidth()) f.setField16(fnt::kPixWidth, static_cast<uint16_t>(font.pixWidth() + extra));
  uint32_t widthBytes = 0;
  for (const auto& g : f.glyphs) widthBytes += (g.width + 7u) / 8;
  f.setField16(fnt::kWidthBytes, static_cast<uint16_t>((widthBytes + 1) & ~1u));
  return f;
}

// A raster font scaled and simulated as a MappedFont asks, at the largest multiple up to its
// scale that fits the one segment a driver takes a font in.
struct Simulated {
  int scale = 1;
  std::shared_ptr<const RasterFont> font;
};

// Scaling comes before emboldening and slanting, so the bold stroke gains one pixel at any scale;
// lines go in last, so italic does not shift them.
Simulated simulate(const MappedFont& m, const RasterFont& base) {
  for (int scale = m.scale; scale >= 1; --scale) {
    RasterFont f = scale > 1 ? scaleFont(base, scale, scale) : base;
    if (m.bold) f = emboldenFont(f);
    if (m.italic) f = italicizeFont(f);
    // Both line rows count from the scaled ascent. With ascent 11 and leading 3, the strike-out
    // lands on row 11 - 8 / 3 = 9.
    const int ascent = f.field16(fnt::kAscent);
    if (m.underline) f = lineFont(f, ascent + std::max(1, scale / 2));
    if (m.strikeOut) f = lineFont(f, ascent - (ascent - f.field16(fnt::kInternalLeading)) / 3);
    try {
      // Called only for its size check: a FontError sends the loop on to the next smaller scale.
      layoutFont(f, kLayout3);
    } catch (const FontError&) {
      continue;
    }
    return {scale, std::make_shared<const RasterFont>(std::move(f))};
  }
  throw FontError(m.requested + ": " + base.face + " does not fit a segment");
}

// GDI keeps the fonts it has made, as its font cache does: the same request in the next
// picture (or the next CreateFontIndirect) costs a look-up, not the simulations again.
std::shared_ptr<const Simulated> simulated(const MappedFont& m, const RasterFont& base) {
  static std::mutex lock;
  static std::map<std::string, std::shared_ptr<const Simulated>> cache;
  const std::string key = m.key();
  {
    std::lock_guard<std::mutex> guard(lock);
    if (const auto it = cache.find(key); it != cache.end()) return it->second;
  }
  // Made without the lock, so two threads may both make the same font; emplace keeps the first and
  // both get that one.
  auto made = std::make_shared<const Simulated>(simulate(m, base));
  std::lock_guard<std::mutex> guard(lock);
  return cache.emplace(key, std::move(made)).first->second;
}

}  // namespace

RasterFont emboldenFont(const RasterFont& font) {
  RasterFont f = widened(font, 1, [](const RasterFont::Glyph& from, RasterFont::Glyph& to, int h,
                                     const RasterFont&) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < from.width; ++x)
        if (from.pixel(x, y, h)) {
          setPixel(to, x, y, h);
          setPixel(to, x + 1, y, h);
        }
  });
  f.setField16(fnt::kWeight, 700);
  return f;
}

RasterFont italicizeFont(const RasterFont& font) {
  const int ascent = font.field16(fnt::kAscent);
  // The extra width equals the shift of row 0, the largest, so no pixel leaves the cell. With
  // ascent 13, row 0 moves 3 pixels, row 8 moves 1, and rows from 9 down stay put.
  RasterFont f = widened(font, std::max(ascent - 1, 0) / 4,
                         [](const RasterFont::Glyph& from, RasterFont::Glyph& to, int h,
                            const RasterFont& original) {
                           const int a = original.field16(fnt::kAscent);
                           for (int y = 0; y < h; ++y) {
                             const int shift = std::max(a - 1 - y, 0) / 4;
                             for (int x = 0; x < from.width; ++x)
                               if (from.pixel(x, y, h)) setPixel(to, x + shift, y, h);
                           }
                         });
  f.setField8(fnt::kItalic, 1);
  return f;
}

RasterFont lineFont(const RasterFont& font, int row) {
  RasterFont f = font;
  const int h = font.pixHeight();
  // The row is held inside the cell, because one past the last would write into the next byte
  // column or past the bitmap.
  row = std::clamp(row, 0, h - 1);
  for (RasterFont::Glyph& g : f.glyphs)
    for (int x = 0; x < g.width; ++x) setPixel(g, x, row, h);
  return f;
}

// Identifies a made font, for example vgasys.fon#0x2bi: font 0, doubled, bold and italic. Any new
// option that changes pixels must appear here, or different fonts would share a cache entry.
std::string MappedFont::key() const {
  return file + "#" + std::to_string(index) + "x" + std::to_string(scale) + (bold ? "b" : "") +
         (italic ? "i" : "") + (underline ? "u" : "") + (strikeOut ? "s" : "");
}

std::string MappedFont::describe() const {
  std::string d = font->face + " " + std::to_string(font->pixHeight() / scale) + " rows";
  if (scale > 1) d += " x" + std::to_string(scale);
  for (auto [on, name] : {std::pair{bold, "bold"}, {italic, "italic"}, {underline, "underline"},
                          {strikeOut, "strike-out"}, {rotated, "unrotated"}})
    if (on) d += std::string(", ") + name;
  return d;
}

MappedFont mapFont(const LogFont& request, int logPixels) {
  MappedFont m;
  m.requested = request.face + " " + std::to_string(request.height);
  std::string why;
  Kind kind = kindOf(request, why);
  const bool character = request.height < 0;
  // GDI's default height is that of the system font's cell.
  const int want = request.height == 0 ? 16 : std::abs(request.height);

  struct Choice {
    const Candidate* c = nullptr;
    int scale = 1;
    int height = 0;
  };
  // Returns the tallest multiple not above want, and the smallest unscaled font in case nothing
  // fits. For want 33 and heights 13 and 16, 16 x 2 = 32 beats 13 x 2 = 26. On a tie the smaller
  // scale wins.
  auto best = [&](Kind k) {
    Choice nearest, smallest;
    for (const std::string& file : filesOf(k, logPixels))
      for (const Candidate& c : candidates(file)) {
        const int h = heightOf(c.font, character);
        if (!smallest.c || h < smallest.height) smallest = {&c, 1, h};
        for (int n = 1; n <= kMaxScale; ++n)
          if (n * h <= want && (!nearest.c || n * h > nearest.height ||
                                (n * h == nearest.height && n < nearest.scale)))
            nearest = {&c, n, n * h};
      }
    return std::pair{nearest, smallest};
  };
  auto [nearest, smallest] = best(kind);
  // Below the family's smallest size, Small Fonts stands in, as it does for tiny text.
  if (!nearest.c && kind != Kind::Small) {
    auto [tiny, tiniest] = best(Kind::Small);
    if (tiny.c) {
      nearest = tiny;
      why += ", tiny";
    } else if (tiniest.c && tiniest.height < smallest.height) {
      smallest = tiniest;
      why += ", tiny";
    }
  }
  const Choice chosen = nearest.c ? nearest : smallest;
  if (!chosen.c) throw FontError("no raster font to map " + m.requested + " onto");
  m.file = chosen.c->file;
  m.index = chosen.c->index;
  m.scale = chosen.scale;
  m.why = why;

  const RasterFont& base = chosen.c->font;
  // Only what the base lacks is simulated: weight 700 asked of a 400 base sets bold, of a 700 base
  // not.
  m.bold = request.weight >= 600 && base.field16(fnt::kWeight) < 600;
  m.italic = request.italic && !base.field8(fnt::kItalic);
  m.underline = request.underline && !base.field8(fnt::kUnderline);
  m.strikeOut = request.strikeOut && !base.field8(fnt::kStrikeOut);
  m.rotated = request.escapement != 0;

  // The cache key includes the scale asked for, so m.scale is replaced only after this call, by
  // the scale that fitted a segment.
  const std::shared_ptr<const Simulated> made = simulated(m, base);
  m.scale = made->scale;
  m.font = made->font;
  return m;
}

}  // namespace orvane::gdi
