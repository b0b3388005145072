/*
 * Decides from header, record and selector limits whether a bitmap's scans can be walked, without
 * touching its pixels, and spreads a staged 8x8 pattern into bytes lined up with the destination.
 * Both work from the same bits-and-planes format, so a scan here means all its planes together.
 */
#include "driver/blt/memory_format.h"

#include <algorithm>
#include <optional>

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint32_t kSegmentBytes = 0x10000;

}  // namespace

bool memoryOperandFits(Driver& d, api::FarPtr device, const BltSurface& s) {
  const PixelFormat f = formatOf(d, s);
  if (s.flags & surface_flag::kColor) {
    const BITMAP bm = d.mem.load<BITMAP>(device);
    if (bm.bmPlanes != f.planes || bm.bmBitsPixel != f.bits) return false;
  }
  if (s.width <= 0 || s.height <= 0 || s.widthBytes <= 0) return false;
  const auto widthBytes = static_cast<uint32_t>(s.widthBytes);
  // Compared in bits, so a partial last byte counts: 5 pixels at 4 bits need 20 bits, which 2
  // bytes cannot hold and 3 can.
  if (widthBytes * 8 < static_cast<uint32_t>(s.width) * f.bits) return false;
  const uint32_t scan = widthBytes * f.planes;
  const api::FarPtr bits = api::FarPtr::fromRaw(s.bits);
  const uint32_t offset = bits.offset();
  const auto height = static_cast<uint32_t>(s.height);
  // The scans of each segment must lie in what the selector maps.
  auto segmentHolds = [&](uint16_t selector, uint32_t scans) {
    const std::optional<uint32_t> limit = d.mem.segmentLimit(selector);
    // The limit is the last valid offset, hence the -1.
    return limit && offset + scans * scan - 1 <= *limit;
  };
  if (s.segmentStep == 0)
    return offset + scan * height <= kSegmentBytes && segmentHolds(bits.selector(), height);
  const auto perSegment = static_cast<uint32_t>(s.scansPerSegment);
  // The zero test also guards the division below.
  if (perSegment == 0 || offset + scan * perSegment > kSegmentBytes) return false;
  // Rounded up: 100 scans at 40 a segment take 3 segments, the last checked for only 20 scans.
  const uint32_t segments = (height + perSegment - 1) / perSegment;
  for (uint32_t k = 0; k < segments; ++k) {
    const auto selector = static_cast<uint16_t>(bits.selector() + k * s.segmentStep);
    if (!segmentHolds(selector, std::min(perSegment, height - k * perSegment))) return false;
  }
  return true;
}

// A one-plane format leaves lines[1] unwritten.
void buildPatternLines(PixelFormat f, const uint8_t* pattern, int firstByte, PatternLines& lines) {
  for (int plane = 0; plane < f.planes; ++plane)
    for (int row = 0; row < 8; ++row)
      for (int j = 0; j < 16; ++j) {
        const int at = firstByte + j;
        uint8_t v;
        if (f.bits == 1) {
          // One byte spans all eight pattern columns, so firstByte has no effect.
          v = pattern[row];
        } else if (f.bits == 4) {
          // Two pixels a byte, the left one in the high nibble.
          const uint8_t* cells = pattern + 8 * row;
          // Byte 5 holds pixels 10 and 11, so it takes cells 2 and 3.
          v = static_cast<uint8_t>((cells[(2 * at) & 7] & 0x0F) << 4 |
                                   (cells[(2 * at + 1) & 7] & 0x0F));
        } else if (f.planes == 2) {
          v = pattern[16 * row + 8 * plane + (at & 7)];
        } else {
          v = pattern[8 * row + (at & 7)];
        }
        lines[plane][row][j] = v;
      }
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
