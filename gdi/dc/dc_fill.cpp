// FloodFill and ExtFloodFill as GDI does them on a driver: the area found with SCANLR, which
// reads the device's own pixels, span by span from the starting point, then filled with the
// selected brush as scanlines, clipped like any figure.
#include <algorithm>
#include <vector>

#include "gdi/dc/device_context.h"
#include "gdi/objects.h"
#include "gdi/output.h"

namespace orvane::gdi {

namespace {

constexpr uint16_t kNone = 0xFFFF, kOutside = 0x8000;

int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

}  // namespace

CallTally DeviceContext::floodFill(int32_t x, int32_t y, uint32_t color, int mode) {
  const Point32 start = toDevice({x, y});
  if (!state_.clip.contains(start.x, start.y)) return {0, 1};
  const Rect area = state_.clip.bounds();
  const uint32_t physical = colorInfo(s_, resolveColor(color), surface_.device).physical;
  // Border mode fills up to pixels of the colour; surface mode fills the pixels of it.
  const bool surface = mode == kFloodFillSurface;
  const uint16_t inside = surface ? kScanEqual : 0, outside = surface ? 0 : kScanEqual;
  auto scan = [&](int32_t px, int32_t py, uint16_t style) -> int32_t {
    const uint16_t r = scanLR(s_, surface_.device, clamp16(int64_t{px} + surface_.x),
                              clamp16(int64_t{py} + surface_.y), physical, style);
    if (r == kOutside) return INT32_MIN;
    if (r == kNone) return (style & kScanLeft) ? INT32_MIN + 1 : INT32_MAX;
    return int32_t{r} - surface_.x;
  };
  // The run of inside pixels through (px, py), within the clip's bounds.
  auto runAt = [&](int32_t px, int32_t py) {
    const int32_t right = scan(px, py, outside);
    const int32_t left = scan(px, py, outside | kScanLeft);
    return Span{py, std::max(left == INT32_MIN ? area.left : left + 1, area.left),
                std::min(right, area.right)};
  };
  if (scan(start.x, start.y, inside) != start.x) return {0, 1};

  const int32_t w = area.right - area.left;
  std::vector<bool> seen(static_cast<size_t>(w) * static_cast<size_t>(area.bottom - area.top));
  auto mark = [&](const Span& s) {
    for (int32_t i = s.left; i < s.right; ++i)
      seen[static_cast<size_t>(s.y - area.top) * w + static_cast<size_t>(i - area.left)] = true;
  };
  auto wasSeen = [&](int32_t px, int32_t py) {
    return seen[static_cast<size_t>(py - area.top) * w + static_cast<size_t>(px - area.left)];
  };
  std::vector<Span> spans, todo{runAt(start.x, start.y)};
  mark(todo.back());
  while (!todo.empty()) {
    const Span s = todo.back();
    todo.pop_back();
    spans.push_back(s);
    for (const int32_t ny : {s.y - 1, s.y + 1}) {
      if (ny < area.top || ny >= area.bottom) continue;
      for (int32_t px = s.left; px < s.right;) {
        // The next inside pixel of the neighbouring row under this run, and the run through it.
        const int32_t next = scan(px, ny, inside);
        if (next == INT32_MIN || next >= s.right) break;
        if (wasSeen(next, ny)) {
          ++px;
          while (px < s.right && wasSeen(px, ny)) ++px;
          continue;
        }
        const Span found = runAt(next, ny);
        if (found.right <= found.left) break;
        mark(found);
        todo.push_back(found);
        px = found.right;
      }
    }
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.y != b.y ? a.y < b.y : a.left < b.left; });
  fillSpans(spans, nullptr, deviceBrush());
  return {1, 0};
}

}  // namespace orvane::gdi
