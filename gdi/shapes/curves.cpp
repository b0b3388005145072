/*
 * Builds curved figures as one span a row, top down, and derives borders and polylines from those
 * spans. Ellipses are the base: rounded rectangles borrow their corner rows from ellipseSpans(),
 * and arcPath() takes the ellipse's boundaryPath() and keeps the points within the sweep.
 * outlineOf() and boundaryPath() depend on the rows being in order with one span each.
 */
#include "gdi/shapes/curves.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace orvane::gdi {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

double angleOf(double dx, double dy) {
  // Screen y grows downwards; counterclockwise on the screen is the angle of (dx, -dy).
  const double a = std::atan2(-dy, dx);
  // atan2 answers from -pi to pi; a point straight below the centre gives -pi/2 and becomes 3pi/2.
  return a < 0 ? a + kTau : a;
}

}  // namespace

std::vector<Span> ellipseSpans(const Rect& box, int32_t top, int32_t bottom) {
  std::vector<Span> rows;
  if (box.empty()) return rows;
  // Widened to double before subtracting, so a box with extreme coordinates cannot overflow 32
  // bits.
  const double a = (double(box.right) - box.left) / 2, b = (double(box.bottom) - box.top) / 2;
  const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
  for (int32_t y = std::max(box.top, top); y < std::min(box.bottom, bottom); ++y) {
    const double dy = (y + 0.5 - cy) / b;
    const double q = 1 - dy * dy;
    if (q < 0) continue;
    const double hw = a * std::sqrt(q);
    // Columns whose centre x + 0.5 lies within hw of the centre.
    const auto left = static_cast<int32_t>(std::ceil(cx - hw - 0.5 - 1e-9));
    // The 1e-9 keeps a centre lying exactly on the ellipse from being lost to rounding. In a 4 x 4
    // box at 0, row 0 has hw about 1.32 and gives columns 1 up to 3; row 1 has hw about 1.94 and
    // gives 0 up to 4.
    const auto right = static_cast<int32_t>(std::floor(cx + hw - 0.5 + 1e-9)) + 1;
    // A narrow ellipse can miss every pixel centre near its tips: the top row of a 2 x 10 box gets
    // no span, so the figure may have fewer rows than its box.
    if (right > left) rows.push_back({y, std::max(left, box.left), std::min(right, box.right)});
  }
  return rows;
}

std::vector<Span> roundRectSpans(const Rect& box, int32_t ew, int32_t eh, int32_t top,
                                 int32_t bottom) {
  std::vector<Span> rows;
  if (box.empty()) return rows;
  ew = std::clamp(ew, 0, box.right - box.left);
  eh = std::clamp(eh, 0, box.bottom - box.top);
  // An ellipse under two pixels either way rounds nothing, so the corners stay square.
  if (ew < 2 || eh < 2) {
    for (int32_t y = std::max(box.top, top); y < std::min(box.bottom, bottom); ++y)
      rows.push_back({y, box.left, box.right});
    return rows;
  }
  const int32_t half = eh / 2;
  for (int32_t y = std::max(box.top, top); y < std::min(box.bottom, bottom); ++y) {
    // Stays -1 on the straight rows between the corners. With eh 10 in a box 30 high, rows 0 to 4
    // use ellipse rows 0 to 4, rows 25 to 29 use 5 to 9, and the rest are full width.
    int32_t cy = -1;
    if (y - box.top < half) cy = y - box.top;
    else if (box.bottom - 1 - y < half) cy = eh - 1 - (box.bottom - 1 - y);
    if (cy < 0) {
      rows.push_back({y, box.left, box.right});
      continue;
    }
    // The corner ellipse's row, by its offset from that ellipse's top.
    const std::vector<Span> c = ellipseSpans({0, 0, ew, eh}, cy, cy + 1);
    if (c.empty()) continue;
    // The right inset is measured from the ellipse's own right edge: ew 4 with corner row 1 up to
    // 3 in a box 0 to 20 gives 1 up to 19.
    rows.push_back({y, box.left + c[0].left, box.right - (ew - c[0].right)});
  }
  return rows;
}

Outline outlineOf(const std::vector<Span>& figure) {
  Outline o;
  const size_t n = figure.size();
  for (size_t i = 0; i < n; ++i) {
    const Span& s = figure[i];
    const bool above = i > 0 && figure[i - 1].y == s.y - 1;
    const bool below = i + 1 < n && figure[i + 1].y == s.y + 1;
    if (!above || !below) {
      o.border.push_back(s);
      continue;
    }
    const Span& u = figure[i - 1];
    const Span& d = figure[i + 1];
    // At least one pixel a side is border, more where a neighbouring row starts further in. A row
    // 2 to 10 between 4 to 8 and 1 to 11 gets border 2 to 4 and 8 to 10, interior 4 to 8.
    const int32_t leftEnd = std::max(s.left + 1, std::max(u.left, d.left));
    const int32_t rightStart = std::min(s.right - 1, std::min(u.right, d.right));
    if (leftEnd >= rightStart) {
      o.border.push_back(s);
      continue;
    }
    o.border.push_back({s.y, s.left, leftEnd});
    o.border.push_back({s.y, rightStart, s.right});
    o.interior.push_back({s.y, leftEnd, rightStart});
  }
  return o;
}

