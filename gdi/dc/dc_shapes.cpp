// Lines, polygons and figures of a device context: what the driver draws through OUTPUT, and
// what GDI builds from scanlines and polylines where it does not.
#include <algorithm>
#include <climits>

#include "gdi/blt.h"
#include "gdi/dc/device_context.h"
#include "gdi/objects.h"

namespace orvane::gdi {

namespace {

// Draws lines and figures by converting logical points to device ones and then taking one of two
// paths. Alternate polygons and rectangles with thin pens go to the driver whole, once for each
// clip rectangle; other shapes are turned into scanline spans for fillSpans and point lists for
// outlinePath. Fills come before outlines, so that the border stays on top. The returned tally
// says whether GDI simulated the drawing and whether the driver refused it. Region calls and
// patBlt go through blt instead.
Rect boundsOf(const std::vector<Point32>& points, int32_t grow) {
  // Starting from the extremes lets the first point set all four sides, so the list must not be
  // empty. Right and bottom are exclusive, hence the + 1: the single point (5, 5) grown by 1 gives
  // 4, 4, 7, 7.
  Rect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const Point32& p : points)
    b = {std::min(b.left, p.x), std::min(b.top, p.y), std::max(b.right, p.x + 1),
         std::max(b.bottom, p.y + 1)};
  return {b.left - grow, b.top - grow, b.right + grow, b.bottom + grow};
}

// A negative n shrinks the rectangle, which is how the inner edge of a wide border is found.
Rect inflate(const Rect& r, int32_t n) {
  return {r.left - n, r.top - n, r.right + n, r.bottom + n};
}

}  // namespace

void DeviceContext::moveTo(int32_t x, int32_t y) {
  state_.position = {x, y};
}

// The position is kept in logical units and moves even when the pen is null or the line is clipped
// away.
CallTally DeviceContext::lineTo(int32_t x, int32_t y) {
  const CallTally t = polyline({state_.position, {x, y}});
  state_.position = {x, y};
  return t;
}

// Takes device points and draws them as they stand: a closed figure must repeat its first point at
// the end. A null pen or fewer than two points draws nothing. The bounds are grown by the pen's
// width so that clip rectangles touched only by the thickness of the line are included.
void DeviceContext::outlinePath(const std::vector<Point32>& path) {
  const DevicePen& pen = devicePen();
  if (pen.null || path.size() < 2) return;
  std::vector<driver::POINT> points;
  points.reserve(path.size());
  for (const Point32& p : path) points.push_back(toDriver(p));
  const api::FarPtr dm = drawMode();
  for (const Rect& clip : clipsFor(boundsOf(path, pen.width)))
    painter_.polyline(surface_.device, points, &pen.pen, dm, toDriver(clip));
}

CallTally DeviceContext::polyline(const std::vector<Point32>& points) {
  std::vector<Point32> device;
  device.reserve(points.size());
  for (const Point32& p : points) device.push_back(toDevice(p));
  const DevicePen& pen = devicePen();
  outlinePath(device);
  CallTally t;
  // GDI draws styled and wide pens itself; the driver announces one-pixel solid lines.
  if (!pen.null && (pen.width > 1 || pen.pen.logical.lopnStyle != kPenSolid)) t.simulated = 1;
  return t;
}

