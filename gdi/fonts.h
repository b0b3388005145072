#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "gdi/session.h"
#include "platform/api/far_ptr.h"

// Windows raster fonts as GDI reads them: .FON files (an NE module whose FONT resources are
// FNT images) and bare .FNT files, version 200h or 300h. Every offset, count and size is
// checked against the bytes it points into before it is used.
namespace orvane::gdi {

// A file that cannot be read, or a font in it that is damaged: "FILE: font N: what is wrong"
// (or "FILE: what is wrong" for the file as a whole).
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Layouts of the character table.
inline constexpr int kLayout2 = 2;  // version 200h: 4-byte entries at 76h
inline constexpr int kLayout3 = 3;  // version 300h: 6-byte entries at 94h

// Offsets in a font resource.
namespace fnt {
inline constexpr uint16_t kFontInfo = 0x42;  // FONTINFO starts with dfType
inline constexpr uint16_t kTable2 = 0x76;
inline constexpr uint16_t kTable3 = 0x94;
inline constexpr uint16_t kVersion = 0x00;
inline constexpr uint16_t kSize = 0x02;
inline constexpr uint16_t kType = 0x42;
inline constexpr uint16_t kPoints = 0x44;
inline constexpr uint16_t kAscent = 0x4A;
inline constexpr uint16_t kInternalLeading = 0x4C;
inline constexpr uint16_t kItalic = 0x50;
inline constexpr uint16_t kUnderline = 0x51;
inline constexpr uint16_t kStrikeOut = 0x52;
inline constexpr uint16_t kWeight = 0x53;
inline constexpr uint16_t kPitchAndFamily = 0x5A;
inline constexpr uint16_t kPixWidth = 0x56;
inline constexpr uint16_t kPixHeight = 0x58;
inline constexpr uint16_t kMaxWidth = 0x5D;
inline constexpr uint16_t kFirstChar = 0x5F;
inline constexpr uint16_t kLastChar = 0x60;
inline constexpr uint16_t kDefaultChar = 0x61;
inline constexpr uint16_t kBreakChar = 0x62;
inline constexpr uint16_t kWidthBytes = 0x63;
inline constexpr uint16_t kFace = 0x69;
inline constexpr uint16_t kBitsPointer = 0x6D;
inline constexpr uint16_t kBitsOffset = 0x71;
}  // namespace fnt

// One raster font, independent of the layout it came in. Glyph bits are kept as the file keeps
// them: column after column of 8 pixels, pixHeight bytes each, top row first, leftmost pixel in
// bit 7.
struct RasterFont {
  struct Glyph {
    uint16_t width = 0;
    std::vector<uint8_t> bits;  // ceil(width / 8) * pixHeight bytes

    bool pixel(int x, int y, int height) const {
      return (bits[static_cast<size_t>((x / 8) * height + y)] >> (7 - x % 8)) & 1;
    }
  };

  uint16_t version = 0x300;  // as read from the file
  // The header from dfType (42h) to the character table, in its 3.0 form (52h bytes); the
  // fields below are read from and written back to it.
  std::array<uint8_t, fnt::kTable3 - fnt::kFontInfo> info{};
  std::array<uint8_t, 60> copyright{};
  std::string face;
  // One glyph per code from firstChar to lastChar, plus the table's extra last entry.
  std::vector<Glyph> glyphs;

  uint16_t field16(uint16_t offset) const;
  void setField16(uint16_t offset, uint16_t v);
  uint8_t field8(uint16_t offset) const { return info[offset - fnt::kFontInfo]; }
  void setField8(uint16_t offset, uint8_t v) { info[offset - fnt::kFontInfo] = v; }

  int points() const { return field16(fnt::kPoints); }
  int pixWidth() const { return field16(fnt::kPixWidth); }
  int pixHeight() const { return field16(fnt::kPixHeight); }
  int maxWidth() const { return field16(fnt::kMaxWidth); }
  int firstChar() const { return field8(fnt::kFirstChar); }
  int lastChar() const { return field8(fnt::kLastChar); }
  int defaultChar() const { return field8(fnt::kDefaultChar); }  // relative to firstChar
  int breakChar() const { return field8(fnt::kBreakChar); }      // relative to firstChar
  // The glyph drawn for a code: out-of-range codes take the default character.
  const Glyph& glyphFor(int code) const;
};

// Reads every font of a .FON or .FNT image; `name` labels the errors.
std::vector<RasterFont> parseFontFile(const std::string& name, const std::vector<uint8_t>& bytes);
// A font file is read with a bound: a folder, or anything longer than a font file can be, is
// refused (FontError).
inline constexpr size_t kMaxFontFileBytes = 16u << 20;
std::vector<RasterFont> readFontFile(const std::string& path);

// A bare name ("sserife.fon") is looked up in ORVANE_FONT_DIR, then in the folder of Debian's
// fonts-wine package; a name with a slash is used as it stands.
std::string findFontFile(const std::string& name);

// The font's resource image in a layout: header, character table (with its extra last entry),
// glyph bits, face name last. Throws FontError when it does not fit a 64 KB segment.
std::vector<uint8_t> layoutFont(const RasterFont& font, int layout);

// Pixel replication: each pixel becomes sx × sy pixels; the metrics grow with it.
RasterFont scaleFont(const RasterFont& font, int sx, int sy);
// The font cut to codes first..last (within its own range); the default and break characters
// keep their codes where those survive, else fall to the first code.
RasterFont cutFont(const RasterFont& font, int first, int last);

// A font as a script names it: a file, one of its fonts by points or by index (the first when
// neither is given), cut to a range of codes and then scaled.
struct FontRequest {
  std::string file;
  std::optional<int> points;
  std::optional<int> index;
  int sx = 1, sy = 1;
  std::optional<std::pair<int, int>> range;
};
RasterFont resolveFont(const FontRequest& request);

// The layout the bound text routine reads: 3.0 when EXTTEXTOUTP is bound, which GDIINFO shows
// as fonts over 64 KB (dpRaster 400h).
int boundLayout(const Session& s);

// As GDI does: REALIZEOBJECT's font size query (which answers 0), then the resource itself in
// a segment of its own exactly dfSize long, dfBitsPointer set. Returns the far pointer to its
// FONTINFO (offset 42h) as the text entries take it.
api::FarPtr loadFont(Session& s, const RasterFont& font, int layout);

// Gives back what loadFont placed: the font's segment.
void unloadFont(Session& s, api::FarPtr font);

// "face, points pt, height rows, codes first-last, pitch" for listings.
std::string describeFont(const RasterFont& font);

}  // namespace orvane::gdi
