#pragma once

#include <cstdint>
#include <cstring>

#include "platform/api/memory_access.h"

// A realized raster font as the text routines read it: FONTINFO where GDI's pointer says, the
// character table right behind it in the routine's layout, glyph bits column after column.
// GDI hands the font resource itself, so nothing in it is trusted: every read stays inside the
// font's segment, whose end the processor's LSL tells.
namespace orvane::driver {

namespace fontinfo {
// Offsets within FONTINFO (which starts with dfType at offset 42h of the resource).
inline constexpr uint16_t kType = 0x00;
inline constexpr uint16_t kPoints = 0x02;
inline constexpr uint16_t kPixWidth = 0x14;
inline constexpr uint16_t kPixHeight = 0x16;
inline constexpr uint16_t kMaxWidth = 0x1B;
inline constexpr uint16_t kFirstChar = 0x1D;
inline constexpr uint16_t kLastChar = 0x1E;
inline constexpr uint16_t kDefaultChar = 0x1F;
inline constexpr uint16_t kBreakChar = 0x20;
inline constexpr uint16_t kFace = 0x27;
// Where the character table starts, relative to FONTINFO.
inline constexpr uint16_t kTable2 = 0x76 - 0x42;
inline constexpr uint16_t kTable3 = 0x94 - 0x42;
inline constexpr uint16_t kInfoOffset = 0x42;  // FONTINFO's place in the resource
inline constexpr uint16_t kVersion2 = 0x0200;
inline constexpr uint16_t kVersion3 = 0x0300;
}  // namespace fontinfo

class FontView {
 public:
  // False when FONTINFO or the start of its table lies outside the segment.
  bool open(api::MemoryAccess& mem, api::FarPtr lpFont, bool layout3) {
    const auto limit = mem.segmentLimit(lpFont.selector());
    if (!limit) return false;
    size_ = *limit + 1;
    info_ = lpFont.offset();
    table_ = info_ + (layout3 ? fontinfo::kTable3 : fontinfo::kTable2);
    entryBytes_ = layout3 ? 6 : 4;
    if (table_ > size_) return false;
    base_ = mem.span(api::FarPtr(lpFont.selector(), 0), size_);
    first_ = base_[info_ + fontinfo::kFirstChar];
    last_ = base_[info_ + fontinfo::kLastChar];
    defaultChar_ = base_[info_ + fontinfo::kDefaultChar];
    breakChar_ = base_[info_ + fontinfo::kBreakChar];
    height_ = word(info_ + fontinfo::kPixHeight);
    entries_ = (size_ - table_) / entryBytes_;
    return true;
  }

  uint8_t* info() const { return base_ + info_; }
  uint16_t word(uint32_t at) const { return static_cast<uint16_t>(base_[at] | base_[at + 1] << 8); }
  uint16_t infoWord(uint16_t field) const { return word(info_ + field); }
  uint32_t segmentSize() const { return size_; }
  const uint8_t* segment() const { return base_; }
  // Where FONTINFO starts in its segment, and the version word at the segment's start.
  uint16_t infoOffset() const { return static_cast<uint16_t>(info_); }
  uint16_t versionWord() const { return size_ >= 2 ? word(0) : 0; }

  int firstChar() const { return first_; }
  int lastChar() const { return last_; }
  int defaultChar() const { return defaultChar_; }
  int breakChar() const { return breakChar_; }
  int height() const { return height_; }
  int pixWidth() const { return infoWord(fontinfo::kPixWidth); }
  int points() const { return infoWord(fontinfo::kPoints); }
  int maxWidth() const { return infoWord(fontinfo::kMaxWidth); }

  // The table index a character code draws: codes past the range (compared as unsigned
  // bytes) take the default character.
  int lookup(uint8_t code) const {
    const auto index = static_cast<uint8_t>(code - first_);
    return index > static_cast<uint8_t>(last_ - first_) ? defaultChar_ : index;
  }
  // Entries the segment holds no room for, and a default character outside the font, are
  // empty.
  int width(int index) const {
    if (static_cast<uint32_t>(index) >= entries_) return 0;
    if (index > static_cast<uint8_t>(last_ - first_)) return 0;
    return word(table_ + static_cast<uint32_t>(index) * entryBytes_);
  }
  // The glyph's bits, or null when they do not lie wholly inside the segment (drawn blank).
  const uint8_t* bits(int index, int width) const {
    if (static_cast<uint32_t>(index) >= entries_) return nullptr;
    const uint32_t e = table_ + static_cast<uint32_t>(index) * entryBytes_;
    const uint32_t at =
        entryBytes_ == 6 ? (word(e + 2) | static_cast<uint32_t>(word(e + 4)) << 16) : word(e + 2);
    const uint64_t bytes = static_cast<uint64_t>((width + 7) / 8) * height_;
    if (at > size_ || bytes > size_ - at) return nullptr;
    return base_ + at;
  }

  // The face name from dfFace up to its zero, within the segment; its length counts the
  // zero, and at most `room` bytes of it are copied, the rest of `to` zero-filled.
  uint16_t face(uint8_t* to, uint32_t room) const {
    std::memset(to, 0, room);
    const uint32_t at = word(info_ + fontinfo::kFace) |
                        static_cast<uint32_t>(word(info_ + fontinfo::kFace + 2)) << 16;
    if (at >= size_) return 1;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(base_ + at, 0, size_ - at));
    const uint32_t length = zero ? static_cast<uint32_t>(zero - (base_ + at)) : size_ - at;
    std::memcpy(to, base_ + at, length < room ? length : room);
    return static_cast<uint16_t>(length + 1);
  }

 private:
  uint8_t* base_ = nullptr;
  uint32_t size_ = 0;
  uint32_t info_ = 0;
  uint32_t table_ = 0;
  uint32_t entryBytes_ = 4;
  uint32_t entries_ = 0;
  int first_ = 0, last_ = 0, defaultChar_ = 0, breakChar_ = 0;
  int height_ = 0;
};

}  // namespace orvane::driver
