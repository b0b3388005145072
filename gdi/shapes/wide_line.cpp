#include "gdi/shapes/wide_line.h"

#include <algorithm>
#include <cmath>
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

// The band of half-width r along p -> q (the segment swept sideways), as the four sides of
// its parallelogram; rows cross it between the least and greatest of their crossings.
struct Band {
  double x[4], y[4];
  bool empty = true;
};

Band bandOf(Point32 p, Point32 q, double r) {
  Band b;
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return b;
  const double nx = -dy / length * r, ny = dx / length * r;
  const double xs[4] = {p.x + nx, q.x + nx, q.x - nx, p.x - nx};
  const double ys[4] = {p.y + ny, q.y + ny, q.y - ny, p.y - ny};
  std::copy(xs, xs + 4, b.x);
  std::copy(ys, ys + 4, b.y);
  b.empty = false;
  return b;
}

std::optional<Interval> bandRow(const Band& b, double y) {
  if (b.empty) return std::nullopt;
  double lo = INFINITY, hi = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const double y0 = std::min(b.y[i], b.y[j]), y1 = std::max(b.y[i], b.y[j]);
    if (y < y0 || y >= y1) continue;  // the side covers its rows top-inclusive
    const double x = b.x[i] + (b.x[j] - b.x[i]) * (y - b.y[i]) / (b.y[j] - b.y[i]);
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
  if (lo > hi) return std::nullopt;
  return Interval{lo, hi};
}

}  // namespace

std::vector<PolygonRow> widePathRows(const std::vector<Point32>& points, int width, int top,
                                     int bottom) {
  std::vector<PolygonRow> out;
  if (points.empty() || width < 1) return out;
  // A point where the path goes straight on changes nothing of the figure: the two segments'
  // figures make the one segment's. Curves traced pixel by pixel have many.
  std::vector<Point32> path;
  path.reserve(points.size());
  for (const Point32& q : points) {
    if (!path.empty() && path.back().x == q.x && path.back().y == q.y) continue;
    if (path.size() >= 2) {
      const Point32 a = path[path.size() - 2], b = path.back();
      const int64_t ux = int64_t{b.x} - a.x, uy = int64_t{b.y} - a.y;
      const int64_t vx = int64_t{q.x} - b.x, vy = int64_t{q.y} - b.y;
      if (ux * vy == uy * vx && ux * vx + uy * vy > 0) {
        path.back() = q;
        continue;
      }
    }
    path.push_back(q);
  }
  const double r = width / 2.0;
  // The rows the path can reach, within top..bottom - 1.
  int64_t lowest = INT64_MAX, highest = INT64_MIN;
  for (const Point32& q : path) lowest = std::min<int64_t>(lowest, q.y), highest = std::max<int64_t>(highest, q.y);
  const int64_t first = std::max<int64_t>(top, static_cast<int64_t>(std::floor(lowest - r)));
  const int64_t last = std::min<int64_t>(bottom - int64_t{1}, static_cast<int64_t>(std::ceil(highest + r)));
  if (last < first) return out;
  // Each segment is the convex figure of its band and the discs at its ends: on any row its
  // pieces' crossings overlap, so the figure's run is from the least to the greatest.
  struct Crossing {
    int64_t y;
    Interval at;
  };
  std::vector<Crossing> crossings;
  crossings.reserve(path.size() * static_cast<size_t>(2 * r + 2));
  // The disc at a joint belongs to the segment that starts there; the path's last point has
  // its own. Crossings of one piece that overlap on a row merge below.
  auto segment = [&](Point32 p, Point32 q, bool endDisc) {
    const Band band = bandOf(p, q, r);
    const int64_t y0 = std::max<int64_t>(first, static_cast<int64_t>(std::floor(std::min(p.y, q.y) - r)));
    const int64_t y1 = std::min<int64_t>(last, static_cast<int64_t>(std::ceil(std::max(p.y, q.y) + r)));
    for (int64_t y = y0; y <= y1; ++y) {
      const double fy = static_cast<double>(y);
      double lo = INFINITY, hi = -INFINITY;
      auto take = [&](const std::optional<Interval>& piece) {
        if (piece) lo = std::min(lo, piece->lo), hi = std::max(hi, piece->hi);
      };
      take(discRow(p.x, p.y, r, fy));
      take(bandRow(band, fy));
      if (endDisc) take(discRow(q.x, q.y, r, fy));
      if (lo <= hi) crossings.push_back({y, {lo, hi}});
    }
  };
  if (path.size() == 1) segment(path[0], path[0], false);
  for (size_t k = 0; k + 1 < path.size(); ++k) segment(path[k], path[k + 1], k + 2 == path.size());

  // By row (a counting sort: every row is known), then along each row.
  std::vector<size_t> start(static_cast<size_t>(last - first + 2), 0);
  for (const Crossing& c : crossings) ++start[static_cast<size_t>(c.y - first) + 1];
  for (size_t k = 1; k < start.size(); ++k) start[k] += start[k - 1];
  std::vector<Crossing> sorted(crossings.size());
  {
    std::vector<size_t> at(start.begin(), start.end() - 1);
    for (const Crossing& c : crossings) sorted[at[static_cast<size_t>(c.y - first)]++] = c;
  }
  for (size_t k = 0; k + 1 < start.size(); ++k)
    std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(start[k]),
              sorted.begin() + static_cast<std::ptrdiff_t>(start[k + 1]),
              [](const Crossing& a, const Crossing& b) { return a.at.lo < b.at.lo; });
  crossings.swap(sorted);
  auto clamp16 = [](double v) {
    return static_cast<int16_t>(std::clamp(v, double{INT16_MIN}, double{INT16_MAX}));
  };
  for (size_t k = 0; k < crossings.size();) {
    PolygonRow row{static_cast<int>(crossings[k].y), {}};
    for (; k < crossings.size() && crossings[k].y == row.y; ++k) {
      const Interval& i = crossings[k].at;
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
