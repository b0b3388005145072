/*
 * Readies a blit record for the memory-to-memory routines and hands it to one of them. The brush
 * pattern is staged first, since its failure ends the call with 0 before either routine runs. The
 * geometry follows: direction, then the pattern phase and edge data that depend on it. All results
 * travel in the record itself.
 */
#include "driver/blt/memory_path.h"

#include "driver/blt/colour_fast_path.h"
#include "driver/blt/compiled_blt.h"
#include "driver/blt/memory_format.h"
#include "driver/blt/memory_pattern.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// Backward (right to left, bottom to top) only for a source that is the destination bitmap,
// overlaps it and lies above it or, on the same rows, to its left. The 32768-colour build
// turns each axis by itself.
uint8_t directionOf(const BitBltRecord& r) {
  const bool sameBitmap = (r.bltClass & blt_class::kUsesSource) && r.lpSrcDev == r.lpDstDev;
  if (!sameBitmap) return 0;
  if constexpr (kHiColor) {
    return static_cast<uint8_t>((r.srcX < r.dstX ? blt_direction::kRightToLeft : 0) |
                                (r.srcY < r.dstY ? blt_direction::kBottomToTop : 0));
  }
  // Edges are compared as 16-bit unsigned values, so sums wrap at 65536; rectangles that merely
  // touch do not overlap.
  const auto u = [](int v) { return static_cast<uint16_t>(v); };
  const bool overlap = u(r.srcX + r.width) > u(r.dstX) && u(r.dstX + r.width) > u(r.srcX) &&
                       u(r.srcY + r.height) > u(r.dstY) && u(r.dstY + r.height) > u(r.srcY);
  const bool later = r.dstY > r.srcY || (r.dstY == r.srcY && r.dstX > r.srcX);
  return overlap && later ? blt_direction::kRightToLeft | blt_direction::kBottomToTop : 0;
}

void monochromeMasks(BitBltRecord& r) {
  const int x = r.dstX, w = r.width;
  const bool backward = r.direction & blt_direction::kRightToLeft;
  const auto left = static_cast<uint8_t>(0xFF >> (x & 7));
  // An end on a byte boundary shifts nothing into the low byte, and that 0 stands for a whole
  // byte. With x = 5 and w = 12, left is 07h, right is 80h and bytes is 3.
  const auto rightRaw = static_cast<uint8_t>(0xFF00 >> ((x + w) & 7));
  const uint8_t right = rightRaw == 0 ? 0xFF : rightRaw;
  const int bytes = ((x + w - 1) >> 3) - (x >> 3) + 1;
  if (bytes == 1) {
    r.firstMask = static_cast<uint8_t>(left & right);
    r.lastMask = 0;
    r.innerBytes = 0;
  } else {
    r.firstMask = left;
    r.lastMask = right;
    r.innerBytes = static_cast<uint16_t>(bytes - 2);
    // A whole last byte joins the inner bytes, except when it is the second of two.
    if (right == 0xFF && bytes >= 3) {
      ++r.innerBytes;
      r.lastMask = 0;
    }
  }
  const int sx = r.srcX;
  const int p = ((sx & 7) - (x & 7)) & 7;
  r.sourcePhase = static_cast<uint8_t>(p);
  // True when the first destination byte processed needs bits from two source bytes: forward, sx =
  // 5 and x = 3 leave three source pixels for five places.
  r.preload = backward ? ((sx + w - 1) & 7) < ((x + w - 1) & 7) : (sx & 7) > (x & 7);
  // Forward this is FF00h rotated left by p: p = 2 gives FC03h, so carryMask1 is 03h and
  // carryMask2 FCh. Backward the two swap.
  const uint16_t carry =
      backward ? static_cast<uint16_t>(0x00FF << p)
               : static_cast<uint16_t>((0xFF00u << p | 0xFF00u >> ((16 - p) & 15)) & 0xFFFF);
  r.carryMask1 = static_cast<uint8_t>(carry);
  r.carryMask2 = static_cast<uint8_t>(carry >> 8);
}

}  // namespace

void prepareMemoryGeometry(BitBltRecord& r) {
  // Must come first: the starting row and column and monochromeMasks read it.
  r.direction = directionOf(r);
  const int row = (r.direction & blt_direction::kBottomToTop) ? r.dstY + r.height - 1 : r.dstY;
  const int col = (r.direction & blt_direction::kRightToLeft) ? r.dstX + r.width - 1 : r.dstX;
  r.patternRow = static_cast<uint8_t>(row & 7);
  r.patternColumn = static_cast<uint8_t>(col & 7);
  if (r.bltClass & blt_class::kDstColor)
    r.scanBytes = static_cast<uint16_t>(r.width);
  else
    monochromeMasks(r);
}

uint16_t RunMemoryPath(Driver& d, BitBltRecord& rec, FarPtr record) {
  const bool dstColor = rec.bltClass & blt_class::kDstColor;
  if ((rec.bltClass & blt_class::kUsesPattern) &&
      !prepareMemoryPattern(d, FarPtr::fromRaw(rec.lpBrush), FarPtr::fromRaw(rec.lpDrawMode),
                            dstColor, record, rec))
    return 0;
  prepareMemoryGeometry(rec);
  if (ColourFastPathServes(d, rec)) return ColourFastPath(d, rec);
  return CompiledBlt(d, rec);
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
