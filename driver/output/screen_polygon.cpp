#include "driver/output/screen_polygon.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "driver/color/object_layout.h"
#include "driver/output/output_mixes.h"
#include "driver/output/output_state.h"
#include "driver/output/screen_area.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr int kMaxPoints = 100;
constexpr uint16_t kNone = 0xFFFF;
// A span is cut to the screen: a 2048-column row at most, one word for every two pixels.
constexpr int kMaxSpanWords = 1024;

// An edge from its upper end down to (not including) its lower end; x steps by the error
// term. 32-bit terms, so edges across the whole 16-bit space step exactly.
struct Edge {
  uint32_t increment;  // 2 |dx|
  uint32_t decrement;  // 2 dy
  int32_t error;       // starts at 2 |dx| - dy
  uint16_t next;       // area offset of the next edge in its bucket or the active list
  int16_t x;
  int16_t step;       // +1 or -1
  uint16_t rowsLeft;  // dy
};
// The edges that start on one row.
struct Bucket {
  int16_t row;
  uint16_t edges;
  uint16_t next;  // the next bucket down
};
static_assert(sizeof(Edge) == 20 && sizeof(Bucket) == 6);
// A polygon of 100 points has at most 100 edges and 100 buckets.
static_assert(kMaxPoints * (sizeof(Edge) + sizeof(Bucket)) <= kPolygonAreaBytes);

// The records of one call: edges from the start of the polygon area, buckets from its end, so
// both stay naturally aligned.
class PolygonArea {
 public:
  explicit PolygonArea(uint8_t* area) : area_(area) {}

  uint16_t takeEdge() {
    const auto at = static_cast<uint16_t>(edgesEnd_);
    edgesEnd_ += sizeof(Edge);
    return at;
  }
  uint16_t takeBucket() {
    bucketsStart_ -= sizeof(Bucket);
    return static_cast<uint16_t>(bucketsStart_);
  }
  Edge* edge(uint16_t at) { return reinterpret_cast<Edge*>(area_ + at); }
  Bucket* bucket(uint16_t at) { return reinterpret_cast<Bucket*>(area_ + at); }

 private:
  uint8_t* area_;
  size_t edgesEnd_ = 0;
  size_t bucketsStart_ = kPolygonAreaBytes;
};

// The bucket list, ascending by row; returns its head.
uint16_t buildEdgeTable(PolygonArea& area, const PointList& points) {
  uint16_t head = kNone;
  const int n = points.count();
  auto add = [&](POINT a, POINT b) {
    if (a.y == b.y) return;
    if (a.y > b.y) std::swap(a, b);
    const uint16_t at = area.takeEdge();
    Edge* e = area.edge(at);
    const int32_t dx = int32_t{b.x} - a.x, dy = int32_t{b.y} - a.y;
    e->x = a.x;
    e->step = dx >= 0 ? 1 : -1;
    e->increment = static_cast<uint32_t>(2 * std::abs(dx));
    e->decrement = static_cast<uint32_t>(2 * dy);
    e->rowsLeft = static_cast<uint16_t>(dy);
    e->error = 2 * std::abs(dx) - dy;
    // The bucket of row a.y, made in its place in the list if need be.
    uint16_t* link = &head;
    while (*link != kNone && area.bucket(*link)->row < a.y) link = &area.bucket(*link)->next;
    if (*link == kNone || area.bucket(*link)->row != a.y) {
      const uint16_t b2 = area.takeBucket();
      area.bucket(b2)->row = a.y;
      area.bucket(b2)->edges = kNone;
      area.bucket(b2)->next = *link;
      *link = b2;
    }
    Bucket* bucket = area.bucket(*link);
    e->next = bucket->edges;
    bucket->edges = at;
  };
  add(points[n - 1], points[0]);
  for (int i = 0; i + 1 < n; ++i) add(points[i], points[i + 1]);
  return head;
}

// Into the active list, in front of the first edge whose x is not smaller.
void insertActive(PolygonArea& area, uint16_t& active, uint16_t at) {
  uint16_t* link = &active;
  const int16_t x = area.edge(at)->x;
  while (*link != kNone && area.edge(*link)->x < x) link = &area.edge(*link)->next;
  area.edge(at)->next = *link;
  *link = at;
}

// ---- spans ----

enum class Fill : uint8_t { Solid, MonoPattern, ColorPattern };

struct SpanSource {
  Fill fill;
  const uint8_t* brush;
  bool fourBits;
};

void span(Driver& d, const SpanSource& s, int y, int x0, int x1) {
  Engine& e = d.engine;
  const int n = x1 - x0;
  e.WaitQueue(4);
  e.out(port::kCurrentY, static_cast<uint16_t>(y));
  e.out(port::kCurrentX, static_cast<uint16_t>(x0));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(n - 1));
  uint16_t words[kMaxSpanWords];
  size_t count;
  if (s.fill == Fill::Solid) {
    e.out(port::kCommand, command::kFillRectangle);
    return;
  }
  if (s.fill == Fill::MonoPattern) {
    e.out(port::kCommand, command::kHostMonoHighFirst);
    const uint8_t row = d.ds.output.patternStore[y & 7];
    const int turn = x0 & 7;
    const auto bits = static_cast<uint8_t>(row << turn | row >> ((8 - turn) & 7));
    count = static_cast<size_t>((n + 15) / 16);
    std::fill(words, words + count, static_cast<uint16_t>(bits * 0x0101));
  } else {
    e.out(port::kCommand, command::kHostPixels);
    const uint8_t* row = s.brush + kS3Layout.brushColorRows + (y & 7) * 8;
    uint8_t turned[8];
    for (int k = 0; k < 8; ++k) turned[k] = row[(x0 + k) & 7];
    if (s.fourBits) {
      uint8_t packed[4];
      for (int k = 0; k < 4; ++k)
        packed[k] = static_cast<uint8_t>((turned[2 * k] & 0x0F) << 4 | (turned[2 * k + 1] & 0x0F));
      count = static_cast<size_t>((n + 3) / 4);
      for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(packed[(2 * i) & 3] | packed[(2 * i + 1) & 3] << 8);
    } else {
      count = static_cast<size_t>((n + 1) / 2);
      for (size_t i = 0; i < count; ++i)
        words[i] = static_cast<uint16_t>(turned[(2 * i) & 7] | turned[(2 * i + 1) & 7] << 8);
    }
  }
  e.WaitQueue(8);
  e.ports().outsw(port::kPixelData, words, count);
}

