/*
 * Reads Windows raster fonts, either bare resources or those inside an NE module, reshapes them,
 * and lays them out as the single-segment image a driver takes. In between, a font is a
 * RasterFont: raw header bytes in info, glyphs with their own bits, and a face name, so code that
 * alters glyphs must also update the header fields describing them. loadFont places the image in
 * the session's memory, and the pointer it returns goes back to unloadFont.
 */
#include "gdi/fonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gdi/input_file.h"
#include "gdi/objects.h"

namespace orvane::gdi {

namespace {

// An NE resource type with its top bit set is a number and not an offset to a name; 8 is FONT.
constexpr uint16_t kFontResourceType = 0x8008;
using fnt::kAscent;
using fnt::kInternalLeading;
// These offsets count from the start of the font resource, as those in fnt do; field16 subtracts
// kFontInfo to index info.
constexpr uint16_t kExternalLeading = 0x4E;
constexpr uint16_t kAvgWidth = 0x5B;
constexpr uint16_t kDevice = 0x65;
constexpr uint16_t kSpaces3 = 0x7A;  // dfAspace, dfBspace, dfCspace
constexpr uint32_t kSegmentBytes = 0x10000;
constexpr char kFontsWineDir[] = "/usr/share/wine/fonts";

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%Xh", v);
  return buf;
}

// Little-endian reads from bytes whose bounds the caller has checked.
uint16_t rd16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t rd32(const uint8_t* p) {
  return rd16(p) | static_cast<uint32_t>(rd16(p + 2)) << 16;
}
void wr16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void wr32(uint8_t* p, uint32_t v) {
  wr16(p, static_cast<uint16_t>(v));
  wr16(p + 2, static_cast<uint16_t>(v >> 16));
}

int columnsOf(int width) {
  return (width + 7) / 8;
}

class FontReader {
 public:
  FontReader(const std::string& name, int index, const uint8_t* bytes, uint32_t length)
      : name_(name), index_(index), p_(bytes), length_(length) {}

  RasterFont read() {
    if (length_ < 6)
      fail("the resource is too short for its header (" + std::to_string(length_) + " bytes)");
    RasterFont f;
    f.version = rd16(p_);
    if (f.version != 0x200 && f.version != 0x300)
      fail("version " + hex(f.version) + " is neither 200h nor 300h");
    const uint32_t size = rd32(p_ + fnt::kSize);
    // From here on dfSize, not the resource's length, is the bound, so bytes after the font are
    // ignored.
    if (size > length_)
      fail("dfSize " + std::to_string(size) + " runs past the resource (" +
           std::to_string(length_) + " bytes)");
    const uint32_t table = f.version == 0x300 ? fnt::kTable3 : fnt::kTable2;
    if (size < table) fail("the header is cut short (dfSize " + std::to_string(size) + ")");
    std::memcpy(f.copyright.data(), p_ + 6, f.copyright.size());
    // firstChar, lastChar and pixHeight read info, so it is filled before they are used.
    std::memcpy(f.info.data(), p_ + fnt::kFontInfo, table - fnt::kFontInfo);

    const int first = f.firstChar(), last = f.lastChar();
    if (first > last)
      fail("first character " + std::to_string(first) + " comes after the last, " +
           std::to_string(last));
    // One entry per character plus a final extra one: codes 32 to 126 give 95 + 1 = 96. The extra
    // glyph stays last in glyphs, where cutFont relies on finding it.
    const uint32_t entries = static_cast<uint32_t>(last - first + 2);
    const uint32_t entryBytes = f.version == 0x300 ? 6 : 4;
    if (table + entries * entryBytes > size)
      fail("the character table (" + std::to_string(entries) + " entries) runs past dfSize");
    const uint32_t height = static_cast<uint16_t>(f.pixHeight());
    for (uint32_t i = 0; i < entries; ++i) {
      const uint8_t* e = p_ + table + i * entryBytes;
      RasterFont::Glyph g;
      g.width = rd16(e);
      const uint32_t at = entryBytes == 6 ? rd32(e + 2) : rd16(e + 2);
      const uint32_t bytes = static_cast<uint32_t>(columnsOf(g.width)) * height;
      // Testing the offset first keeps size - at from wrapping. bytes cannot overflow either: at
      // most 8192 byte columns times 65535 rows, under 2^29.
      if (at > size || bytes > size - at)
        fail("the bits of entry " + std::to_string(i) + " (" + std::to_string(bytes) +
             " bytes at " + hex(at) + ") run past dfSize");
      g.bits.assign(p_ + at, p_ + at + bytes);
      f.glyphs.push_back(std::move(g));
    }

    const uint32_t face = rd32(p_ + fnt::kFace);
    if (face >= size) fail("the face name's offset " + hex(face) + " lies past dfSize");
    const auto* end = static_cast<const uint8_t*>(std::memchr(p_ + face, 0, size - face));
    if (end == nullptr) fail("the face name is not terminated within dfSize");
    f.face.assign(reinterpret_cast<const char*>(p_ + face), reinterpret_cast<const char*>(end));
    // What the resource pointed at is gone once it sits in a segment of its own.
    f.setField16(fnt::kBitsPointer, 0);
    f.setField16(fnt::kBitsPointer + 2, 0);
    return f;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw FontError(name_ + ": font " + std::to_string(index_) + ": " + what);
  }

