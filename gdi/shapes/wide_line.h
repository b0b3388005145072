#pragma once

#include <climits>
#include <vector>

#include "gdi/shapes/polygon_fill.h"

// A line drawn with a pen wider than one pixel, as GDI draws it for a driver that draws only
// one-pixel lines: every point within half the pen's width of the path, which gives each end
// and each joint a round cap, filled as one figure so that no pixel is drawn twice.
namespace orvane::gdi {

// The rows of the figure a pen `width` pixels wide makes along the open path, on rows
// top..bottom - 1. Pixel centres are sampled as a polygon fill samples them: a row takes
// the columns from where the figure begins up to, not including, where it ends, and the figure
// takes the rows from its top up to, not including, its bottom; a pen of width w so covers w
// rows along a horizontal line and w columns along a vertical one.
std::vector<PolygonRow> widePathRows(const std::vector<Point32>& path, int width,
                                     int top = INT_MIN, int bottom = INT_MAX);

}  // namespace orvane::gdi
