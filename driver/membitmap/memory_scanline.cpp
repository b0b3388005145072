#include "driver/membitmap/memory_scanline.h"

#include <algorithm>
#include <cstring>

#include "driver/bitmaps/memory_bitmap.h"
#include "driver/membitmap/rop2.h"
#include "driver/membitmap/routine_set.h"
#include "driver/membitmap/row_fill.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// How each pixel of the row is coloured, decided once per call: the colour of column
// x mod 8 and whether that column is written at all (the 0 bits of a transparent hatch are
// not). Colours are device values: an index, a 16-bit pixel, or 00h/FFh in monochrome.
struct RowColors {
  uint16_t color[8];
  bool write[8];
  bool masked;
  bool uniform;
};

RowColors twoColors(uint8_t rowBits, uint16_t one, uint16_t zero, bool transparent) {
  RowColors c{};
  for (int k = 0; k < 8; ++k) {
    const bool bit = (rowBits >> (7 - k)) & 1;
    c.color[k] = bit ? one : zero;
    c.write[k] = bit || !transparent;
  }
  c.masked = transparent && rowBits != 0xFF;
  c.uniform = rowBits == 0xFF || rowBits == 0x00 || one == zero;
  if (c.masked) c.uniform = false;
  return c;
}

RowColors solid(uint16_t color) {
  return twoColors(0xFF, color, color, false);
}

// What the call's pen, brush and DRAWMODE make of the row, or nothing to draw.
template <RoutineSet kSet>
std::optional<RowColors> rowColorsOf(Driver& d, const OutputArgs& a, const DRAWMODE& dm,
                                     BitmapFormat format, int y) {
  constexpr const ObjectLayout& L = SetTraits<kSet>::layout;
  const bool mono = format == BitmapFormat::Mono;
  const uint8_t* brush = a.brush.isNull() ? nullptr : d.mem.span(a.brush, L.brushBytes);
  if (!brush || brush[0] == kBrushHollow) {
    if (a.pen.isNull()) return {};
    const uint8_t* pen = d.mem.span(a.pen, L.penBytes);
    if (pen[0] != kPenSolid) return {};
    return solid(mono ? pen[L.penMono] : L.colorAt(pen + L.penColor));
  }
  const uint8_t style = brush[0];
  if (!mono && style == kBrushSolid) return solid(L.colorAt(brush + L.brushColor));
  if (!mono && style == kBrushColorPattern) {
    RowColors c{};
    const uint8_t* row = brush + L.brushColorRows + (y & 7) * L.brushColorRowBytes;
    for (int k = 0; k < 8; ++k) {
      c.color[k] = L.wideColors ? static_cast<uint16_t>(row[k] | row[8 + k] << 8) : row[k];
      c.write[k] = true;
    }
    c.masked = false;
    c.uniform = false;
    return c;
  }
  const uint8_t bits = brush[L.brushMonoRows + (y & 7)];
  if (style == kBrushMonoPattern) {
    // 1 bits in the background colour, 0 bits in the text colour.
    if (mono) return twoColors(bits, L.monoOf(dm.bkColor), L.monoOf(dm.TextColor), false);
    return twoColors(bits, L.colorOf(dm.bkColor), L.colorOf(dm.TextColor), false);
  }
  // A solid or colour-pattern brush in monochrome is its monochrome view: white where it has
  // 1 bits.
  if (style == kBrushSolid || style == kBrushColorPattern)
    return twoColors(bits, 0xFF, 0x00, false);
  // Hatches honour the background mode; any other kind is drawn as a hatch, opaque.
  const bool transparent = style == kBrushTwoColor && dm.bkMode == 1;
  if (mono) return twoColors(bits, brush[L.brushOneMono], brush[L.brushZeroMono], transparent);
  return twoColors(bits, L.colorAt(brush + L.brushOne), L.colorAt(brush + L.brushZero),
                   transparent);
}

// ---- per format, one run [x1, x2) ----

// Column x1 + j's colour byte (of plane `shift`) and write mask, for j = 0..7.
RowPattern patternFrom(const RowColors& c, int x1, int shift) {
  RowPattern p{};
  for (int j = 0; j < 8; ++j) {
    const int k = (x1 + j) & 7;
    p.value[j] = static_cast<uint8_t>(c.color[k] >> shift);
    p.write[j] = c.write[k] ? 0xFF : 0x00;
  }
  return p;
}

template <typename Op, bool kClearTop>
void fillPlane(uint8_t* p, size_t n, const RowColors& c, int x1, int shift) {
  if (c.uniform && !Op::readsDestination) {
    auto v = static_cast<uint8_t>(Op::apply(static_cast<uint8_t>(c.color[0] >> shift), uint8_t{0}));
    if constexpr (kClearTop) v &= 0x7F;
    std::memset(p, v, n);
    return;
  }
  const RowPattern pat = patternFrom(c, x1, shift);
  if (c.masked)
    fillBytes<Op, true, kClearTop>(p, n, pat);
  else
    fillBytes<Op, false, kClearTop>(p, n, pat);
}

template <typename Op>
void fill8(uint8_t* row, int x1, int x2, const RowColors& c) {
  fillPlane<Op, false>(row + x1, static_cast<size_t>(x2 - x1), c, x1, 0);
}

