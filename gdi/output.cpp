/*
 * Turns shape requests into the driver's OUTPUT calls and draws with simpler calls what the driver
 * hands back or cannot stroke itself. Rectangles and polygons pass through Painter::output, which
 * lets the driver try first, then simulates the figure if asked to and adds styled or wide
 * outlines. Polylines are sorted by pen into one driver call, a call for each dash, or rows of
 * scanlines. All of Painter's drawing ends in call, which counts it and passes it to the free
 * output, where points and clip are copied into the emulated machine's memory. Pens must have been
 * realized by createPen beforehand.
 */
#include "gdi/output.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "gdi/shapes/wide_line.h"

namespace orvane::gdi {

namespace {

using driver::POINT;
using driver::RECT;

// Compared with the first byte of a realized pen; simulatedRectangle draws a border only when they
// match.
constexpr uint8_t kPhysicalPenSolid = 0;

// Rounds the quotient down, where C++ division rounds toward zero. For -3 / 2 the quotient is -1
// with a remainder and the signs differ, so the result is -2. Dash points rely on this to round
// alike in both directions.
int64_t floorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Out-of-range values stop at the nearest int16_t limit instead of wrapping to the other side.
int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// GDI's records for one call: in the session's kept blocks, one for each, or in a block of
// their own when larger, freed after the call.
struct Scratch {
  // Must outlive the driver call that uses its pointers. Every Scratch starts again at slot 0, so
  // the next call's records take the same kept blocks.
  Session& s;
  // Counts kept blocks only; a record that gets a block of its own leaves the slot for the next
  // one.
  int slot = 0;
  std::vector<api::FarPtr> blocks;
  explicit Scratch(Session& session) : s(session) {}
  ~Scratch() {
    for (const api::FarPtr p : blocks) s.machine().kernel().GlobalFree(p.selector());
  }
  // A copy would free the same selectors a second time.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  api::FarPtr bytes(const void* data, uint32_t n) {
    api::FarPtr p;
    // Two slots suffice for one OUTPUT call, which has at most a point list and a clip rectangle.
    if (slot < 2 && n <= Session::kScratchBytes) {
      p = s.scratch(slot++, n);
    } else {
      p = s.allocate(n);
      blocks.push_back(p);
    }
    std::memcpy(s.machine().memory().span(p, n), data, n);
    return p;
  }
};

// Gives a copy of the record, so later changes in the machine's memory do not show in it.
driver::DRAWMODE drawModeAt(Session& s, api::FarPtr p) {
  return s.machine().memory().load<driver::DRAWMODE>(p);
}

// The result of a call made in pieces: the first piece's that is not 1, else 1.
uint16_t joined(uint16_t sofar, uint16_t piece, bool first) {
  // The flag is needed because the running result starts at 0, which would otherwise stick as a
  // failure. Answers of 1, FFFFh and 0 join to FFFFh.
  return first || sofar == 1 ? piece : sofar;
}

}  // namespace

// An empty point list or an absent clip goes to the driver as a null pointer. The point count is
// passed as a signed 16-bit number, so callers keep to kMaxOutputPoints; the records last until
// the driver has answered.
uint16_t output(Session& s, const OutputCall& c) {
  Scratch scratch(s);
  api::FarPtr points;
  if (!c.points.empty())
    points = scratch.bytes(c.points.data(), static_cast<uint32_t>(4 * c.points.size()));
  api::FarPtr clip;
  if (c.clip) clip = scratch.bytes(&*c.clip, sizeof(RECT));
  return static_cast<uint16_t>(
      s.call(ordinal::kOutput, {c.dest, c.style, static_cast<int16_t>(c.points.size()), points,
                                c.pen, c.brush, c.drawMode, clip}));
}

// Returns the driver's answer in full, while output and scanLR keep only its low 16 bits.
uint32_t pixel(Session& s, api::FarPtr dest, int16_t x, int16_t y, uint32_t physColor,
               api::FarPtr drawMode) {
  return s.call(ordinal::kPixel, {dest, x, y, api::CallArg::dword(physColor), drawMode});
}