std::vector<Span> ringSpans(const std::vector<Span>& outer, const std::vector<Span>& inner) {
  std::map<int32_t, Span> in;
  for (const Span& s : inner) in[s.y] = s;
  std::vector<Span> out;
  for (const Span& s : outer) {
    const auto it = in.find(s.y);
    // With no inner span on the row, or one that does not overlap, the outer span is kept whole.
    if (it == in.end() || it->second.right <= s.left || it->second.left >= s.right) {
      out.push_back(s);
      continue;
    }
    if (it->second.left > s.left) out.push_back({s.y, s.left, it->second.left});
    if (it->second.right < s.right) out.push_back({s.y, it->second.right, s.right});
  }
  return out;
}

std::vector<Point32> boundaryPath(const std::vector<Span>& figure) {
  std::vector<Point32> path;
  if (figure.empty()) return path;
  path.reserve(2 * figure.size());
  // Right is exclusive, hence the -1. A row one pixel wide puts the same point on both sides of
  // the path.
  for (auto it = figure.rbegin(); it != figure.rend(); ++it) path.push_back({it->right - 1, it->y});
  for (const Span& s : figure) path.push_back({s.left, s.y});
  path.push_back(path.front());
  return path;
}

Point32 ellipseCentre(const Rect& box) {
  // floor, unlike integer division, also rounds negative centres down: -5.5 becomes -6.
  return {static_cast<int32_t>(std::floor((double(box.left) + box.right - 1) / 2)),
          static_cast<int32_t>(std::floor((double(box.top) + box.bottom - 1) / 2))};
}

std::vector<Point32> arcPath(const Rect& box, Point32 start, Point32 end, int32_t top,
                             int32_t bottom) {
  std::vector<Point32> path;
  if (box.empty()) return path;
  const double a = (double(box.right) - box.left) / 2, b = (double(box.bottom) - box.top) / 2;
  const double cx = (double(box.left) + box.right) / 2, cy = (double(box.top) + box.bottom) / 2;
  // Where the radial towards p crosses the ellipse, as the pixel there.
  auto onEllipse = [&](Point32 p) {
    double dx = p.x - cx, dy = p.y - cy;
    // A point on the centre has no direction; taking it as pointing right avoids dividing by zero
    // and agrees with angleOf(0, 0).
    if (dx == 0 && dy == 0) dx = 1;
    const double t = 1 / std::sqrt((dx / a) * (dx / a) + (dy / b) * (dy / b));
    const double x = cx + t * dx, y = cy + t * dy;
    // A radial straight right meets the ellipse at box.right, which is outside the box, so it is
    // held to the last column.
    return Point32{static_cast<int32_t>(std::clamp(std::floor(x), double(box.left), double(box.right - 1))),
                   static_cast<int32_t>(std::clamp(std::floor(y), double(box.top), double(box.bottom - 1)))};
  };
  const double from = angleOf(start.x - cx, start.y - cy);
  double sweep = angleOf(end.x - cx, end.y - cy) - from;
  // Coinciding radials give zero here and so become a full turn.
  if (sweep <= 0) sweep += kTau;
  std::vector<Point32> ring = boundaryPath(ellipseSpans(box, top, bottom));
  // The closing point repeats the first and would otherwise enter the sort twice.
  if (!ring.empty()) ring.pop_back();
  std::vector<std::pair<double, Point32>> along;
  for (const Point32& p : ring) {
    double rel = angleOf(p.x + 0.5 - cx, p.y + 0.5 - cy) - from;
    if (rel < 0) rel += kTau;
    if (rel > 0 && rel < sweep) along.push_back({rel, p});
  }
  // The ring starts at the bottom right, not at the start radial, so the points are put in order
  // of angle from there.
  std::stable_sort(along.begin(), along.end(),
                   [](const auto& p, const auto& q) { return p.first < q.first; });
  path.push_back(onEllipse(start));
  for (const auto& [rel, p] : along)
    if (p.x != path.back().x || p.y != path.back().y) path.push_back(p);
  const Point32 last = onEllipse(end);
  // The size test gives the path two points even when both ends fall on one pixel.
  if (last.x != path.back().x || last.y != path.back().y || path.size() == 1) path.push_back(last);
  return path;
}

}  // namespace orvane::gdi