// What the brush fills with, after programming the engine for it.
SpanSource setUpBrush(Driver& d, const uint8_t* brush, const DRAWMODE& dm) {
  Engine& e = d.engine;
  const uint8_t style = brush[0];
  SpanSource s{Fill::Solid, brush, d.ds.core.bitsPerPixel == 4};
  uint16_t source = mix::kSourceForeground;
  uint16_t foreground = 0, background = 0;
  e.WaitQueue(1);
  if (style == kBrushSolid) {
    foreground = brush[kS3Layout.brushColor];
    e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  } else if (style == kBrushColorPattern) {
    s.fill = Fill::ColorPattern;
    source = mix::kSourceHost;
    e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  } else {
    s.fill = Fill::MonoPattern;
    if (style == kBrushMonoPattern) {
      foreground = static_cast<uint16_t>(dm.bkColor & 0xFF);
      background = static_cast<uint16_t>(dm.TextColor & 0xFF);
    } else {
      // Hatches, and any other kind drawn as one.
      foreground = brush[kS3Layout.brushOne];
      background = brush[kS3Layout.brushZero];
    }
    std::memcpy(d.ds.output.patternStore, brush + kS3Layout.brushMonoRows, 8);
    e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kHostDataSelects);
  }
  LoadOutputMixes(d, rop2Index(dm.Rop2), transparentBackground(style, dm.bkMode), source);
  e.WaitQueue(2);
  e.out(port::kForegroundColor, foreground);
  e.out(port::kBackgroundColor, background);
  e.WaitQueue(1);
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  return s;
}

// Row by row from the first bucket: pending edges join the active list, which stays sorted by
// x; pairs of active edges bound the spans; every edge covers the rows from its upper end down
// to, not including, its lower end.
void scan(Driver& d, PolygonArea& area, uint16_t buckets, const SpanSource& s, const RECT& clip) {
  uint16_t active = kNone;
  uint16_t pending = area.bucket(buckets)->edges;
  uint16_t next = area.bucket(buckets)->next;
  int y = area.bucket(buckets)->row;
  for (;;) {
    while (pending != kNone) {
      const uint16_t at = pending;
      pending = area.edge(at)->next;
      insertActive(area, active, at);
    }
    if (y >= clip.bottom) return;
    if (y >= clip.top) {
      for (uint16_t a = active; a != kNone && area.edge(a)->next != kNone;
           a = area.edge(area.edge(a)->next)->next) {
        const int x0 = std::max<int>(area.edge(a)->x, clip.left);
        const int x1 = std::min<int>(area.edge(area.edge(a)->next)->x, clip.right);
        if (x1 > x0) span(d, s, y, x0, x1);
      }
    }
    ++y;
    bool sorted = true;
    int previous = INT32_MIN;
    for (uint16_t* link = &active; *link != kNone;) {
      Edge* e = area.edge(*link);
      if (--e->rowsLeft == 0) {
        *link = e->next;
        continue;
      }
      int32_t error = e->error;
      int x = e->x;
      while (error >= 0) {
        x += e->step;
        error -= static_cast<int32_t>(e->decrement);
      }
      e->error = error + static_cast<int32_t>(e->increment);
      e->x = static_cast<int16_t>(x);
      if (x < previous) sorted = false;
      previous = x;
      link = &e->next;
    }
    if (!sorted) {
      uint16_t list = active;
      active = kNone;
      while (list != kNone) {
        const uint16_t at = list;
        list = area.edge(at)->next;
        insertActive(area, active, at);
      }
    }
    if (next == kNone && active == kNone) return;
    // Rows where nothing is active hold nothing to draw.
    if (next != kNone && (active == kNone || y >= area.bucket(next)->row)) {
      y = std::max<int>(y, area.bucket(next)->row);
      pending = area.bucket(next)->edges;
      next = area.bucket(next)->next;
    }
  }
}

}  // namespace

bool FillScreenPolygon(Driver& d, const OutputArgs& a) {
  if (a.brush.isNull()) return true;
  const uint8_t* brush = d.mem.span(a.brush, kS3Layout.brushBytes);
  if (brush[0] == kBrushHollow) return true;
  if (a.count > kMaxPoints) return false;
  if (a.count < 3 || a.drawMode.isNull()) return true;
  const std::optional<PointList> points = LoadPoints(d, a.points, a.count);
  if (!points) return true;
  const RECT clip = ClipToScreen(d, LoadClip(d, a.clip));
  if (isEmpty(clip) || !d.engine.SetEngineClip(clip)) return true;
  const DRAWMODE dm = d.mem.load<DRAWMODE>(a.drawMode);
  const SpanSource source = setUpBrush(d, brush, dm);
  PolygonArea area(d.ds.output.polygonArea);
  const uint16_t buckets = buildEdgeTable(area, *points);
  if (buckets != kNone) scan(d, area, buckets, source, clip);
  return true;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
