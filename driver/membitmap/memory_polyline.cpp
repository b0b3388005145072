#include "driver/membitmap/memory_polyline.h"

#include <algorithm>

#include "driver/membitmap/line_rule.h"
#include "driver/membitmap/memory_bitmap.h"
#include "driver/membitmap/rop2.h"
#include "driver/membitmap/routine_set.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// ---- pixel writers, one per format ----

template <typename Op>
struct Plot8 {
  uint8_t color;
  void operator()(uint8_t* row, int x) const { row[x] = Op::apply(color, row[x]); }
};

template <typename Op>
struct Plot4 {
  uint8_t color;  // the index in both nibbles
  void operator()(uint8_t* row, int x) const {
    uint8_t& b = row[x >> 1];
    const uint8_t mask = (x & 1) ? 0x0F : 0xF0;
    b = static_cast<uint8_t>((Op::apply(color, b) & mask) | (b & ~mask));
  }
};

// Both planes; bit 15 stays clear, as every other path that writes these pixels keeps it.
template <typename Op>
struct Plot16 {
  uint8_t low, high;
  uint32_t planeBytes;
  void operator()(uint8_t* row, int x) const {
    row[x] = Op::apply(low, row[x]);
    uint8_t& h = row[planeBytes + static_cast<uint32_t>(x)];
    h = static_cast<uint8_t>(Op::apply(high, h) & 0x7F);
  }
};

struct PlotMono {
  MonoMasks masks;
  void operator()(uint8_t* row, int x) const {
    uint8_t& b = row[x >> 3];
    b = applyMonoMasks(b, static_cast<uint8_t>(0x80 >> (x & 7)), masks);
  }
};

// ---- run and step routines ----

enum Move { kRight, kDown, kUp, kDownRight, kUpRight };

template <int kMove>
inline void move(RowCursor& c, int& x) {
  if constexpr (kMove == kRight || kMove == kDownRight || kMove == kUpRight) ++x;
  if constexpr (kMove == kDown || kMove == kDownRight) c.down();
  if constexpr (kMove == kUp || kMove == kUpRight) c.up();
}

// n pixels, each one move on from the last.
template <typename Plot, int kMove>
void run(const Plot& plot, RowCursor& c, int& x, int64_t n) {
  plot(c.row(), x);
  for (int64_t k = 1; k < n; ++k) {
    move<kMove>(c, x);
    plot(c.row(), x);
  }
}

template <int kMove>
void step(RowCursor& c, int& x) {
  move<kMove>(c, x);
}

template <typename Plot>
using RunFn = void (*)(const Plot&, RowCursor&, int&, int64_t);
using StepFn = void (*)(RowCursor&, int&);

// By the segment's marks, fold * 4 + y-major * 2 + rising: runs along the major axis with
// diagonal steps between them, or, folded, diagonal runs with steps along the major axis.
template <typename Plot>
inline constexpr RunFn<Plot> kRuns[8] = {
    run<Plot, kRight>,     run<Plot, kRight>,   run<Plot, kDown>,      run<Plot, kUp>,
    run<Plot, kDownRight>, run<Plot, kUpRight>, run<Plot, kDownRight>, run<Plot, kUpRight>,
};
inline constexpr StepFn kSteps[8] = {
    step<kDownRight>, step<kUpRight>, step<kDownRight>, step<kUpRight>,
    step<kRight>,     step<kRight>,   step<kDown>,      step<kUp>,
};