uint16_t scanLR(Session& s, api::FarPtr dest, int16_t x, int16_t y, uint32_t physColor,
                uint16_t style) {
  return static_cast<uint16_t>(
      s.call(ordinal::kScanLR, {dest, x, y, api::CallArg::dword(physColor), style}));
}

// The realized buffer belongs to the caller: a Pen has no destructor that frees it, so
// styledPolyline releases its gap pen itself.
Pen createPen(Session& s, const driver::LOGPEN& pen) {
  return {pen, realizePen(s, pen)};
}

// Each pattern has an even number of entries, so even positions stay on and odd ones off when the
// index wraps. An empty result tells polyline to leave the pen to the driver.
const std::vector<int>& dashPattern(uint16_t penStyle) {
  static const std::vector<int> kNone;
  static const std::vector<int> kDash = {18, 6};
  static const std::vector<int> kDot = {3, 3};
  static const std::vector<int> kDashDot = {9, 6, 3, 6};
  static const std::vector<int> kDashDotDot = {9, 3, 3, 3, 3, 3};
  switch (penStyle) {
    case kPenDash: return kDash;
    case kPenDot: return kDot;
    case kPenDashDot: return kDashDot;
    case kPenDashDotDot: return kDashDotDot;
    default: return kNone;
  }
}

// ---- Painter ----

uint16_t Painter::call(const OutputCall& c) {
  ++calls_;
  return gdi::output(s_, c);
}

// Width 0 counts as one pixel. No pen at all gives false, so callers test for that separately.
bool Painter::plainPen(const Pen* pen) const {
  return pen && pen->logical.lopnStyle == kPenSolid && pen->logical.lopnWidth.x <= 1;
}

// No pen becomes a null far pointer, which asks the driver for no outline.
api::FarPtr Painter::physicalPen(const Pen* pen) const {
  return pen ? pen->physical.buffer : api::FarPtr{};
}

Drawn Painter::polyline(api::FarPtr dest, const std::vector<POINT>& points, const Pen* pen,
                        api::FarPtr drawMode, std::optional<RECT> clip) {
  // Width is tested before style, so a wide dashed pen gives an unbroken wide line. A null-style
  // pen skips this branch whatever its width and goes to the driver.
  if (pen && pen->logical.lopnStyle != kPenNull && pen->logical.lopnWidth.x > 1) {
    widePolyline(dest, points, *pen, drawMode, clip);
    // The answers to the many small calls are not collected; the line is reported as drawn by GDI.
    return {1, true};
  }
  if (pen && !dashPattern(pen->logical.lopnStyle).empty()) {
    styledPolyline(dest, points, *pen, drawMode, clip);
    return {1, true};
  }
  if (points.size() <= kMaxOutputPoints)
    return {call({dest, output_style::kPolyline, points, physicalPen(pen), {}, drawMode, clip}),
            false};
  // Each piece ends where the next begins; its last pixel is the next piece's first.
  uint16_t result = 0;
  // Steps one point less than a full piece, so neighbours share a vertex and no segment is lost.
  // With 20000 points the pieces cover 0 to 16383 and 16383 to 19999. The condition keeps a single
  // leftover point from becoming a piece.
  for (size_t at = 0; at + 1 < points.size(); at += kMaxOutputPoints - 1) {
    const size_t end = std::min(points.size(), at + kMaxOutputPoints);
    const std::vector<POINT> piece(points.begin() + static_cast<ptrdiff_t>(at),
                                   points.begin() + static_cast<ptrdiff_t>(end));
    result = joined(
        result, call({dest, output_style::kPolyline, piece, physicalPen(pen), {}, drawMode, clip}),
        at == 0);
  }
  return {result, false};
}

Drawn Painter::rectangle(api::FarPtr dest, RECT r, const Pen* pen, api::FarPtr brush,
                         api::FarPtr drawMode, std::optional<RECT> clip) {
  return output(dest, output_style::kRectangle, {{r.left, r.top}, {r.right, r.bottom}}, pen, brush,
                drawMode, clip);
}

