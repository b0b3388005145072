/*
 * Builds BITMAP headers and their bits in the machine's memory, and reads or writes pixels and
 * scans there. Creation fixes the scan width and the split into segments in the header; the
 * accessors load that header on each call and derive the scan's address from it. Coordinates are
 * not checked against the bitmap's size, so callers keep them in range.
 */
#include "gdi/bitmap.h"

#include <stdexcept>

namespace orvane::gdi {

namespace {

constexpr uint32_t kSegment = 0x10000;

}  // namespace

api::FarPtr createMemoryBitmap(Session& s, int width, int height, int bitsPixel) {
  if (width < 1 || width > 32767 || height < 1 || height > 32767)
    throw std::invalid_argument("a bitmap is 1 to 32767 pixels each way");
  if (bitsPixel != 1 && bitsPixel != 4 && bitsPixel != 8)
    throw std::invalid_argument("a bitmap has 1, 4 or 8 bits per pixel");
  // Rounds up to whole 16-bit words: 10 pixels at 4 bits are 40 bits, so 6 bytes.
  const uint32_t widthBytes = (static_cast<uint32_t>(width) * bitsPixel + 15) / 16 * 2;
  if (widthBytes > kSegment) throw std::invalid_argument("a scan does not fit a segment");
  driver::BITMAP bm{};
  bm.bmWidth = static_cast<int16_t>(width);
  bm.bmHeight = static_cast<int16_t>(height);
  // A scan of 32768 bytes turns negative here; readers cast the field back to uint16_t.
  bm.bmWidthBytes = static_cast<int16_t>(widthBytes);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = static_cast<uint8_t>(bitsPixel);
  const uint32_t plain = widthBytes * static_cast<uint32_t>(height);
  uint32_t bytes = plain;
  if (plain >= kSegment) {
    const uint32_t perSegment = kSegment / widthBytes;
    // Segments before the last count whole, the last only its scans: 800 x 600 at 8 bits has 81
    // scans to a segment, so 7 whole ones and 33 scans, 485152 bytes. The - 1 leaves an exactly
    // filled last segment to the remainder.
    const uint32_t full = (static_cast<uint32_t>(height) - 1) / perSegment;
    bytes = full * kSegment + (static_cast<uint32_t>(height) - full * perSegment) * widthBytes;
    bm.bmSegmentIndex = static_cast<int16_t>(s.machine().kernel().ahIncr());
    bm.bmScanSegment = static_cast<int16_t>(perSegment);
    bm.bmFillBytes = static_cast<int16_t>(kSegment - perSegment * widthBytes);
  }
  bm.bmBits = s.allocate(bytes).raw();
  const api::FarPtr header = s.allocate(sizeof bm);
  s.machine().memory().store(header, bm);
  return header;
}

driver::BITMAP bitmapHeader(Session& s, api::FarPtr bitmap) {
  return s.machine().memory().load<driver::BITMAP>(bitmap);
}

// In an 800 x 600 bitmap at 8 bits, scan 100 is scan 19 of the second segment: one selector step
// on, offset 15200.
api::FarPtr bitmapScanAddress(const driver::BITMAP& bm, int y) {
  const api::FarPtr bits = api::FarPtr::fromRaw(bm.bmBits);
  if (bm.bmSegmentIndex == 0)
    return bits + static_cast<int32_t>(y * static_cast<uint16_t>(bm.bmWidthBytes));
  const int perSegment = static_cast<uint16_t>(bm.bmScanSegment);
  return api::FarPtr(
      static_cast<uint16_t>(bits.selector() + (y / perSegment) * bm.bmSegmentIndex),
      static_cast<uint16_t>(bits.offset() +
                            (y % perSegment) * static_cast<uint16_t>(bm.bmWidthBytes)));
}

uint8_t bitmapPixel(Session& s, api::FarPtr bitmap, int x, int y) {
  const driver::BITMAP bm = bitmapHeader(s, bitmap);
  const uint8_t* scan =
      s.machine().memory().span(bitmapScanAddress(bm, y), static_cast<uint16_t>(bm.bmWidthBytes));
  switch (bm.bmBitsPixel) {
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
    case 1: return (scan[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x & 1) ? scan[x / 2] & 0x0F : scan[x / 2] >> 4;
    default: return scan[x];
  }
}

void setBitmapPixel(Session& s, api::FarPtr bitmap, int x, int y, uint8_t value) {
  const driver::BITMAP bm = bitmapHeader(s, bitmap);
  uint8_t* scan =
      s.machine().memory().span(bitmapScanAddress(bm, y), static_cast<uint16_t>(bm.bmWidthBytes));
  switch (bm.bmBitsPixel) {
    case 1: {
      const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
      scan[x / 8] = static_cast<uint8_t>((value & 1) ? scan[x / 8] | bit : scan[x / 8] & ~bit);
      return;
    }
    case 4:
      // Even x is the high nibble; the neighbour's nibble is kept.
      scan[x / 2] = (x & 1) ? static_cast<uint8_t>((scan[x / 2] & 0xF0) | (value & 0x0F))
                            : static_cast<uint8_t>((scan[x / 2] & 0x0F) | (value & 0x0F) << 4);
      return;
    default: scan[x] = value;
  }
}

// Returns a copy, padding included, which later drawing leaves unchanged.
std::vector<uint8_t> bitmapScan(Session& s, api::FarPtr bitmap, int y) {
  const driver::BITMAP bm = bitmapHeader(s, bitmap);
  const auto n = static_cast<uint16_t>(bm.bmWidthBytes);
  const uint8_t* scan = s.machine().memory().span(bitmapScanAddress(bm, y), n);
  return {scan, scan + n};
}

}  // namespace orvane::gdi
