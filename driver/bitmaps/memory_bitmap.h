#pragma once

#include <cstdint>
#include <optional>

#include "driver/core/driver.h"
#include "driver/core/records.h"

// A memory bitmap as the CPU drawing code sees it: its format, and host pointers to its scans.
// GDI's header is checked against the segments it names before anything is touched, so a
// header that claims more than its bits hold is refused instead of faulting.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

enum class BitmapFormat : uint8_t {
  Unsupported,
  Mono,     // one bit a pixel, most significant bit leftmost
  Four,     // two pixels a byte, the left one in the high nibble
  Eight,    // one byte a pixel
  Sixteen,  // the 32768-colour layout: a plane of low bytes, then a plane of high bytes
};

// The format a header's plane and bit counts name.
BitmapFormat formatOf(const BITMAP& bm);

// Bits of a format set, for the formats a routine takes.
inline constexpr uint8_t formatBit(BitmapFormat f) {
  return static_cast<uint8_t>(1u << static_cast<int>(f));
}

struct MemoryBitmap {
  BITMAP header;
  BitmapFormat format;
  int width, height;
  uint32_t widthBytes;  // of one plane
  uint32_t scanBytes;   // the whole scan: two planes in the 16-bit layout
  bool huge;
  uint16_t scansPerSegment;
  uint8_t* bits;  // host address of scan 0 of a bitmap in one segment

  // Whether scans first to last (0 <= first <= last < height) lie inside live segments; a
  // bitmap in one segment was checked whole when it was opened. Callers ask before they touch
  // the scans of a huge bitmap.
  bool scansFit(Driver& d, int first, int last) const;
  // The host address of column 0 of scan y (0 <= y < height), nothing for other y.
  uint8_t* row(Driver& d, int y) const;
  // The scan's index within its segment, and the scans of its segment: a walk crosses into
  // the next segment after scan segmentRows - 1.
  int rowInSegment(int y) const { return huge ? y % scansPerSegment : y; }
  int segmentRows() const { return huge ? scansPerSegment : height; }
};

// The bitmap GDI described with `header` when its format is in `formats` and the header is
// sound: positive size, scans wide enough for the width, a bitmap in one segment inside it.
std::optional<MemoryBitmap> OpenMemoryBitmap(Driver& d, const BITMAP& header, uint8_t formats);
// The same for the header at lpBitmap.
std::optional<MemoryBitmap> OpenMemoryBitmap(Driver& d, api::FarPtr lpBitmap, uint8_t formats);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
