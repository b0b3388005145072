/*
 * Turns polygons into the covered spans of each row, by the alternate or the winding rule. Edges
 * are sorted by their top and swept downwards: each row takes in the edges that have begun, drops
 * those that have ended, and pairs the sorted crossings of the rest into spans.
 */
#include "gdi/shapes/polygon_fill.h"

#include <algorithm>
#include <cstdlib>

namespace orvane::gdi {

namespace {

int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

struct Edge {
  int64_t xa, ya, yb, dx, dy;  // dx signed, dy > 0
  int direction;               // +1 drawn downwards, -1 upwards
};

struct Crossing {
  int64_t x;
  int direction;
};

}  // namespace

std::vector<PolygonRow> polygonRows(const std::vector<std::vector<Point32>>& polygons,
                                    bool winding, int top, int bottom) {
  std::vector<Edge> edges;
  for (const std::vector<Point32>& points : polygons) {
    const size_t n = points.size();
    if (n < 2) continue;
    for (size_t i = 0; i < n; ++i) {
      // The first edge runs from the last point to the first, so an open list of points is closed
      // here.
      Point32 a = points[(i + n - 1) % n], b = points[i];
      if (a.y == b.y) continue;
      // Taken before the swap, which loses the way the edge was drawn.
      const int direction = a.y < b.y ? 1 : -1;
      if (a.y > b.y) std::swap(a, b);
      edges.push_back({a.x, a.y, b.y, int64_t{b.x} - a.x, int64_t{b.y} - a.y, direction});
    }
  }
  std::vector<PolygonRow> rows;
  if (edges.empty()) return rows;
  std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) { return p.ya < q.ya; });
  int64_t first = edges.front().ya, last = INT64_MIN;
  for (const Edge& e : edges) last = std::max(last, e.yb);
  first = std::max<int64_t>(first, top);
  last = std::min<int64_t>(last, bottom);

  std::vector<const Edge*> active;
  std::vector<Crossing> xs;
  size_t next = 0;
  for (int64_t y = first; y < last; ++y) {
    while (next < edges.size() && edges[next].ya <= y) active.push_back(&edges[next++]);
    // An edge covers its top row but not its bottom one, so a vertex where one edge hands over to
    // the next counts once.
    std::erase_if(active, [y](const Edge* e) { return e->yb <= y; });
    if (active.empty()) {
      if (next == edges.size()) break;
      // Skips the empty rows between figures; the loop's own increment then lands on the next
      // edge's top.
      y = std::max(y, edges[next].ya - 1);
      continue;
    }
    xs.clear();
    for (const Edge* e : active) {
      const int64_t k = y - e->ya;
      // Rounds to the nearest column, halves away from xa: dx 5, dy 2, k 1 gives 12 / 4 = 3, and
      // dx -5 mirrors it.
      const int64_t along = (2 * k * std::llabs(e->dx) + e->dy) / (2 * e->dy);
      xs.push_back({e->dx >= 0 ? e->xa + along : e->xa - along, e->direction});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& p, const Crossing& q) { return p.x < q.x; });
    PolygonRow row{static_cast<int>(y), {}};
    // Crossings come left to right, so a span that touches or overlaps the previous one just
    // extends it.
    auto add = [&row](int64_t x1, int64_t x2) {
      if (x2 <= x1) return;
      if (!row.spans.empty() && row.spans.back().x2 >= clamp16(x1))
        row.spans.back().x2 = std::max(row.spans.back().x2, clamp16(x2));
      else
        row.spans.push_back({clamp16(x1), clamp16(x2)});
    };
    if (!winding) {
      for (size_t i = 0; i + 1 < xs.size(); i += 2) add(xs[i].x, xs[i + 1].x);
    } else {
      int count = 0;
      int64_t start = 0;
      for (const Crossing& c : xs) {
        const int before = count;
        count += c.direction;
        // A span lasts while the count is not zero. Directions +1, +1, -1, -1 at 0, 2, 6, 8 give 0
        // to 8, where the alternate rule gives 0 to 2 and 6 to 8.
        if (before == 0 && count != 0) start = c.x;
        if (before != 0 && count == 0) add(start, c.x);
      }
    }
    // Rows without spans are left out, so a row's index does not give its y.
    if (!row.spans.empty()) rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<PolygonRow> polygonRows(const std::vector<driver::POINT>& points) {
  if (points.size() < 3) return {};
  std::vector<Point32> p;
  p.reserve(points.size());
  for (const driver::POINT& q : points) p.push_back({q.x, q.y});
  return polygonRows({p}, false);
}

}  // namespace orvane::gdi
