#include "driver/membitmap/memory_polyline.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/bitmaps/memory_bitmap.h"
#include "driver/membitmap/line_rule.h"
#include "driver/membitmap/rop2.h"
#include "driver/membitmap/routine_set.h"
#include "driver/membitmap/row_fill.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// ---- pixel writers, one per format ----

template <typename Op>
struct Plot8 {
  uint8_t color;
  [[gnu::always_inline]] void operator()(uint8_t* row, int x) const {
    row[x] = Op::apply(color, row[x]);
  }
  // A run of at most eight pixels along the row as one word of the scan (the bytes past the
  // run stored back as they were), when the word lies inside the scan.
  [[gnu::always_inline]] bool shortRight(uint8_t* row, int x, int64_t n, uint32_t scanBytes) const {
    if (n > 8 || static_cast<uint32_t>(x) + 8 > scanBytes) return false;
    uint64_t w;
    std::memcpy(&w, row + x, 8);
    const uint64_t mask = n == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * n)) - 1;
    const uint64_t c = color * 0x0101010101010101ull;
    w = (Op::apply(c, w) & mask) | (w & ~mask);
    std::memcpy(row + x, &w, 8);
    return true;
  }
  // A run along the row: bytes, sixteen at a time.
  void right(uint8_t* row, int x, int64_t n) const {
    RowPattern pattern;
    std::memset(pattern.value, color, sizeof pattern.value);
    std::memset(pattern.write, 0xFF, sizeof pattern.write);
    fillBytes<Op, false, false>(row + x, static_cast<size_t>(n), pattern);
  }
};

template <typename Op>
struct Plot4 {
  uint8_t color;  // the index in both nibbles
  [[gnu::always_inline]] void operator()(uint8_t* row, int x) const {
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
  [[gnu::always_inline]] void operator()(uint8_t* row, int x) const {
    row[x] = Op::apply(low, row[x]);
    uint8_t& h = row[planeBytes + static_cast<uint32_t>(x)];
    h = static_cast<uint8_t>(Op::apply(high, h) & 0x7F);
  }
};

struct PlotMono {
  MonoMasks masks;
  [[gnu::always_inline]] void operator()(uint8_t* row, int x) const {
    uint8_t& b = row[x >> 3];
    b = applyMonoMasks(b, static_cast<uint8_t>(0x80 >> (x & 7)), masks);
  }
};

// ---- run and step routines ----

// Where the pixel being drawn lies: its scan, its column, and how far into its segment, so
// that vertical moves cross the segments of a huge bitmap by counting scans.
struct Walk {
  Driver& d;
  const MemoryBitmap& bm;
  uint32_t stride;
  int segmentRows;
  // A huge bitmap's scans from row rowsFirst on.
  uint8_t* const* rows;
  int rowsFirst;
};
struct Position {
  uint8_t* row;
  int x, y;
  int inSegment;
};

enum Move { kRight, kDown, kUp, kDownRight, kUpRight };

template <int kMove>
[[gnu::always_inline]] inline void move(const Walk& w, Position& p) {
  if constexpr (kMove == kRight || kMove == kDownRight || kMove == kUpRight) ++p.x;
  if constexpr (kMove == kDown || kMove == kDownRight) {
    ++p.y;
    if (++p.inSegment == w.segmentRows) {
      p.inSegment = 0;
      p.row = w.bm.row(w.d, p.y);
    } else {
      p.row += w.stride;
    }
  }
  if constexpr (kMove == kUp || kMove == kUpRight) {
    --p.y;
    if (p.inSegment-- == 0) {
      p.inSegment = w.segmentRows - 1;
      p.row = w.bm.row(w.d, p.y);
    } else {
      p.row -= w.stride;
    }
  }
}

// The runs of one segment: the first, the middle ones (q pixels, one more whenever the
// running remainder carries) and the last.
struct Slices {
  int64_t first, middle, last;  // runs: first, count of middle ones, last (0: none)
  int64_t q, rem, minor, remainder;
};

// n pixels along kRun, each one move on from the last.
template <typename Plot, int kRun>
[[gnu::always_inline]] inline void drawRun(const Walk& w, const Plot& plot, Position& p,
                                           int64_t n) {
  if constexpr (kRun == kRight && requires { plot.right(p.row, p.x, n); }) {
    if (n >= 16) {
      plot.right(p.row, p.x, n);
      p.x += static_cast<int>(n - 1);
      return;
    }
    if (plot.shortRight(p.row, p.x, n, w.stride)) {
      p.x += static_cast<int>(n - 1);
      return;
    }
  }
  plot(p.row, p.x);
  for (int64_t k = 1; k < n; ++k) {
    move<kRun>(w, p);
    plot(p.row, p.x);
  }
}

// Runs along kRun with a kStep move between them; one routine for each of the eight
// combinations, so the pixel loops carry no direction tests.
template <typename Plot, int kRun, int kStep>
void slices(const Walk& walk, const Plot& pen, Position p, const Slices& s) {
  // Locals, so that the pixel stores cannot be taken to change them.
  const Walk w = walk;
  const Plot plot = pen;
  drawRun<Plot, kRun>(w, plot, p, s.first);
  int64_t remainder = s.remainder;
  for (int64_t j = 0; j < s.middle; ++j) {
    // q pixels, or one more when the remainder carries; without a branch, for short runs come
    // in no order a predictor could learn.
    remainder += s.rem;
    const bool carry = remainder >= s.minor;
    remainder -= carry ? s.minor : 0;
    const int64_t n = s.q + carry;
    move<kStep>(w, p);
    drawRun<Plot, kRun>(w, plot, p, n);
  }
  if (s.last) {
    move<kStep>(w, p);
    drawRun<Plot, kRun>(w, plot, p, s.last);
  }
}

template <typename Plot>
using SlicesFn = void (*)(const Walk&, const Plot&, Position, const Slices&);

// By the segment's marks, fold * 4 + y-major * 2 + rising: runs along the major axis with
// diagonal steps between them, or, folded, diagonal runs with steps along the major axis.
template <typename Plot>
inline constexpr SlicesFn<Plot> kSlices[8] = {
    slices<Plot, kRight, kDownRight>, slices<Plot, kRight, kUpRight>,
    slices<Plot, kDown, kDownRight>,  slices<Plot, kUp, kUpRight>,
    slices<Plot, kDownRight, kRight>, slices<Plot, kUpRight, kRight>,
    slices<Plot, kDownRight, kDown>,  slices<Plot, kUpRight, kUp>,
};

// n / d exactly for n < 2^34 and 2 <= d < 2^17, by a multiplication: the quotient of every
// pixel then stands on its own instead of on the one before it.
struct Divider {
  uint64_t magic;
  int shift;
  uint64_t operator()(uint64_t n) const {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(n) * magic) >> shift);
  }
};
inline Divider dividerFor(uint64_t d) {
  const int l = 64 - __builtin_clzll(d - 1);  // ceil(log2 d)
  const int shift = 34 + l;
  const auto one = static_cast<unsigned __int128>(1);
  return {static_cast<uint64_t>(((one << shift) + d - 1) / d), shift};
}