Drawn Painter::polygon(api::FarPtr dest, const std::vector<POINT>& points, const Pen* pen,
                       api::FarPtr brush, api::FarPtr drawMode, std::optional<RECT> clip) {
  return output(dest, output_style::kAlternatePolygon, points, pen, brush, drawMode, clip);
}

// Goes to the driver without a clip and without simulation: an answer of FFFFh is handed back with
// nothing drawn in its place.
Drawn Painter::scanlines(api::FarPtr dest, int16_t y, const std::vector<Run>& runs, const Pen* pen,
                         api::FarPtr brush, api::FarPtr drawMode) {
  return {scanlineCalls(dest, y, runs, physicalPen(pen), brush, drawMode), false};
}

// Each run travels as a POINT whose x is the first column and whose y is the column after the
// last. The body runs at least once, so an empty list still makes a call holding just the row.
uint16_t Painter::scanlineCalls(api::FarPtr dest, int16_t y, const std::vector<Run>& runs,
                                api::FarPtr pen, api::FarPtr brush, api::FarPtr drawMode) {
  // A call's first point is the row; the runs of one row are drawn alike in any grouping.
  constexpr size_t kRunsPerCall = kMaxOutputPoints - 1;
  uint16_t result = 0;
  size_t at = 0;
  do {
    const size_t end = std::min(runs.size(), at + kRunsPerCall);
    std::vector<POINT> points = {{0, y}};
    for (size_t i = at; i < end; ++i) points.push_back({runs[i].x1, runs[i].x2});
    result = joined(
        result, call({dest, output_style::kScanlines, points, pen, brush, drawMode, {}}), at == 0);
    at = end;
  } while (at < runs.size());
  return result;
}

// The returned result is the driver's answer to the fill call, even when GDI then simulated the
// figure; the outcome of a separately drawn outline is not merged into it.
Drawn Painter::output(api::FarPtr dest, int16_t style, const std::vector<POINT>& points,
                      const Pen* pen, api::FarPtr brush, api::FarPtr drawMode,
                      std::optional<RECT> clip) {
  const bool shape = style == output_style::kRectangle || style == output_style::kAlternatePolygon;
  if (style == output_style::kPolyline) return polyline(dest, points, pen, drawMode, clip);
  // The driver draws one-pixel solid outlines; GDI draws the others after the fill.
  const bool ownOutline = shape && pen && pen->logical.lopnStyle != kPenNull && !plainPen(pen);
  // With no pen the driver fills only, leaving the outline to the polyline below.
  const api::FarPtr driverPen = ownOutline ? api::FarPtr{} : physicalPen(pen);
  std::vector<POINT> driverPoints = points;
  // Without its border a rectangle's interior keeps its first column and row: move them in
  // so that the outline GDI draws does not fall on them.
  if (ownOutline && style == output_style::kRectangle && points.size() >= 2) {
    // For a dashed rectangle from (10,10) to (20,20) the fill starts at (11,11), and the outline
    // later takes columns and rows 10 and 19.
    ++driverPoints[0].x;
    ++driverPoints[0].y;
  }
  Drawn d{call({dest, style, driverPoints, driverPen, brush, drawMode, clip}), false};
  // Uses the shifted points for a rectangle, so a simulated fill matches the one the driver was
  // asked for.
  if (d.result == kOutputSimulate && simulate_ && shape) {
    d.simulated = true;
    if (style == output_style::kRectangle && points.size() >= 2) {
      const RECT r{driverPoints[0].x, driverPoints[0].y, points[1].x, points[1].y};
      simulatedRectangle(dest, r, ownOutline ? nullptr : pen, brush, drawMode, clip);
    } else if (style == output_style::kAlternatePolygon) {
      if (brush) simulatedPolygonFill(dest, points, brush, drawMode, clip);
      if (!ownOutline && pen) polyline(dest, points, pen, drawMode, clip);
    }
  }
  // Comes after the fill so that the brush cannot cover the outline, and is skipped when the fill
  // failed, so a refused figure does not leave a bare outline.
  if (ownOutline && (d.result == 1 || d.simulated)) {
    if (style == output_style::kRectangle && points.size() >= 2) {
      // The outline's pixels are the figure's edge columns and rows.
      const int16_t l = points[0].x, t = points[0].y;
      // Right and bottom are exclusive, hence the minus one; the fifth point returns to the start
      // to close the frame.
      const auto r = static_cast<int16_t>(points[1].x - 1),
                 b = static_cast<int16_t>(points[1].y - 1);
      polyline(dest, {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}}, pen, drawMode, clip);
    } else {
      polyline(dest, points, pen, drawMode, clip);
    }
  }
  return d;
}