  const std::string& name_;
  int index_;
  const uint8_t* p_;
  uint32_t length_;
};

// The FONT resources of an NE module, each read in turn.
std::vector<RasterFont> readModule(const std::string& name, const std::vector<uint8_t>& b) {
  const auto size = static_cast<uint32_t>(b.size());
  auto fail = [&](const std::string& what) -> void { throw FontError(name + ": " + what); };
  if (size < 0x40) fail("the MZ header is cut short");
  // The MZ header holds the NE header's file offset at 3Ch; the NE header's word at 24h is the
  // resource table's offset, counted from the NE header itself.
  const uint32_t ne = rd32(&b[0x3C]);
  if (ne > size || size - ne < 0x40)
    fail("the NE header's offset " + hex(ne) + " lies past the end");
  if (b[ne] != 'N' || b[ne + 1] != 'E') fail("no NE header at " + hex(ne));
  uint32_t at = ne + rd16(&b[ne + 0x24]);
  if (at + 2 > size) fail("the resource table's offset lies past the end");
  // Offsets and lengths in the table are counted in units of 2^shift: with shift 4, 123h means
  // byte 1230h. Up to 15, a shifted word stays within 32 bits.
  const uint16_t shift = rd16(&b[at]);
  if (shift > 15) fail("resource shift count " + std::to_string(shift) + " is out of range");
  at += 2;

  std::vector<RasterFont> fonts;
  // Every step moves forward through the file, so a damaged table ends at its end.
  for (;;) {
    if (at + 2 > size) fail("the resource table runs past the end");
    // Each block is an 8-byte head with type and count, then count entries of 12 bytes; type 0
    // ends the table.
    const uint16_t type = rd16(&b[at]);
    if (type == 0) break;
    if (at + 8 > size) fail("the resource table runs past the end");
    const uint32_t count = rd16(&b[at + 2]);
    at += 8;
    if (count * 12 > size - at) fail("the resource table runs past the end");
    for (uint32_t i = 0; i < count; ++i, at += 12) {
      if (type != kFontResourceType) continue;
      const uint32_t offset = static_cast<uint32_t>(rd16(&b[at])) << shift;
      const uint32_t length = static_cast<uint32_t>(rd16(&b[at + 2])) << shift;
      // Fonts are numbered across all FONT blocks in file order; this is the number that the index
      // in FontRequest and MappedFont refers to.
      const int index = static_cast<int>(fonts.size());
      if (offset > size || length > size - offset)
        throw FontError(name + ": font " + std::to_string(index) + ": the resource (" +
                        std::to_string(length) + " bytes at " + hex(offset) +
                        ") runs past the end of the file");
      fonts.push_back(FontReader(name, index, b.data() + offset, length).read());
    }
  }
  if (fonts.empty()) fail("the module holds no FONT resources");
  return fonts;
}

}  // namespace