// Pixel by pixel, each by the rule's own formula, for segments whose runs are short: no loop
// per run whose end is hard to foresee, and no pixel waiting for the one before it. The scan of
// a row comes by arithmetic in one segment, from the table of the call's rows in a huge bitmap.
template <typename Plot, bool kYMajor, bool kRising, bool kHuge>
void perPixel(const Walk& w, const Plot& plot, const LineRule& r) {
  // Locals, so that the pixel stores cannot be taken to change them.
  const Plot pen = plot;
  const Divider divide = dividerFor(static_cast<uint64_t>(2 * r.major));
  const auto step = static_cast<uint64_t>(2 * r.minor);
  const int64_t xl = r.xl, yl = r.yl, last = r.last;
  uint8_t* const bits = w.bm.bits;
  const size_t stride = w.stride;
  uint8_t* const* const rows = w.rows - w.rowsFirst;
  auto n = static_cast<uint64_t>(2 * r.first * r.minor + r.major - 1 + r.b);
  for (int64_t i = r.first; i <= last; ++i, n += step) {
    const auto m = static_cast<int64_t>(divide(n));
    const int64_t along = kYMajor ? i : m;
    const auto x = static_cast<int>(kYMajor ? xl + m : xl + i);
    const auto y = static_cast<int>(kRising ? yl - along : yl + along);
    if constexpr (kHuge)
      pen(rows[y], x);
    else
      pen(bits + static_cast<size_t>(y) * stride, x);
  }
}

