#pragma once

#include <algorithm>

// The order in which a rectangle is done piece by piece when its source lies on the same
// device: row bands bottom up when the source lies above the destination, column strips right
// to left when it lies to the left, so that no piece draws over source pixels a later piece
// still reads.
namespace orvane::driver {

// A piece of the rectangle, as offsets from its corner.
struct Piece {
  int x, y, w, h;
};

// Cuts [0, total) into spans of at most `step`; in reverse the first span is the last full one
// and the remainder comes at the start.
template <typename F>
void forEachSpan(int total, int step, bool reverse, F f) {
  if (!reverse) {
    for (int at = 0; at < total; at += step) f(at, std::min(step, total - at));
    return;
  }
  for (int end = total; end > 0; end -= step) {
    const int at = std::max(0, end - step);
    f(at, end - at);
  }
}

// f(Piece) for row bands of bandRows and column strips of stripWidth.
template <typename F>
void forEachPiece(int width, int height, int bandRows, int stripWidth, bool bottomUp,
                  bool rightToLeft, F f) {
  forEachSpan(height, bandRows, bottomUp, [&](int y, int h) {
    forEachSpan(width, stripWidth, rightToLeft, [&](int x, int w) { f(Piece{x, y, w, h}); });
  });
}

}  // namespace orvane::driver
