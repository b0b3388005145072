#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Regions as GDI keeps clip areas for a driver that clips to one rectangle at a time: lists of
// rectangles that do not overlap, each handed to the driver as the clip of one call.
namespace orvane::gdi {

// Left and top inclusive, right and bottom exclusive.
struct Rect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  Rect intersect(const Rect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  bool intersects(const Rect& o) const { return !intersect(o).empty(); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class Region {
 public:
  // More pieces than this and an operation refuses, leaving the region as it was: a bound
  // on the work every later call does, whatever a file asks for.
  static constexpr size_t kMaxRects = 8192;

  Region() = default;
  explicit Region(const Rect& r) {
    if (!r.empty()) rects_.push_back(r);
  }
  // Rectangles that may overlap; the region is their union.
  static Region unionOf(const std::vector<Rect>& rects);

  const std::vector<Rect>& rects() const { return rects_; }
  bool empty() const { return rects_.empty(); }
  Rect bounds() const;

  void intersect(const Rect& r);
  void intersect(const Region& o);
  // False, nothing changed, when the result would pass kMaxRects.
  bool subtract(const Rect& r);
  void offset(int32_t dx, int32_t dy);
  bool contains(int32_t x, int32_t y) const;

 private:
  std::vector<Rect> rects_;
};

}  // namespace orvane::gdi