CallTally DeviceContext::polygon(const std::vector<Point32>& points) {
  if (points.size() < 2) return {};
  std::vector<Point32> device;
  for (const Point32& p : points) device.push_back(toDevice(p));
  const DevicePen& pen = devicePen();
  const api::FarPtr brush = deviceBrush();
  CallTally t;
  if (state_.polyFillMode == kWinding) {
    // The driver fills alternate polygons only: GDI fills a winding one by scanlines.
    t.simulated = 1;
    if (!brush.isNull()) {
      std::vector<Span> spans;
      const Rect seen = state_.clip.bounds();
      // Only rows within the clip's bounds are computed, which limits the work for a polygon
      // reaching far outside them.
      for (const PolygonRow& row : polygonRows({device}, true, seen.top, seen.bottom))
        for (const Run& r : row.spans) spans.push_back({row.y, r.x1, r.x2});
      fillSpans(spans, nullptr, brush);
    }
    std::vector<Point32> closed = device;
    closed.push_back(device.front());
    outlinePath(closed);
    return t;
  }
  std::vector<driver::POINT> driverPoints;
  for (const Point32& p : device) driverPoints.push_back(toDriver(p));
  // OUTPUT draws the outline through the points as given: close the figure.
  if (driverPoints.front().x != driverPoints.back().x || driverPoints.front().y != driverPoints.back().y)
    driverPoints.push_back(driverPoints.front());
  const api::FarPtr dm = drawMode();
  for (const Rect& clip : clipsFor(boundsOf(device, pen.width))) {
    const Drawn d = painter_.polygon(surface_.device, driverPoints, pen.null ? nullptr : &pen.pen,
                                     brush, dm, toDriver(clip));
    // The flags gather over the clip rectangles: one simulated or refused piece marks the whole
    // call.
    if (d.simulated || (!pen.null && (pen.width > 1 || pen.pen.logical.lopnStyle != kPenSolid)))
      t.simulated = 1;
    if (!d.drawn()) t.refused = 1;
  }
  return t;
}

// Points are converted first and empty polygons dropped, so the closing step below can rely on a
// first point. Filling all of them together lets the fill mode see overlaps: in alternate mode a
// square inside a larger one leaves a hole. The outlines are then drawn separately, each closed on
// itself.
CallTally DeviceContext::polyPolygon(const std::vector<std::vector<Point32>>& polygons) {
  std::vector<std::vector<Point32>> device;
  for (const auto& poly : polygons) {
    std::vector<Point32> d;
    for (const Point32& p : poly) d.push_back(toDevice(p));
    if (!d.empty()) device.push_back(std::move(d));
  }
  // The polygons are one figure: their fill cannot be drawn one polygon at a time.
  const api::FarPtr brush = deviceBrush();
  if (!brush.isNull()) {
    std::vector<Span> spans;
    const Rect seen = state_.clip.bounds();
    for (const PolygonRow& row : polygonRows(device, state_.polyFillMode == kWinding, seen.top, seen.bottom))
      for (const Run& r : row.spans) spans.push_back({row.y, r.x1, r.x2});
    fillSpans(spans, nullptr, brush);
  }
  for (std::vector<Point32>& d : device) {
    d.push_back(d.front());
    outlinePath(d);
  }
  return {1, 0};
}

CallTally DeviceContext::rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  const Rect box = toDeviceRect(l, t, r, b);
  if (box.empty()) return {};
  const DevicePen& pen = devicePen();
  const api::FarPtr brush = deviceBrush();
  const api::FarPtr dm = drawMode();
  CallTally tally;
  if (pen.width > 1) {
    // A wide pen's border is a ring around the box (inside it for an inside-frame pen).
    tally.simulated = 1;
    // The ring is as thick as the pen, with the odd pixel inside. For a box side from 10 to 20 and
    // width 5, out is 2: outer runs from 8 to 22 and inner from 13 to 17. With an inside-frame pen
    // out is 0, so the outer edge is the box itself.
    const int32_t out = pen.insideFrame ? 0 : pen.width / 2;
    const Rect outer = inflate(box, out), inner = inflate(box, out - pen.width);
    auto rows = [](const Rect& q) {
      std::vector<Span> s;
      for (int32_t y = q.top; y < q.bottom; ++y) s.push_back({y, q.left, q.right});
      return s;
    };
    fillSpans(rows(inner), nullptr, brush);
    // The ring takes the pen and no brush, and leaves out the inner rows just filled.
    fillSpans(ringSpans(rows(outer), rows(inner)), &pen.pen, {});
    return tally;
  }
  const driver::RECT dr = toDriver(box);
  // The driver gets the whole box each time and only the clip changes, so the pieces belong to one
  // and the same rectangle.
  for (const Rect& clip : clipsFor(box)) {
    const Drawn d = painter_.rectangle(surface_.device, dr, pen.null ? nullptr : &pen.pen, brush, dm,
                                       toDriver(clip));
    if (d.simulated || (!pen.null && pen.pen.logical.lopnStyle != kPenSolid)) tally.simulated = 1;
    if (!d.drawn()) tally.refused = 1;
  }
  return tally;
}

