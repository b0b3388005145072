#include "driver/output/screen_rectangle.h"

#include <cstring>

#include "driver/color/object_layout.h"
#include "driver/output/output_mixes.h"
#include "driver/output/screen_area.h"
#include "driver/output/screen_polyline.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr const ObjectLayout& kLayout = kHiColor ? kLayout15 : kS3Layout;

// The interior of the figure on one axis, [start, end), and whether the clip cut either side.
struct AxisSpan {
  int start, end;
  bool startCut, endCut;
};

// Corners c0, c1 (c1 excluded) inside a border of b pixels, cut to [low, high); nothing when
// the interior lies wholly outside, even if a border line would not.
std::optional<AxisSpan> axisSpan(int c0, int c1, int b, int low, int high) {
  AxisSpan s{c0 + b, c1 - 1, false, false};
  if (s.start < 0) {
    s.start = 0;
    s.startCut = true;
  }
  if (s.start < low) {
    s.start = low;
    s.startCut = true;
  }
  if (s.start > high) return {};
  if (s.end < 0 || s.end <= low) return {};
  if (s.end > high) {
    s.end = high;
    s.endCut = true;
  }
  return s;
}

}  // namespace

void DrawScreenRectangle(Driver& d, const OutputArgs& a) {
  const std::optional<PointList> corners = LoadPoints(d, a.points, a.count < 2 ? 0 : 2);
  if (!corners || a.drawMode.isNull()) return;
  const uint8_t* pen = a.pen.isNull() ? nullptr : d.mem.span(a.pen, kLayout.penBytes);
  const int b = pen && pen[0] == kPenSolid ? 1 : 0;
  const RECT clip = ClipToScreen(d, LoadClip(d, a.clip));
  if (isEmpty(clip)) return;
  const POINT p0 = (*corners)[0], p1 = (*corners)[1];
  const std::optional<AxisSpan> xs = axisSpan(p0.x, p1.x, b, clip.left, clip.right);
  if (!xs) return;
  const std::optional<AxisSpan> ys = axisSpan(p0.y, p1.y, b, clip.top, clip.bottom);
  if (!ys) return;

  const DRAWMODE dm = d.mem.load<DRAWMODE>(a.drawMode);
  const int ropIndex = rop2Index(dm.Rop2);
  const uint8_t* brush = a.brush.isNull() ? nullptr : d.mem.span(a.brush, kLayout.brushBytes);
  if (brush && brush[0] != kBrushHollow && xs->end > xs->start && ys->end > ys->start) {
    LoadOutputMixes(d, ropIndex, transparentBackground(brush[0], dm.bkMode),
                    mix::kSourceForeground);
    FillWithPattern(d, a.brush, a.drawMode, xs->start, ys->start, xs->end - xs->start,
                    ys->end - ys->start);
  }
  if (!b) return;

  // The outline, each cut side one pixel further out so that the engine clip hides it.
  const auto v = [](int n) { return static_cast<int16_t>(n); };
  const int16_t left = v(xs->start - 1 - xs->startCut), top = v(ys->start - 1 - ys->startCut);
  const int16_t right = v(xs->end + xs->endCut), bottom = v(ys->end + ys->endCut);
  const POINT outline[5] = {
      {left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  uint8_t bytes[sizeof outline];
  std::memcpy(bytes, outline, sizeof outline);
  if constexpr (kHiColor) {
    // The two-plane polyline sets the clip of each plane itself.
    DrawScreenPolyline(d, PointList(bytes, 5), pen, ropIndex, clip, true);
  } else {
    d.engine.SetEngineClip(clip);
    DrawScreenPolyline(d, PointList(bytes, 5), pen, ropIndex, clip, false);
    d.engine.SetEngineClip(d.ds.core.engineClipRect);
  }
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
