#include "driver/output/screen_polyline.h"

#include <cstdlib>

#include "driver/color/object_layout.h"
#include "driver/output/screen_area.h"
#include "driver/output/segment_clip.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr const ObjectLayout& kLayout = kHiColor ? kLayout15 : kS3Layout;

// Line commands: draw, last pixel off, write; 45-degree direction codes or Bresenham terms.
constexpr uint16_t kLineUp = 0x205F;
constexpr uint16_t kLineDown = 0x20DF;
constexpr uint16_t kDiagonalRightUp = 0x203F;
constexpr uint16_t kDiagonalLeftUp = 0x207F;
constexpr uint16_t kDiagonalLeftDown = 0x20BF;
constexpr uint16_t kDiagonalRightDown = 0x20FF;
constexpr uint16_t kBresenham = 0x2017;
constexpr uint16_t kXIncreasing = 0x20;
constexpr uint16_t kYMajor = 0x40;
constexpr uint16_t kYIncreasing = 0x80;

// The engine's Bresenham line from (x0, y0) towards (x1, y1), its last pixel left off; ties go
// toward the start when x increases. Seven register writes.
void bresenham(Engine& e, const Segment32& s, int xShift, bool yMajorOnTies) {
  const int dx = std::abs(s.x1 - s.x0), dy = std::abs(s.y1 - s.y0);
  const bool xInc = s.x1 > s.x0, yInc = s.y1 > s.y0;
  const bool yMajor = yMajorOnTies ? dy >= dx : dy > dx;
  const int major = yMajor ? dy : dx, minor = yMajor ? dx : dy;
  uint16_t word = kBresenham;
  if (xInc) word |= kXIncreasing;
  if (yMajor) word |= kYMajor;
  if (yInc) word |= kYIncreasing;
  e.out(port::kCurrentX, static_cast<uint16_t>(s.x0 + xShift));
  e.out(port::kCurrentY, static_cast<uint16_t>(s.y0));
  e.out(port::kDestinationY, static_cast<uint16_t>(2 * minor));
  e.out(port::kErrorTerm, static_cast<uint16_t>(2 * minor - major - (xInc ? 1 : 0)));
  e.out(port::kDestinationX, static_cast<uint16_t>(2 * minor - 2 * major));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(major));
  e.out(port::kCommand, word);
}

// S3 builds: one-row rectangles for horizontal segments, the short line command for vertical
// and diagonal ones, Bresenham terms for the rest; each its own wait of seven entries.
void drawSegment(Engine& e, const Segment32& s) {
  e.WaitQueue(7);
  if (s.y0 == s.y1) {
    if (s.x0 == s.x1) return;
    // From the first point up to, not including, the last.
    const int left = s.x1 > s.x0 ? s.x0 : s.x1 + 1;
    const int width = std::abs(s.x1 - s.x0);
    e.out(port::kCurrentY, static_cast<uint16_t>(s.y0));
    e.out(port::kCurrentX, static_cast<uint16_t>(left));
    e.out(port::kMajorAxisCount, static_cast<uint16_t>(width - 1));
    e.out(port::kMultifunction, mf::kMinorAxisCount);
    e.out(port::kCommand, command::kFillRectangleYMajor);
    return;
  }
  const int dx = std::abs(s.x1 - s.x0), dy = std::abs(s.y1 - s.y0);
  if (dx != 0 && dx != dy) {
    bresenham(e, s, 0, false);
    return;
  }
  const bool up = s.y1<s.y0, right = s.x1> s.x0;
  uint16_t word;
  if (dx == 0)
    word = up ? kLineUp : kLineDown;
  else if (up)
    word = right ? kDiagonalRightUp : kDiagonalLeftUp;
  else
    word = right ? kDiagonalRightDown : kDiagonalLeftDown;
  e.out(port::kCurrentX, static_cast<uint16_t>(s.x0));
  e.out(port::kCurrentY, static_cast<uint16_t>(s.y0));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(dy));
  e.out(port::kCommand, word);
}

// The 32768-colour build: the low byte of the pen colour at the segment's own columns, the
// high byte 1024 columns to the right under the clip moved with it, then the clip back.
void drawSegmentTwoPlanes(Engine& e, const Segment32& s, const RECT& clip, uint16_t color) {
  for (int pass = 0; pass < 2; ++pass) {
    const int shift = pass * kOutputHighByteColumn;
    if (pass) e.SetEngineClip(shifted(clip, shift));
    e.WaitQueue(8);
    e.out(port::kForegroundColor, static_cast<uint16_t>((color >> (8 * pass)) & 0xFF));
    bresenham(e, s, shift, true);
  }
  e.SetEngineClip(clip);
}

}  // namespace

void DrawScreenPolyline(Driver& d, const PointList& points, const uint8_t* pen, int ropIndex,
                        const RECT& clip, bool setClip) {
  Engine& e = d.engine;
  if (isEmpty(clip) || (setClip && !e.SetEngineClip(clip))) return;
  if (pen[0] != kPenSolid) return;
  uint16_t color = kLayout.colorAt(pen + kLayout.penColor);
  if constexpr (!kHiColor) color &= d.ds.core.maxColorIndex;
  e.WaitQueue(3);
  e.out(port::kForegroundMix,
        static_cast<uint16_t>(rop2MixTable[ropIndex & 0x0F] | mix::kSourceForeground));
  e.out(port::kForegroundColor, color);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  if (points.count() < 2) return;

  const int w = d.ds.core.screenWidth, h = d.ds.core.screenHeight;
  for (int k = 0; k + 1 < points.count(); ++k) {
    const POINT p = points[k], q = points[k + 1];
    Segment32 s{p.x, p.y, q.x, q.y};
    if (!clipToArea(s, w, h)) continue;
    if constexpr (kHiColor)
      drawSegmentTwoPlanes(e, s, clip, color);
    else
      drawSegment(e, s);
  }
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
