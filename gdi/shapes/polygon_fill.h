#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "driver/core/records.h"

// Polygons as GDI fills them with scanlines when the driver leaves them to it.
namespace orvane::gdi {

// A scanline run: x1 up to, not including, x2.
struct Run {
  int16_t x1, x2;
};

struct PolygonRow {
  int y;
  std::vector<Run> spans;
};

struct Point32 {
  int32_t x, y;
};

// The spans of a set of closed polygons on rows top..bottom - 1 (bounds that keep the work to
// what can be seen), by the rule the screen fill uses: each edge covers the rows from its
// upper end down to, not including, its lower end; on row ya + k it crosses at
// xa + floor((2k|dx| + dy) / 2dy) towards xb. Alternate fill pairs the crossings from the left;
// winding fill keeps what lies where the edges' directions do not cancel. Runs are clamped to
// 16 bits; empty rows are left out.
std::vector<PolygonRow> polygonRows(const std::vector<std::vector<Point32>>& polygons,
                                    bool winding, int top = INT_MIN, int bottom = INT_MAX);
// One alternate-fill polygon, every row.
std::vector<PolygonRow> polygonRows(const std::vector<driver::POINT>& points);

}  // namespace orvane::gdi