// Shared by ellipse and roundRect: figureSpans gives the shape's rows for whatever box it is
// handed, so the same shape can be asked for at an outer and an inner size. The pen decides the
// rest: none, wide, thin solid or thin styled.
CallTally DeviceContext::figure(const Rect& box, const SpansOf& figureSpans) {
  if (box.empty()) return {};
  const DevicePen& pen = devicePen();
  // Only the rows that can be seen, and one beyond, which closes the outline there.
  const Rect seen = state_.clip.bounds();
  // For clip rows 0 to 480 and a pen of width 1 the range is -2 to 482. A cut made there falls
  // outside the clip, so its edge is not seen.
  const int32_t top = seen.top - pen.width - 1, bottom = seen.bottom + pen.width + 1;
  if (seen.empty() || !box.intersects(inflate(seen, pen.width + 1))) return {1, 0};
  auto spansOf = [&](const Rect& b) { return figureSpans(b, top, bottom); };
  const api::FarPtr brush = deviceBrush();
  if (pen.null) {
    fillSpans(spansOf(box), nullptr, brush);
  } else if (pen.width > 1) {
    const int32_t out = pen.insideFrame ? 0 : pen.width / 2;
    // Both sizes use the same row range, so ringSpans can subtract one from the other.
    const std::vector<Span> outer = spansOf(inflate(box, out));
    const std::vector<Span> inner = spansOf(inflate(box, out - pen.width));
    fillSpans(inner, nullptr, brush);
    fillSpans(ringSpans(outer, inner), &pen.pen, {});
  } else if (pen.pen.logical.lopnStyle == kPenSolid) {
    // A thin solid outline needs no path: the shape's own spans are split into border and
    // interior.
    const Outline o = outlineOf(spansOf(box));
    fillSpans(o.interior, nullptr, brush);
    fillSpans(o.border, &pen.pen, {});
  } else {
    const std::vector<Span> spans = spansOf(box);
    const Outline o = outlineOf(spans);
    fillSpans(o.interior, nullptr, brush);
    // A styled pen's pattern runs along the line, so the border is drawn as a connected path
    // rather than as spans.
    outlinePath(boundaryPath(spans));
  }
  return {1, 0};
}

CallTally DeviceContext::ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  return figure(toDeviceRect(l, t, r, b), [](const Rect& box, int32_t top, int32_t bottom) {
    return ellipseSpans(box, top, bottom);
  });
}

CallTally DeviceContext::roundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t w, int32_t h) {
  // The corner size is limited to 1048576 while still 64-bit, so that the narrowing cast cannot
  // overflow. With a wide pen the same corner size serves both the outer and the inner box.
  const int32_t ew = static_cast<int32_t>(std::min<int64_t>(state_.mapping.lengthToDeviceX(w), 1 << 20));
  const int32_t eh = static_cast<int32_t>(std::min<int64_t>(state_.mapping.lengthToDeviceY(h), 1 << 20));
  return figure(toDeviceRect(l, t, r, b),
                [ew, eh](const Rect& box, int32_t top, int32_t bottom) {
                  return roundRectSpans(box, ew, eh, top, bottom);
                });
}

CallTally DeviceContext::arc(ArcKind kind, int32_t l, int32_t t, int32_t r, int32_t b,
                             Point32 start, Point32 end) {
  const Rect box = toDeviceRect(l, t, r, b);
  if (box.empty()) return {};
  Point32 s = toDevice(start), e = toDevice(end);
  // Counterclockwise on the device: a mapping that turns one axis over turns the arc too.
  if (state_.mapping.xRight() != state_.mapping.yDown()) std::swap(s, e);
  // The path would be as long as the ellipse's rows: keep the work to what can be seen.
  if (!box.intersects(inflate(state_.clip.bounds(), devicePen().width))) return {1, 0};
  const Rect seen = state_.clip.bounds();
  const int32_t grow = devicePen().width + 1;
  // The path is cut to the visible rows plus the pen's width and one more, so the cut ends stay
  // out of sight.
  std::vector<Point32> path = arcPath(box, s, e, seen.top - grow, seen.bottom + grow);
  if (kind == ArcKind::Arc) {
    outlinePath(path);
    return {1, 0};
  }
  // A pie closes through the centre, which gives its two radii; the remaining kind closes straight
  // from the arc's end to its start.
  if (kind == ArcKind::Pie) path.push_back(ellipseCentre(box));
  const api::FarPtr brush = deviceBrush();
  if (!brush.isNull()) {
    std::vector<Span> spans;
    const Rect seen = state_.clip.bounds();
    for (const PolygonRow& row : polygonRows({path}, false, seen.top, seen.bottom))
      for (const Run& run : row.spans) spans.push_back({row.y, run.x1, run.x2});
    fillSpans(spans, nullptr, brush);
  }
  path.push_back(path.front());
  outlinePath(path);
  return {1, 0};
}

