/*
 * Fills an opaque rectangle of a memory bitmap with the background colour of the draw mode, and
 * intersects rectangles. The fill starts from the bitmap's bounds, narrows them by the opaque
 * rectangle and then by the clip if there is one, and walks the remaining scans, writing two byte
 * planes, whole bytes or nibbles according to the pixel format. The two Far entry points unpack
 * their arguments from the call frame and pass them to the same routines.
 */
#include <algorithm>
#include <cstring>

#include "driver/bitmaps/huge_bitmap.h"
#include "driver/blt/engine_ops.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// [a0, a1) := [a0, a1) ∩ [b0, b1); the emptiness test is skipped when both start together.
bool intersectAxis(int16_t& a0, int16_t& a1, int16_t b0, int16_t b1) {
  // With equal starts an empty range still counts as an overlap: [5, 5) with [5, 9) gives true and
  // stays [5, 5).
  if (a0 != b0 && (a0 >= b1 || a1 <= b0)) return false;
  a0 = std::max(a0, b0);
  a1 = std::min(a1, b1);
  return true;
}

bool fillsThisFormat(const BITMAP& bm, uint8_t bitsPerPixel) {
  if constexpr (kHiColor) return bm.bmPlanes * bm.bmBitsPixel == 16;
  return bm.bmPlanes == 1 && bm.bmBitsPixel == bitsPerPixel;
}

// One scan from pixel left to right - 1 with a fill byte holding the value in both nibbles;
// the nibbles of the partly covered end bytes outside the run keep their values.
void fillNibbles(uint8_t* row, int left, int right, uint8_t both) {
  // Even pixels sit in the high nibble. For left 3, right 7, pixel 3 goes into the low nibble of
  // row[0], pixels 4 and 5 fill row[1], and pixel 6 takes the high nibble of row[2]. The run must
  // not be empty: an odd left writes its nibble before right is looked at.
  int i = 0;
  int x = left;
  if (x & 1) {
    row[i] = static_cast<uint8_t>((row[i] & 0xF0) | (both & 0x0F));
    ++i;
    ++x;
  }
  const int whole = (right - x) / 2;
  std::memset(row + i, both, static_cast<size_t>(whole));
  i += whole;
  x += 2 * whole;
  if (x < right) row[i] = static_cast<uint8_t>((row[i] & 0x0F) | (both & 0xF0));
}

}  // namespace

bool IntersectRect(RECT& a, const RECT& b) {
  // A false result can still change a: when only the vertical test fails, left and right are
  // already narrowed.
  if (!intersectAxis(a.left, a.right, b.left, b.right)) return false;
  return intersectAxis(a.top, a.bottom, b.top, b.bottom);
}

void OpaqueFillMemory(Driver& d, FarPtr lpDevice, uint16_t options, FarPtr lpOpaque, FarPtr lpClip,
                      FarPtr lpDrawMode) {
  if (!(options & kEtoOpaque) || lpDrawMode.isNull()) return;
  const BITMAP bm = d.mem.load<BITMAP>(lpDevice);
  if (bm.bmType != 0) return;
  RECT rect{0, 0, bm.bmWidth, bm.bmHeight};
  if (!IntersectRect(rect, d.mem.load<RECT>(lpOpaque))) return;
  if (!lpClip.isNull() && !IntersectRect(rect, d.mem.load<RECT>(lpClip))) return;
  // Needed after the successful intersections too, since ranges that start together pass even when
  // empty; the widths and row counts below rely on it.
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  // Monochrome bitmaps are left to the caller.
  const CoreState& core = d.ds.core;
  if (!fillsThisFormat(bm, core.bitsPerPixel)) return;

  const uint8_t* dm = d.mem.span(lpDrawMode, drawmode::kBkColor + 4);
  const uint32_t wb = static_cast<uint16_t>(bm.bmWidthBytes);
  HostTransfer at{};
  ComputeHugeBookkeeping(bm, rect.top, at);
  // A 16-bit scan is two planes of wb bytes, the low bytes of its pixels first, so a step to the
  // next row spans both.
  const uint32_t scanBytes = kHiColor ? 2 * wb : wb;
  ScanWalker scans(FirstScanAddress(bm, at, scanBytes), scanBytes, at.scansLeft, at.scansPerSegment,
                   static_cast<uint16_t>(bm.bmSegmentIndex));
  const int rows = rect.bottom - rect.top;
  const int width = rect.right - rect.left;
  for (int r = 0; r < rows; ++r) {
    if constexpr (kHiColor) {
      const uint8_t low = dm[drawmode::kBkColor];
      const uint8_t high = dm[drawmode::kBkColor + 1];
      uint8_t* scan = d.mem.span(scans.at(), scanBytes);
      std::memset(scan + rect.left, low, static_cast<size_t>(width));
      std::memset(scan + wb + rect.left, high, static_cast<size_t>(width));
    } else if (core.bitsPerPixel == 8) {
      std::memset(d.mem.span(scans.at() + rect.left, static_cast<uint32_t>(width)),
                  dm[drawmode::kBkColor] & core.maxColorIndex, static_cast<size_t>(width));
    } else {
      const auto value = static_cast<uint8_t>(dm[drawmode::kBkColor] & core.maxColorIndex);
      // Counts the bytes touched, partly covered ends included: left 3, right 7 gives 3 - 1 + 1 =
      // 3.
      const auto bytes = static_cast<uint32_t>((rect.right - 1) / 2 - rect.left / 2 + 1);
      fillNibbles(d.mem.span(scans.at() + rect.left / 2, bytes), rect.left, rect.right,
                  static_cast<uint8_t>(value << 4 | value));
    }
    scans.next(r + 1 < rows);
  }
}

uint32_t OpaqueFillMemoryFar(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const FarPtr lpDevice = args.farPtr();
  const uint16_t options = args.word();
  const FarPtr lpOpaque = args.farPtr();
  const FarPtr lpClip = args.farPtr();
  const FarPtr lpDrawMode = args.farPtr();
  Driver d(ctx);
  OpaqueFillMemory(d, lpDevice, options, lpOpaque, lpClip, lpDrawMode);
  return 0;
}

uint32_t IntersectRectFar(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const FarPtr lpA = args.farPtr();
  const FarPtr lpB = args.farPtr();
  Driver d(ctx);
  RECT a = d.mem.load<RECT>(lpA);
  const bool overlap = IntersectRect(a, d.mem.load<RECT>(lpB));
  // Stored whatever the result, so the caller's first rectangle also receives a partial narrowing.
  d.mem.store(lpA, a);
  return overlap ? 1 : 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