uint16_t RasterFont::field16(uint16_t offset) const {
  return rd16(&info[offset - fnt::kFontInfo]);
}

void RasterFont::setField16(uint16_t offset, uint16_t v) {
  wr16(&info[offset - fnt::kFontInfo], v);
}

// defaultChar is relative to firstChar. With codes 32 to 126 and default 14, code 200 gives index
// 168, out of range, so glyph 14 (code 46) is returned. The clamp covers a default that is itself
// out of range and keeps the extra last glyph out of reach.
const RasterFont::Glyph& RasterFont::glyphFor(int code) const {
  int index = code - firstChar();
  if (index < 0 || index > lastChar() - firstChar()) index = defaultChar();
  return glyphs[static_cast<size_t>(std::clamp(index, 0, lastChar() - firstChar()))];
}

std::vector<RasterFont> parseFontFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') return readModule(name, bytes);
  // An outline font's first bytes would otherwise be read as a bad version, 100h for 00 01 00 00;
  // naming the kind gives a clearer message.
  if (bytes.size() >= 4 &&
      ((bytes[0] == 0 && bytes[1] == 1 && bytes[2] == 0 && bytes[3] == 0) ||
       std::memcmp(bytes.data(), "OTTO", 4) == 0 || std::memcmp(bytes.data(), "true", 4) == 0))
    throw FontError(name + ": an outline (TrueType) font, not a raster font");
  return {FontReader(name, 0, bytes.data(), static_cast<uint32_t>(bytes.size())).read()};
}

std::vector<RasterFont> readFontFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = readInputBytes(path, kMaxFontFileBytes);
  } catch (const InputFileError& e) {
    throw FontError(e.what());
  }
  return parseFontFile(path, bytes);
}

std::string findFontFile(const std::string& name) {
  // A name with a slash is taken as a path without looking for it; a missing file then shows up
  // when it is read.
  if (name.find('/') != std::string::npos) return name;
  std::vector<std::string> dirs;
  if (const char* env = std::getenv("ORVANE_FONT_DIR"); env && *env) dirs.emplace_back(env);
  dirs.emplace_back(kFontsWineDir);
  for (const std::string& dir : dirs) {
    const std::filesystem::path p = std::filesystem::path(dir) / name;
    std::error_code error;  // a name the file system cannot take is a font not found
    if (std::filesystem::exists(p, error)) return p.string();
  }
  throw FontError(name + ": no such font in " + dirs.front() +
                  (dirs.size() > 1 ? " or " + dirs.back() : std::string()));
}

// The image is header, character table, glyph bits, then the face name with its terminator. The
// layout argument decides version and entry size, whatever the font was read from: 96 glyphs take
// 576 table bytes in layout 3, 384 in layout 2.
std::vector<uint8_t> layoutFont(const RasterFont& font, int layout) {
  const uint32_t header = layout == kLayout3 ? fnt::kTable3 : fnt::kTable2;
  const uint32_t entryBytes = layout == kLayout3 ? 6 : 4;
  const uint32_t bitsAt = header + static_cast<uint32_t>(font.glyphs.size()) * entryBytes;
  uint32_t bitsBytes = 0;
  for (const auto& g : font.glyphs) bitsBytes += static_cast<uint32_t>(g.bits.size());
  const uint32_t faceAt = bitsAt + bitsBytes;
  const uint32_t size = faceAt + static_cast<uint32_t>(font.face.size()) + 1;
  if (size > kSegmentBytes)
    throw FontError(font.face + " " + std::to_string(font.pixHeight()) +
                    " rows: " + std::to_string(size) + " bytes do not fit a 64 KB segment");

  std::vector<uint8_t> out(size, 0);
  wr16(&out[fnt::kVersion], layout == kLayout3 ? 0x300 : 0x200);
  wr32(&out[fnt::kSize], size);
  std::memcpy(&out[6], font.copyright.data(), font.copyright.size());
  // Copied before the fields below are written, because they lie inside this range and info still
  // holds the values from the resource.
  std::memcpy(&out[fnt::kFontInfo], font.info.data(), header - fnt::kFontInfo);
  wr32(&out[kDevice], 0);
  wr32(&out[fnt::kFace], faceAt);
  wr32(&out[fnt::kBitsPointer], 0);
  wr32(&out[fnt::kBitsOffset], bitsAt);
  // Since the name's terminator follows the bits and the image is at most 64 KB, this offset never
  // exceeds FFFFh and fits layout 2's 16-bit entries.
  uint32_t at = bitsAt;
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    const auto& g = font.glyphs[i];
    uint8_t* e = &out[header + i * entryBytes];
    wr16(e, g.width);
    if (layout == kLayout3)
      wr32(e + 2, at);
    else
      wr16(e + 2, static_cast<uint16_t>(at));
    std::copy(g.bits.begin(), g.bits.end(), out.begin() + at);
    at += static_cast<uint32_t>(g.bits.size());
  }
  std::copy(font.face.begin(), font.face.end(), out.begin() + faceAt);
  return out;
}