// Cuts the runs here because scanlineCalls passes no clip to the driver. Both clip and runs
// exclude their right end: with a clip from 10 to 20, a run 5 to 30 becomes 10 to 20, while 0 to 8
// becomes 10 to 8 and is dropped.
void Painter::rows(api::FarPtr dest, int16_t y, std::vector<Run> runs, api::FarPtr pen,
                   api::FarPtr brush, api::FarPtr drawMode, std::optional<RECT> clip) {
  if (clip) {
    if (y < clip->top || y >= clip->bottom) return;
    for (Run& r : runs) {
      r.x1 = std::max(r.x1, clip->left);
      r.x2 = std::min(r.x2, clip->right);
    }
  }
  std::erase_if(runs, [](const Run& r) { return r.x2 <= r.x1; });
  if (runs.empty()) return;
  scanlineCalls(dest, y, runs, pen, brush, drawMode);
}

// The rectangle the screen draws: a one-pixel border on the figure's first and last columns
// and rows, and the brush inside it; without a border the brush covers the figure less its
// last column and row.
void Painter::simulatedRectangle(api::FarPtr dest, RECT r, const Pen* pen, api::FarPtr brush,
                                 api::FarPtr drawMode, std::optional<RECT> clip) {
  // Serves as both flag and inset. For a rectangle 0 to 10 with a border, the brush covers columns
  // and rows 1 to 8 and the border 0 and 9; without one the brush covers 0 to 8.
  const int b = pen && !pen->physical.bytes.empty() && pen->physical.bytes[0] == kPhysicalPenSolid;
  if (brush) {
    const auto l = static_cast<int16_t>(r.left + b), rr = static_cast<int16_t>(r.right - 1);
    for (int y = r.top + b; y < r.bottom - 1; ++y)
      rows(dest, static_cast<int16_t>(y), {{l, rr}}, {}, brush, drawMode, clip);
  }
  if (!b) return;
  const api::FarPtr p = physicalPen(pen);
  const int16_t right = r.right;
  const auto last = static_cast<int16_t>(r.right - 1);
  for (int y = r.top; y < r.bottom; ++y) {
    const auto row = static_cast<int16_t>(y);
    // The first and last rows are drawn whole, the ones between only at their two end columns, so
    // the pen leaves the interior alone.
    if (y == r.top || y == r.bottom - 1)
      rows(dest, row, {{r.left, right}}, p, {}, drawMode, clip);
    else
      rows(dest, row, {{r.left, static_cast<int16_t>(r.left + 1)}, {last, right}}, p, {}, drawMode,
           clip);
  }
}

// Limits rows by the clip before they are computed; the columns are cut afterwards in rows.
void Painter::simulatedPolygonFill(api::FarPtr dest, const std::vector<POINT>& points,
                                   api::FarPtr brush, api::FarPtr drawMode,
                                   std::optional<RECT> clip) {
  std::vector<Point32> p;
  for (const POINT& q : points) p.push_back({q.x, q.y});
  // Only the rows the clip lets through are worked out.
  const int top = clip ? clip->top : INT_MIN, bottom = clip ? clip->bottom : INT_MAX;
  for (const PolygonRow& row : polygonRows({p}, false, top, bottom))
    rows(dest, static_cast<int16_t>(row.y), row.spans, {}, brush, drawMode, clip);
}

