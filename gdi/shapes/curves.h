#pragma once

#include <climits>
#include <cstdint>
#include <vector>

#include "gdi/shapes/polygon_fill.h"
#include "gdi/shapes/region.h"

// Ellipses, rounded rectangles, arcs, chords and pies as GDI draws them for a driver that
// draws none of them: figures made of rows, drawn as scanlines, and boundaries as polylines.
namespace orvane::gdi {

// A run of one row: columns left up to, not including, right.
struct Span {
  int32_t y, left, right;
  friend bool operator==(const Span&, const Span&) = default;
};

// The figure GDI fills for an ellipse in a box (right and bottom excluded): the pixels whose
// centres lie inside the ellipse that touches the box's outer edges. One span a row, top down.
// Only the rows from `top` up to `bottom` are made: what can be seen of a huge figure.
std::vector<Span> ellipseSpans(const Rect& box, int32_t top = INT32_MIN, int32_t bottom = INT32_MAX);
// A rectangle whose corners are quarters of the ellipse of ew x eh (held to the box's size).
std::vector<Span> roundRectSpans(const Rect& box, int32_t ew, int32_t eh, int32_t top = INT32_MIN,
                                 int32_t bottom = INT32_MAX);

// What a one-pixel pen draws around a figure of one span a row, and the brush's part inside:
// on each row the pixels out to where the rows above and below reach, so that the border is
// closed; the first and last rows are border whole.
struct Outline {
  std::vector<Span> border, interior;
};
Outline outlineOf(const std::vector<Span>& figure);
// What `outer` covers and `inner` does not, row by row: a wide pen's border.
std::vector<Span> ringSpans(const std::vector<Span>& outer, const std::vector<Span>& inner);

// The figure's boundary through the centres of its edge pixels, counterclockwise on the
// screen from the bottom of its right side; closed (the last point joins the first).
std::vector<Point32> boundaryPath(const std::vector<Span>& figure);
// The part of the ellipse's boundary from the radial through `start` counterclockwise to the
// radial through `end` (all of it when the two radials coincide), beginning and ending where
// the radials cross the ellipse.
std::vector<Point32> arcPath(const Rect& box, Point32 start, Point32 end, int32_t top = INT32_MIN,
                             int32_t bottom = INT32_MAX);
// The ellipse's centre, rounded down, as a pie's point.
Point32 ellipseCentre(const Rect& box);

}  // namespace orvane::gdi