// Each pixel becomes a block of sx by sy: with sx 2, target columns 4 and 5 both read source
// column 2.
RasterFont scaleFont(const RasterFont& font, int sx, int sy) {
  RasterFont f = font;
  const int h = font.pixHeight();
  const int height = h * sy;
  for (size_t i = 0; i < font.glyphs.size(); ++i) {
    const auto& g = font.glyphs[i];
    auto& s = f.glyphs[i];
    s.width = static_cast<uint16_t>(g.width * sx);
    s.bits.assign(static_cast<size_t>(columnsOf(s.width) * height), 0);
    for (int x = 0; x < s.width; ++x)
      for (int y = 0; y < height; ++y)
        if (g.pixel(x / sx, y / sy, h))
          s.bits[static_cast<size_t>((x / 8) * height + y)] |=
              static_cast<uint8_t>(0x80 >> (x % 8));
  }
  // Vertical measures grow by sy and horizontal ones by sx; points count as vertical, so a 10 pt
  // font doubled reports 20. A zero pixWidth, meaning variable width, stays zero.
  for (uint16_t field :
       {fnt::kPixHeight, fnt::kPoints, kAscent, kInternalLeading, kExternalLeading})
    f.setField16(field, static_cast<uint16_t>(font.field16(field) * sy));
  for (uint16_t field : {fnt::kPixWidth, kAvgWidth, fnt::kMaxWidth, kSpaces3,
                         static_cast<uint16_t>(kSpaces3 + 2), static_cast<uint16_t>(kSpaces3 + 4)})
    f.setField16(field, static_cast<uint16_t>(font.field16(field) * sx));
  uint32_t widthBytes = 0;
  for (const auto& g : f.glyphs) widthBytes += static_cast<uint32_t>(columnsOf(g.width));
  f.setField16(fnt::kWidthBytes, static_cast<uint16_t>((widthBytes + 1) & ~1u));
  return f;
}

RasterFont cutFont(const RasterFont& font, int first, int last) {
  first = std::max(first, font.firstChar());
  last = std::min(last, font.lastChar());
  if (first > last)
    throw FontError(font.face + ": the range " + std::to_string(first) + "-" +
                    std::to_string(last) + " holds none of its codes");
  RasterFont f = font;
  const auto from = font.glyphs.begin() + (first - font.firstChar());
  f.glyphs.assign(from, from + (last - first + 1));
  f.glyphs.push_back(font.glyphs.back());
  // Default and break characters are stored relative to the first code. Cutting 32-126 to 65-90,
  // relative 40 is code 72 and becomes 7; relative 0 is code 32, outside the cut, and becomes 0,
  // the new first code.
  auto keep = [&](int relative) {
    const int code = font.firstChar() + relative;
    return static_cast<uint8_t>(code >= first && code <= last ? code - first : 0);
  };
  f.setField8(fnt::kDefaultChar, keep(font.defaultChar()));
  f.setField8(fnt::kBreakChar, keep(font.breakChar()));
  f.setField8(fnt::kFirstChar, static_cast<uint8_t>(first));
  f.setField8(fnt::kLastChar, static_cast<uint8_t>(last));
  return f;
}

