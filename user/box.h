#pragma once

#include <algorithm>
#include <vector>

// Rectangles in screen pixels as the window code works with them.
namespace orvane::user {

// Left and top inclusive, right and bottom exclusive, as RECT.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;

  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
  bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  Box intersect(const Box& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  bool intersects(const Box& o) const { return !intersect(o).empty(); }
  Box offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  Box inset(int n) const { return {left + n, top + n, right - n, bottom - n}; }
  friend bool operator==(const Box&, const Box&) = default;
};

// The parts of `a` outside `b`: at most four boxes (the bands above and below `b`, then the
// pieces left and right of it), none of them empty.
inline std::vector<Box> subtract(const Box& a, const Box& b) {
  const Box inner = a.intersect(b);
  if (inner.empty()) return a.empty() ? std::vector<Box>{} : std::vector<Box>{a};
  std::vector<Box> out;
  const Box parts[] = {{a.left, a.top, a.right, inner.top},
                       {a.left, inner.bottom, a.right, a.bottom},
                       {a.left, inner.top, inner.left, inner.bottom},
                       {inner.right, inner.top, a.right, inner.bottom}};
  for (const Box& p : parts)
    if (!p.empty()) out.push_back(p);
  return out;
}

}  // namespace orvane::user