// The indices [first, last] of one segment as runs of equal minor offset. Folded (when more
// than half the steps move the minor axis) the runs are those of equal major-minus-minor
// offset, which the same rule gives with minor' = major - minor and the tie bit flipped.
template <typename Plot>
void drawSegment(Driver& d, const MemoryBitmap& bm, const Plot& plot, const LineRule& r) {
  if (r.empty()) return;
  const bool fold = 2 * r.minor > r.major;
  const int64_t major = r.major;
  const int64_t minor = fold ? major - r.minor : r.minor;
  const int b = fold ? 1 - r.b : r.b;
  const int marks = (fold ? 4 : 0) | (r.yMajor ? 2 : 0) | (r.rising ? 1 : 0);
  const RunFn<Plot> runOf = kRuns<Plot>[marks];
  const StepFn stepOf = kSteps[marks];

  int x = static_cast<int>(r.x(r.first));
  RowCursor c(d, bm, static_cast<int>(r.y(r.first)));
  const int64_t i0 = r.first, i1 = r.last;
  auto offset = [&](int64_t i) { return (2 * i * minor + major - 1 + b) / (2 * major); };
  if (minor == 0 || offset(i0) == offset(i1)) {
    runOf(plot, c, x, i1 - i0 + 1);
    return;
  }
  const int64_t j0 = offset(i0), j1 = offset(i1);
  // Run j takes the indices from firstReaching(j) on; firstReaching(j) - 1 is the quotient
  // of (j major - h) by minor, kept as quotient and remainder from run to run.
  const int64_t h = (major + b + 1) / 2;
  const int64_t q = major / minor, rem = major % minor;
  const int64_t t = (j0 + 1) * major - h;  // never negative
  int64_t quotient = t / minor, remainder = t % minor;
  runOf(plot, c, x, quotient + 1 - i0);
  stepOf(c, x);
  for (int64_t j = j0 + 1; j < j1; ++j) {
    int64_t n = q;
    remainder += rem;
    if (remainder >= minor) {
      remainder -= minor;
      ++n;
    }
    runOf(plot, c, x, n);
    stepOf(c, x);
    quotient += n;
  }
  runOf(plot, c, x, i1 - quotient);
}

struct Box {
  int64_t x0, y0, x1, y1;  // inclusive
};

template <typename Plot>
void drawPolyline(Driver& d, const MemoryBitmap& bm, const Plot& plot, const PointList& points,
                  const Box& box) {
  for (int k = 0; k + 1 < points.count(); ++k) {
    LineRule r = ruleOf(points[k], points[k + 1]);
    clipRule(r, box.x0, box.y0, box.x1, box.y1);
    drawSegment(d, bm, plot, r);
  }
}

template <RoutineSet kSet>
uint32_t memoryPolyline(api::CallContext& ctx) {
  using Traits = SetTraits<kSet>;
  constexpr const ObjectLayout& layout = Traits::layout;
  const OutputArgs a = readOutputArgs(ctx);
  Driver d(ctx);
  if (a.pen.isNull()) return 0;
  const uint8_t* pen = d.mem.span(a.pen, layout.penBytes);
  if (pen[0] != kPenSolid) return 0;

  const std::optional<MemoryBitmap> bm = OpenMemoryBitmap(d, a.dest, Traits::formats);
  if (!bm || a.drawMode.isNull()) return 1;
  Box box{0, 0, bm->width - 1, bm->height - 1};
  if (const std::optional<RECT> clip = LoadClip(d, a.clip)) {
    box.x0 = std::max<int64_t>(box.x0, clip->left);
    box.y0 = std::max<int64_t>(box.y0, clip->top);
    box.x1 = std::min<int64_t>(box.x1, clip->right - 1);
    box.y1 = std::min<int64_t>(box.y1, clip->bottom - 1);
  }
  if (box.x0 > box.x1 || box.y0 > box.y1 || a.count < 2) return 1;
  const std::optional<PointList> points = LoadPoints(d, a.points, a.count);
  if (!points) return 1;

  const int index = rop2Index(d.mem.load<DRAWMODE>(a.drawMode).Rop2);
  const uint16_t color = layout.colorAt(pen + layout.penColor);
  if (bm->format == BitmapFormat::Mono) {
    drawPolyline(d, *bm, PlotMono{monoMasks(index, pen[layout.penMono] & 1)}, *points, box);
    return 1;
  }
  withRop2(index, [&](auto op) {
    using Op = decltype(op);
    if constexpr (Traits::colorFormat == BitmapFormat::Four)
      drawPolyline(d, *bm, Plot4<Op>{bothNibbles(color)}, *points, box);
    else if constexpr (Traits::colorFormat == BitmapFormat::Sixteen)
      drawPolyline(
          d, *bm,
          Plot16<Op>{static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), bm->widthBytes},
          *points, box);
    else
      drawPolyline(d, *bm, Plot8<Op>{static_cast<uint8_t>(color)}, *points, box);
  });
  return 1;
}

}  // namespace

uint32_t MEMORYPOLYLINE8(api::CallContext& ctx) {
  return memoryPolyline<RoutineSet::Eight>(ctx);
}

uint32_t MEMORYPOLYLINE4(api::CallContext& ctx) {
  return memoryPolyline<RoutineSet::Four>(ctx);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
