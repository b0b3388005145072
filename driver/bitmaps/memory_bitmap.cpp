/*
 * Opens a memory bitmap from its header and hands out host pointers to its scans. OpenMemoryBitmap
 * settles format, size and scan length, then splits two cases. A bitmap in one segment is checked
 * whole and mapped once, so row is plain arithmetic. A huge one gets no check of its segments
 * here: scansFit does that for the scans a caller names, and row then maps one scan at a time.
 */
#include "driver/bitmaps/memory_bitmap.h"

#include <algorithm>

#include "driver/bitmaps/huge_bitmap.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// Bytes a scan (one plane) needs for `width` pixels.
uint32_t minimumWidthBytes(BitmapFormat f, int width) {
  const auto w = static_cast<uint32_t>(width);
  switch (f) {
    case BitmapFormat::Mono: return (w + 7) / 8;
    case BitmapFormat::Four: return (w + 1) / 2;
    default: return w;
  }
}

// Whether `rows` scans from `offset` on lie inside the selector's segment.
bool fits(Driver& d, uint16_t selector, uint32_t offset, uint32_t rows, uint32_t scanBytes) {
  const std::optional<uint32_t> limit = d.mem.segmentLimit(selector);
  if (!limit) return false;
  // The sum is taken in 64 bits so it cannot wrap. The limit is the last valid offset: 10 rows of
  // 100 bytes from offset 0 end at 1000 and need a limit of at least 999. An end of 0 is refused
  // before the subtraction could wrap.
  const uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(rows) * scanBytes;
  return end != 0 && end - 1 <= *limit;
}

}  // namespace

BitmapFormat formatOf(const BITMAP& bm) {
  if (bm.bmPlanes == 1) {
    switch (bm.bmBitsPixel) {
      case 1: return BitmapFormat::Mono;
      case 4: return BitmapFormat::Four;
      case 8: return BitmapFormat::Eight;
      default: return BitmapFormat::Unsupported;
    }
  }
  if (bm.bmPlanes == 2 && bm.bmBitsPixel == 8) return BitmapFormat::Sixteen;
  return BitmapFormat::Unsupported;
}

uint8_t* MemoryBitmap::row(Driver& d, int y) const {
  if (y < 0 || y >= height) return nullptr;
  if (!huge) return bits + static_cast<uint32_t>(y) * scanBytes;
  HostTransfer t{};
  ComputeHugeBookkeeping(header, y, t);
  return d.mem.span(FirstScanAddress(header, t, scanBytes), scanBytes);
}

bool MemoryBitmap::scansFit(Driver& d, int first, int last) const {
  if (!huge) return true;
  const api::FarPtr start = api::FarPtr::fromRaw(header.bmBits);
  // Each segment touched is tested for all its scans, the last one for what remains. With 250
  // scans at 100 a segment, scans 150 to 220 test segment 1 for 100 rows and segment 2 for 50.
  for (int k = first / scansPerSegment; k <= last / scansPerSegment; ++k) {
    const uint32_t selector =
        start.selector() + static_cast<uint32_t>(k) * static_cast<uint32_t>(header.bmSegmentIndex);
    const int rows = std::min<int>(scansPerSegment, height - k * scansPerSegment);
    // The selector is kept in 32 bits so that one past 0xFFFF is refused, not wrapped to another
    // segment.
    if (selector > 0xFFFF || !fits(d, static_cast<uint16_t>(selector), start.offset(),
                                   static_cast<uint32_t>(rows), scanBytes))
      return false;
  }
  return true;
}

std::optional<MemoryBitmap> OpenMemoryBitmap(Driver& d, const BITMAP& header, uint8_t formats) {
  // One object returned on every path, built in place.
  std::optional<MemoryBitmap> result(std::in_place);
  MemoryBitmap& b = *result;
  // The reset ends the life of the object b refers to, so a refusal must return at once.
  auto refuse = [&] {
    result.reset();
    return result;
  };
  b.header = header;
  const BITMAP& h = b.header;
  b.format = formatOf(h);
  if (b.format == BitmapFormat::Unsupported || !(formats & formatBit(b.format))) return refuse();
  b.width = h.bmWidth;
  b.height = h.bmHeight;
  // Signs are tested before the casts to unsigned below, where a negative value would pass as a
  // huge one.
  if (b.width <= 0 || b.height <= 0 || h.bmWidthBytes <= 0) return refuse();
  b.widthBytes = static_cast<uint32_t>(h.bmWidthBytes);
  if (b.widthBytes < minimumWidthBytes(b.format, b.width)) return refuse();
  // The width test above is for one plane; the 16-bit layout stores two, so its scan is twice as
  // long.
  b.scanBytes = b.format == BitmapFormat::Sixteen ? 2 * b.widthBytes : b.widthBytes;

  const api::FarPtr bits = api::FarPtr::fromRaw(h.bmBits);
  if (bits.isNull()) return refuse();
  b.huge = h.bmSegmentIndex != 0;
  if (!b.huge) {
    if (!fits(d, bits.selector(), bits.offset(), static_cast<uint32_t>(b.height), b.scanBytes))
      return refuse();
    b.bits = d.mem.span(bits, static_cast<uint32_t>(b.height) * b.scanBytes);
    return result;
  }
  // A huge bitmap: bmScanSegment scans a segment, segments bmSegmentIndex selectors apart.
  if (h.bmScanSegment <= 0 || h.bmSegmentIndex < 0) return refuse();
  b.scansPerSegment = static_cast<uint16_t>(h.bmScanSegment);
  return result;
}

// The header is copied, so later changes to the one at lpBitmap do not reach the opened bitmap.
std::optional<MemoryBitmap> OpenMemoryBitmap(Driver& d, api::FarPtr lpBitmap, uint8_t formats) {
  return OpenMemoryBitmap(d, d.mem.load<BITMAP>(lpBitmap), formats);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
