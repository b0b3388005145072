/*
 * Keeps an area of the plane as a list of rectangles and computes union, intersection, difference
 * and shift on it. Union and subtraction both rest on one helper that splits a rectangle around
 * another, which is what keeps the listed rectangles from overlapping. The operations that build a
 * new list do so aside and put it in place at the end.
 */
#include "gdi/shapes/region.h"

#include <climits>

namespace orvane::gdi {

namespace {

// The parts of a outside b: the bands above and below b, then the pieces left and right.
void cut(const Rect& a, const Rect& b, std::vector<Rect>& out) {
  const Rect inner = a.intersect(b);
  if (inner.empty()) {
    out.push_back(a);
    return;
  }
  // The bands take the full width of a and the side pieces only the rows of inner, so no two parts
  // overlap. Cutting 4,4,6,6 from 0,0,10,10 gives 0,0,10,4 and 0,6,10,10, then 0,4,4,6 and
  // 6,4,10,6. Where b covers a, all four are empty.
  const Rect parts[] = {{a.left, a.top, a.right, inner.top},
                        {a.left, inner.bottom, a.right, a.bottom},
                        {a.left, inner.top, inner.left, inner.bottom},
                        {inner.right, inner.top, a.right, inner.bottom}};
  for (const Rect& p : parts)
    if (!p.empty()) out.push_back(p);
}

}  // namespace

Region Region::unionOf(const std::vector<Rect>& rects) {
  Region r;
  for (const Rect& add : rects) {
    if (add.empty()) continue;
    // What the region already covers is taken out of the new rectangle.
    std::vector<Rect> pieces{add}, next;
    for (const Rect& have : r.rects_) {
      next.clear();
      for (const Rect& p : pieces) cut(p, have, next);
      pieces.swap(next);
      if (pieces.empty()) break;
    }
    r.rects_.insert(r.rects_.end(), pieces.begin(), pieces.end());
    if (r.rects_.size() > kMaxRects) r.rects_.resize(kMaxRects);
  }
  return r;
}

Rect Region::bounds() const {
  // Without this, an empty region would return the inverted starting values below.
  if (rects_.empty()) return {};
  Rect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const Rect& r : rects_)
    b = {std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right),
         std::max(b.bottom, r.bottom)};
  return b;
}

void Region::intersect(const Rect& r) {
  std::vector<Rect> out;
  for (const Rect& have : rects_) {
    const Rect i = have.intersect(r);
    if (!i.empty()) out.push_back(i);
  }
  rects_.swap(out);
}

void Region::intersect(const Region& o) {
  std::vector<Rect> out;
  // Neither list overlaps itself, so the pairwise intersections cannot overlap either.
  for (const Rect& a : rects_)
    for (const Rect& b : o.rects_) {
      const Rect i = a.intersect(b);
      if (!i.empty()) out.push_back(i);
      if (out.size() > kMaxRects) break;
    }
  if (out.size() > kMaxRects) out.resize(kMaxRects);
  rects_.swap(out);
}

bool Region::subtract(const Rect& r) {
  std::vector<Rect> out;
  for (const Rect& have : rects_) {
    // Pieces gather in out, so the early return leaves rects_ untouched.
    cut(have, r, out);
    if (out.size() > kMaxRects) return false;
  }
  rects_.swap(out);
  return true;
}

void Region::offset(int32_t dx, int32_t dy) {
  // Held well inside 32 bits however often a file moves it.
  auto move = [](int32_t v, int32_t d) {
    // The sum is taken in 64 bits, so it cannot overflow before the clamp.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, -(1 << 30), 1 << 30));
  };
  for (Rect& r : rects_)
    r = {move(r.left, dx), move(r.top, dy), move(r.right, dx), move(r.bottom, dy)};
}

bool Region::contains(int32_t x, int32_t y) const {
  for (const Rect& r : rects_)
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  return false;
}

}  // namespace orvane::gdi