CallTally DeviceContext::setPixel(int32_t x, int32_t y, uint32_t color) {
  const Point32 p = toDevice({x, y});
  // The pixel is tested as a 1 x 1 rectangle; when no clip rectangle holds it the driver is not
  // called and the tally stays empty.
  if (clipsFor({p.x, p.y, p.x + 1, p.y + 1}).empty()) return {};
  const driver::POINT d = toDriver(p);
  const uint32_t physical = colorInfo(s_, resolveColor(color), surface_.device).physical;
  const uint32_t r = pixel(s_, surface_.device, d.x, d.y, physical, drawMode());
  CallTally t;
  // This result from the driver counts as a refusal; other values are ignored.
  if (r == 0x80000000u) t.refused = 1;
  return t;
}

CallTally DeviceContext::patBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop) {
  const Rect dest = toDeviceRect(x, y, x + w, y + h);
  if (dest.empty()) return {};
  blt(dest, {}, 0, 0, rop, deviceBrush());
  return {};
}

// The region's rectangles are in logical units and are mapped one by one; those that come out
// empty are skipped.
CallTally DeviceContext::regionBlt(const RegionObject& region, uint32_t rop, api::FarPtr brush) {
  for (const Rect& q : region.rects) {
    const Rect dest = toDeviceRect(q.left, q.top, q.right, q.bottom);
    if (!dest.empty()) blt(dest, {}, 0, 0, rop, brush);
  }
  return {};
}

CallTally DeviceContext::fillRegion(const RegionObject& region, const BrushObject& brush) {
  return regionBlt(region, rop::kPatCopy, deviceBrush(brush));
}

CallTally DeviceContext::invertRegion(const RegionObject& region) {
  // Inverting the destination uses no pattern, so the brush is null.
  return regionBlt(region, rop::kDstInvert, {});
}

// Each rectangle of the region framed inside its edges, w wide and h high, with the brush.
CallTally DeviceContext::frameRegion(const RegionObject& region, const BrushObject& brush,
                                     int32_t w, int32_t h) {
  const api::FarPtr b = deviceBrush(brush);
  // At least one pixel is kept, so a width that maps to 0 still shows a frame.
  const int32_t fw = static_cast<int32_t>(std::clamp<int64_t>(state_.mapping.lengthToDeviceX(w), 1, 4096));
  const int32_t fh = static_cast<int32_t>(std::clamp<int64_t>(state_.mapping.lengthToDeviceY(h), 1, 4096));
  for (const Rect& q : region.rects) {
    const Rect d = toDeviceRect(q.left, q.top, q.right, q.bottom);
    if (d.empty()) continue;
    // The sides overlap at the corners, which does no harm because a pattern copy painted twice
    // gives the same pixels.
    for (const Rect& side : {Rect{d.left, d.top, d.right, d.top + fh},
                             Rect{d.left, d.bottom - fh, d.right, d.bottom},
                             Rect{d.left, d.top, d.left + fw, d.bottom},
                             Rect{d.right - fw, d.top, d.right, d.bottom}}) {
      // Keeps a thick side within a small rectangle: with fh 20 and a height of 10, the top side
      // is cut to 10 rows.
      const Rect s = side.intersect(d);
      if (!s.empty()) blt(s, {}, 0, 0, rop::kPatCopy, b);
    }
  }
  return {1, 0};
}

}  // namespace orvane::gdi