// Both planes; the high one keeps bit 7 (bit 15 of the pixel) clear.
template <typename Op>
void fill16(uint8_t* row, uint32_t planeBytes, int x1, int x2, const RowColors& c) {
  const auto n = static_cast<size_t>(x2 - x1);
  fillPlane<Op, false>(row + x1, n, c, x1, 0);
  fillPlane<Op, true>(row + planeBytes + static_cast<uint32_t>(x1), n, c, x1, 8);
}

// Two pixels a byte: whole bytes as bytes, a lone pixel at either end through its nibble.
template <typename Op>
void fill4(uint8_t* row, int x1, int x2, const RowColors& c) {
  auto nibble = [&](int x) { return static_cast<uint8_t>((c.color[x & 7] & 0x0F) * 0x11); };
  auto writes = [&](int x) { return c.write[x & 7]; };
  if (x1 & 1) {
    if (writes(x1)) fillByte<Op, false>(row[x1 / 2], nibble(x1), 0x0F);
    ++x1;
  }
  if (x1 < x2 && (x2 & 1)) {
    --x2;
    if (writes(x2)) fillByte<Op, false>(row[x2 / 2], nibble(x2), 0xF0);
  }
  if (x1 >= x2) return;
  // Byte j of the run holds columns x1 + 2j and x1 + 2j + 1.
  RowPattern p{};
  for (int j = 0; j < 8; ++j) {
    const int a = (x1 + 2 * j) & 7, b = a + 1;
    p.value[j] = static_cast<uint8_t>((c.color[a] & 0x0F) << 4 | (c.color[b] & 0x0F));
    p.write[j] = static_cast<uint8_t>((c.write[a] ? 0xF0 : 0) | (c.write[b] ? 0x0F : 0));
  }
  const size_t n = static_cast<size_t>(x2 - x1) / 2;
  if (c.masked)
    fillBytes<Op, true, false>(row + x1 / 2, n, p);
  else
    fillBytes<Op, false, false>(row + x1 / 2, n, p);
}

// One bit a pixel: the pattern's columns line up with the bits of every byte.
template <typename Op>
void fill1(uint8_t* row, int x1, int x2, const RowColors& c) {
  uint8_t value = 0, write = 0;
  for (int k = 0; k < 8; ++k) {
    const auto bit = static_cast<uint8_t>(0x80 >> k);
    if (c.color[k] & 1) value |= bit;
    if (c.write[k]) write |= bit;
  }
  const int first = x1 / 8, last = (x2 - 1) / 8;
  const auto head = static_cast<uint8_t>(0xFF >> (x1 & 7));
  const auto tail = static_cast<uint8_t>(0xFF << (7 - ((x2 - 1) & 7)));
  if (first == last) {
    fillByte<Op, false>(row[first], value, static_cast<uint8_t>(write & head & tail));
    return;
  }
  fillByte<Op, false>(row[first], value, static_cast<uint8_t>(write & head));
  RowPattern p;
  std::memset(p.value, value, 8);
  std::memset(p.write, write, 8);
  const auto n = static_cast<size_t>(last - first - 1);
  if (write != 0xFF)
    fillBytes<Op, true, false>(row + first + 1, n, p);
  else
    fillBytes<Op, false, false>(row + first + 1, n, p);
  fillByte<Op, false>(row[last], value, static_cast<uint8_t>(write & tail));
}

template <RoutineSet kSet>
uint32_t memoryScanline(api::CallContext& ctx) {
  using Traits = SetTraits<kSet>;
  const OutputArgs a = readOutputArgs(ctx);
  Driver d(ctx);
  const std::optional<MemoryBitmap> bm = OpenMemoryBitmap(d, a.dest, Traits::formats);
  if (!bm || a.count < 2 || a.drawMode.isNull()) return 0;
  const std::optional<PointList> points = LoadPoints(d, a.points, a.count);
  if (!points) return 0;
  const int y = (*points)[0].y;
  if (y < 0 || y >= bm->height || !bm->scansFit(d, y, y)) return 0;
  const DRAWMODE dm = d.mem.load<DRAWMODE>(a.drawMode);
  if (dm.Rop2 < 1 || dm.Rop2 > 16) return 0;
  const std::optional<RowColors> colors = rowColorsOf<kSet>(d, a, dm, bm->format, y);
  if (!colors) return 0;

  uint8_t* row = bm->row(d, y);
  withRop2(dm.Rop2 - 1, [&](auto op) {
    using Op = decltype(op);
    for (int k = 1; k < points->count(); ++k) {
      const POINT run = (*points)[k];
      const int x1 = std::max<int>(run.x, 0);
      const int x2 = std::min<int>(run.y, bm->width);
      if (x2 <= x1) continue;
      switch (bm->format) {
        case BitmapFormat::Mono: fill1<Op>(row, x1, x2, *colors); break;
        case BitmapFormat::Four: fill4<Op>(row, x1, x2, *colors); break;
        case BitmapFormat::Sixteen: fill16<Op>(row, bm->widthBytes, x1, x2, *colors); break;
        default: fill8<Op>(row, x1, x2, *colors); break;
      }
    }
  });
  return 0;
}

}  // namespace

uint32_t MEMORYSCANLINE8(api::CallContext& ctx) {
  return memoryScanline<RoutineSet::Eight>(ctx);
}

uint32_t MEMORYSCANLINE4(api::CallContext& ctx) {
  return memoryScanline<RoutineSet::Four>(ctx);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