template <typename Plot>
using PerPixelFn = void (*)(const Walk&, const Plot&, const LineRule&);
// By whether the bitmap is huge, then y-major * 2 + rising.
template <typename Plot>
inline constexpr PerPixelFn<Plot> kPerPixel[2][4] = {
    {perPixel<Plot, false, false, false>, perPixel<Plot, false, true, false>,
     perPixel<Plot, true, false, false>, perPixel<Plot, true, true, false>},
    {perPixel<Plot, false, false, true>, perPixel<Plot, false, true, true>,
     perPixel<Plot, true, false, true>, perPixel<Plot, true, true, true>},
};

// Runs shorter than this go pixel by pixel; runs along rows of 8-bit pixels from this length
// go as words.
constexpr int64_t kLongRuns = 8;
constexpr int64_t kShortWordRuns = 2;

// The indices [first, last] of one segment. Long runs of equal minor offset go as run-length
// slices; folded (when more than half the steps move the minor axis) the runs are those of
// equal major-minus-minor offset, which the same rule gives with minor' = major - minor and
// the tie bit flipped. Short runs go pixel by pixel.
template <typename Plot>
void drawSegment(const Walk& w, const Plot& plot, const LineRule& r) {
  if (r.empty()) return;
  const bool fold = 2 * r.minor > r.major;
  const int64_t major = r.major;
  const int64_t minor = fold ? major - r.minor : r.minor;
  const int b = fold ? 1 - r.b : r.b;

  // Runs along a row of 8-bit pixels go as words from two pixels on.
  constexpr bool kWordRuns = requires(const Plot& p, uint8_t* row) { p.shortRight(row, 0, 1, 8u); };
  const int64_t longRuns = kWordRuns && !fold && !r.yMajor ? kShortWordRuns : kLongRuns;
  if (minor != 0 && major / minor < longRuns) {
    kPerPixel<Plot>[w.bm.huge ? 1 : 0][(r.yMajor ? 2 : 0) | (r.rising ? 1 : 0)](w, plot, r);
    return;
  }
  const int y = static_cast<int>(r.y(r.first));
  const Position start{w.bm.row(w.d, y), static_cast<int>(r.x(r.first)), y, w.bm.rowInSegment(y)};
  const int64_t i0 = r.first, i1 = r.last;
  auto offset = [&](int64_t i) { return (2 * i * minor + major - 1 + b) / (2 * major); };
  Slices s{};
  if (minor == 0 || offset(i0) == offset(i1)) {
    s.first = i1 - i0 + 1;
  } else {
    const int64_t j0 = offset(i0), j1 = offset(i1);
    // Run j takes the indices from firstReaching(j) on; firstReaching(j) - 1 is the quotient
    // of (j major - h) by minor, kept as quotient and remainder from run to run.
    const int64_t h = (major + b + 1) / 2;
    const int64_t t = (j0 + 1) * major - h;  // never negative
    s.q = major / minor;
    s.rem = major % minor;
    s.minor = minor;
    s.remainder = t % minor;
    s.first = t / minor + 1 - i0;
    s.middle = j1 - j0 - 1;
    // The last run starts at firstReaching(j1).
    s.last = i1 - (j1 * major - h) / minor;
  }
  const int marks = (fold ? 4 : 0) | (r.yMajor ? 2 : 0) | (r.rising ? 1 : 0);
  kSlices<Plot>[marks](w, plot, start, s);
}

struct Box {
  int64_t x0, y0, x1, y1;  // inclusive
};

template <typename Plot>
void drawPolyline(Driver& d, const MemoryBitmap& bm, const Plot& plot, const PointList& points,
                  const Box& box) {
  // A huge bitmap's scans, for the rows the polyline can reach.
  std::vector<uint8_t*> rows;
  int first = 0;
  if (bm.huge) {
    int64_t top = box.y1, bottom = box.y0;
    for (int k = 0; k < points.count(); ++k) {
      top = std::min<int64_t>(top, points[k].y);
      bottom = std::max<int64_t>(bottom, points[k].y);
    }
    first = static_cast<int>(std::max(top, box.y0));
    const int last = static_cast<int>(std::min(bottom, box.y1));
    for (int y = first; y <= last; ++y) rows.push_back(bm.row(d, y));
  }
  const Walk w{d, bm, bm.scanBytes, bm.segmentRows(), rows.data(), first};
  for (int k = 0; k + 1 < points.count(); ++k) {
    LineRule r = ruleOf(points[k], points[k + 1]);
    clipRule(r, box.x0, box.y0, box.x1, box.y1);
    drawSegment(w, plot, r);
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
  if (!bm->scansFit(d, static_cast<int>(box.y0), static_cast<int>(box.y1))) return 1;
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