// An index takes precedence over points; with neither, the file's first font is used.
RasterFont resolveFont(const FontRequest& r) {
  const std::string path = findFontFile(r.file);
  const std::vector<RasterFont> fonts = readFontFile(path);
  size_t chosen = 0;
  if (r.index) {
    if (*r.index < 0 || static_cast<size_t>(*r.index) >= fonts.size())
      throw FontError(path + ": no font #" + std::to_string(*r.index) + " (it holds " +
                      std::to_string(fonts.size()) + ")");
    chosen = static_cast<size_t>(*r.index);
  } else if (r.points) {
    std::string sizes;
    for (chosen = 0; chosen < fonts.size() && fonts[chosen].points() != *r.points; ++chosen)
      sizes += (sizes.empty() ? "" : ", ") + std::to_string(fonts[chosen].points());
    if (chosen == fonts.size())
      throw FontError(path + ": no " + std::to_string(*r.points) + " pt font (it has " + sizes +
                      ")");
  }
  RasterFont f = fonts[chosen];
  // Cutting comes first, so only the glyphs that are kept get scaled.
  if (r.range) f = cutFont(f, r.range->first, r.range->second);
  if (r.sx < 1 || r.sy < 1 || r.sx > 64 || r.sy > 64)
    throw FontError(path + ": scale " + std::to_string(r.sx) + " " + std::to_string(r.sy) +
                    " is not 1 to 64 each way");
  if (r.sx != 1 || r.sy != 1) f = scaleFont(f, r.sx, r.sy);
  return f;
}

// The driver's raster capabilities say whether it takes the layout with 32-bit offsets; without
// the bit the 16-bit one is used.
int boundLayout(const Session& s) {
  constexpr int16_t kRasterBigFonts = 0x400;
  return (s.gdiInfo().dpRaster & kRasterBigFonts) ? kLayout3 : kLayout2;
}

api::FarPtr loadFont(Session& s, const RasterFont& font, int layout) {
  // Done before any allocation, so a font too large for a segment throws with nothing to free.
  const std::vector<uint8_t> image = layoutFont(font, layout);
  // The logical font GDI asks about; the driver realizes none, so its size query answers 0.
  const api::FarPtr logFont = s.allocate(50);
  s.call(ordinal::kRealizeObject,
         {s.pdevice(), kObjectFont, logFont, api::FarPtr{}, api::FarPtr{}});
  s.machine().kernel().GlobalFree(logFont.selector());
  const api::FarPtr segment = s.allocate(static_cast<uint32_t>(image.size()));
  api::MemoryAccess& mem = s.machine().memory();
  std::copy(image.begin(), image.end(), mem.span(segment, static_cast<uint32_t>(image.size())));
  // The bits pointer needs the selector, which is known only once the segment exists. The offset
  // fits 16 bits because the image fits one segment.
  mem.store(
      segment + fnt::kBitsPointer,
      api::FarPtr(segment.selector(), static_cast<uint16_t>(rd32(&image[fnt::kBitsOffset]))).raw());
  return segment + fnt::kFontInfo;
}

// Only the selector matters, so the pointer loadFont returned can be passed as it is, once per
// load.
void unloadFont(Session& s, api::FarPtr font) {
  s.machine().kernel().GlobalFree(font.selector());
}

std::string describeFont(const RasterFont& font) {
  return font.face + ", " + std::to_string(font.points()) + " pt, " +
         std::to_string(font.pixHeight()) + " rows, codes " + std::to_string(font.firstChar()) +
         "-" + std::to_string(font.lastChar()) + ", " +
         (font.pixWidth() ? "fixed " + std::to_string(font.pixWidth()) : std::string("variable"));
}

}  // namespace orvane::gdi
