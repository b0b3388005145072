#include "gdi/shapes/wide_line.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace orvane::gdi {

namespace {

struct Interval {
  double lo, hi;
};

// Where row y crosses the disc of radius r about (cx, cy): rows from cy - r up to cy + r.
std::optional<Interval> discRow(double cx, double cy, double r, double y) {
  const double dy = y - cy;
  if (dy < -r || dy >= r) return std::nullopt;
  const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
  return Interval{cx - half, cx + half};
}

// Where row y crosses the band of half-width r along p -> q (the segment swept sideways),
// as the row meets the four sides of that parallelogram.
std::optional<Interval> bandRow(Point32 p, Point32 q, double r, double y) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return std::nullopt;
  const double nx = -dy / length * r, ny = dx / length * r;
  const double corners[4][2] = {{p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny},
                                {p.x - nx, p.y - ny}};
  double lo = INFINITY, hi = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    const double* a = corners[i];
    const double* b = corners[(i + 1) % 4];
    const double y0 = std::min(a[1], b[1]), y1 = std::max(a[1], b[1]);
    if (y < y0 || y >= y1) continue;  // the side covers its rows top-inclusive
    const double x = a[0] + (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  if (lo > hi) return std::nullopt;
  return Interval{lo, hi};
}

}  // namespace

std::vector<PolygonRow> widePathRows(const std::vector<Point32>& path, int width, int top,
                                     int bottom) {
  std::vector<PolygonRow> out;
  if (path.empty() || width < 1) return out;
  const double r = width / 2.0;
  // Each segment is the convex figure of its band and the discs at its ends: on any row its
  // pieces' crossings overlap, so the figure's run is from the least to the greatest.
  std::map<int, std::vector<Interval>> rows;
  auto segment = [&](Point32 p, Point32 q) {
    const int64_t y0 = std::max<int64_t>(top, static_cast<int64_t>(std::floor(std::min(p.y, q.y) - r)));
    const int64_t y1 = std::min<int64_t>(bottom - int64_t{1}, static_cast<int64_t>(std::ceil(std::max(p.y, q.y) + r)));
    for (int64_t y = y0; y <= y1; ++y) {
      double lo = INFINITY, hi = -INFINITY;
      for (const auto& piece : {discRow(p.x, p.y, r, static_cast<double>(y)),
                                discRow(q.x, q.y, r, static_cast<double>(y)),
                                bandRow(p, q, r, static_cast<double>(y))})
        if (piece) lo = std::min(lo, piece->lo), hi = std::max(hi, piece->hi);
      if (lo <= hi) rows[static_cast<int>(y)].push_back({lo, hi});
    }
  };
  if (path.size() == 1) segment(path[0], path[0]);
  for (size_t k = 0; k + 1 < path.size(); ++k) segment(path[k], path[k + 1]);

  for (auto& [y, intervals] : rows) {
    std::sort(intervals.begin(), intervals.end(),
              [](const Interval& a, const Interval& b) { return a.lo < b.lo; });
    PolygonRow row{y, {}};
    auto clamp16 = [](double v) {
      return static_cast<int16_t>(std::clamp(v, double{INT16_MIN}, double{INT16_MAX}));
    };
    for (const Interval& i : intervals) {
      // Columns whose centres lie in [lo, hi): from ceil(lo) up to, not including, ceil(hi).
      const int16_t x1 = clamp16(std::ceil(i.lo)), x2 = clamp16(std::ceil(i.hi));
      if (x2 <= x1) continue;
      if (!row.spans.empty() && x1 <= row.spans.back().x2)
        row.spans.back().x2 = std::max(row.spans.back().x2, x2);
      else
        row.spans.push_back({x1, x2});
    }
    if (!row.spans.empty()) out.push_back(std::move(row));
  }
  return out;
}

}  // namespace orvane::gdi