// Each dash a polyline of its own, from its first pixel to the one after its last; the
// sub-segments tile the segment along its major axis.
void Painter::styledPolyline(api::FarPtr dest, const std::vector<POINT>& points, const Pen& pen,
                             api::FarPtr drawMode, std::optional<RECT> clip) {
  const std::vector<int>& dashes = dashPattern(pen.logical.lopnStyle);
  const driver::DRAWMODE dm = drawModeAt(s_, drawMode);
  std::optional<Pen> gapPen;
  // Background mode 2 is opaque, so gaps are painted in the background colour. In other modes
  // gapPen stays empty and the gaps are skipped.
  if (dm.bkMode == 2) gapPen = createPen(s_, {kPenSolid, {1, 0}, dm.LbkColor});
  // The gaps' pen lives for this call only.
  struct Release {
    // Frees the gap pen on every way out, exceptions included. It is declared after gapPen and so
    // is destroyed while the pen still exists.
    Session& s;
    std::optional<Pen>& pen;
    ~Release() {
      if (pen && !pen->physical.buffer.isNull())
        s.machine().kernel().GlobalFree(pen->physical.buffer.selector());
    }
  } release{s_, gapPen};
  // Position in the pattern and pixels left of the current entry; both live outside the segment
  // loop so that the pattern carries on round corners.
  size_t dash = 0;
  int left = dashes[0];
  for (size_t k = 0; k + 1 < points.size(); ++k) {
    const POINT p = points[k], q = points[k + 1];
    const int64_t dx = int64_t{q.x} - p.x, dy = int64_t{q.y} - p.y;
    const int64_t length = std::max(std::abs(dx), std::abs(dy));
    auto at = [&](int64_t i) {
      // Adds half a step before dividing, which rounds to the nearest pixel with halves going up.
      // For dx 10, dy -3 and i 5, y moves by floor(-20 / 20) = -1. At i equal to length the result
      // is exactly the segment's end.
      return POINT{clamp16(p.x + floorDiv(2 * dx * i + length, 2 * length)),
                   clamp16(p.y + floorDiv(2 * dy * i + length, 2 * length))};
    };
    // A segment of length zero never enters the loop, so at cannot divide by zero and the pattern
    // does not advance.
    for (int64_t i = 0; i < length;) {
      // Takes the shorter of what remains of the dash and of the segment. With kDash and a
      // 20-pixel segment, the pieces are 18 on and 2 off, and the next segment opens with the
      // other 4 of the gap.
      const int64_t n = std::min<int64_t>(left, length - i);
      const bool on = dash % 2 == 0;
      const Pen* use = on ? &pen : (gapPen ? &*gapPen : nullptr);
      if (use)
        call({dest,
              output_style::kPolyline,
              {at(i), at(i + n)},
              use->physical.buffer,
              {},
              drawMode,
              clip});
      i += n;
      left -= static_cast<int>(n);
      if (left == 0) {
        dash = (dash + 1) % dashes.size();
        left = dashes[dash];
      }
    }
  }
}

// The whole path's figure at the pen's width, round at its ends and joints, in rows of a solid
// brush of the pen's colour.
void Painter::widePolyline(api::FarPtr dest, const std::vector<POINT>& points, const Pen& pen,
                           api::FarPtr drawMode, std::optional<RECT> clip) {
  // The pen's colour goes into a brush because the figure is filled as scanlines; its buffer must
  // last until the final row is drawn and is freed after the loop.
  const PhysicalObject brush = realizeBrush(s_, {0, pen.logical.lopnColor, 0});
  std::vector<Point32> path;
  path.reserve(points.size());
  for (const POINT& q : points) path.push_back({q.x, q.y});
  const int top = clip ? clip->top : INT_MIN, bottom = clip ? clip->bottom : INT_MAX;
  for (const PolygonRow& row : widePathRows(path, pen.logical.lopnWidth.x, top, bottom))
    rows(dest, static_cast<int16_t>(row.y), row.spans, {}, brush.buffer, drawMode, clip);
  s_.machine().kernel().GlobalFree(brush.buffer.selector());
}

}  // namespace orvane::gdi
