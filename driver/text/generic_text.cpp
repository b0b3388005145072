#include "driver/text/generic_text.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "driver/core/stack_reserve.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// The working area: the call's values, the cells of a batch, and the 200 bytes its batches
// leave free.
constexpr uint16_t kWorkingAreaBytes = 512;

struct Justification {
  bool active = false;
  int characterExtra = 0;
  int breakExtra = 0, breakErr = 0, breakRem = 0, breakCount = 0;
};

Justification justificationOf(const DRAWMODE& dm) {
  Justification j;
  j.characterExtra = dm.CharacterExtra;
  j.active = dm.TBreakExtra != 0;
  if (j.active) {
    j.breakExtra = dm.BreakExtra;
    j.breakErr = dm.BreakErr;
    j.breakRem = dm.BreakRem;
    j.breakCount = dm.BreakCount;
  }
  return j;
}

// This engine's justification step: one pixel more (or less) each time the error term falls
// to zero or below.
int justifyStep(Justification& j) {
  int pixel = 0;
  if (j.breakRem >= 0) {
    j.breakErr = static_cast<int16_t>(j.breakErr - j.breakRem);
    if (j.breakErr <= 0) pixel = 1;
  } else {
    j.breakErr = static_cast<int16_t>(j.breakErr + j.breakRem);
    if (j.breakErr <= 0) pixel = -1;
  }
  if (pixel != 0) j.breakErr = static_cast<int16_t>(j.breakErr + j.breakCount);
  return pixel;
}

struct Cell {
  int x;      // left edge, relative to the call's x
  int width;  // glyph width
  int index;  // table index
};

// Lays out the run's cells by the extent rules, handing each to cell(Cell); returns the
// extent's width as a 32-bit value (7FFFh when it does not fit in 16 signed bits).
template <typename OnCell>
uint32_t layOut(const FontView& font, const TextRun& run, Justification& j, OnCell cell) {
  const bool plain =
      j.characterExtra == 0 && j.breakExtra == 0 && j.breakRem == 0 && run.widths == nullptr;
  if (plain) {
    uint32_t sum = 0;
    int pen = 0;
    for (int i = 0; i < run.count; ++i) {
      const int index = font.lookup(run.codes[i]);
      const int w = font.width(index);
      cell(Cell{pen, w, index});
      pen += w;
      sum += static_cast<uint32_t>(w);
    }
    return sum > 0xFFFF ? 0x7FFF : sum;
  }
  int64_t pen = 0;
  int64_t reach = 0;
  for (int i = 0; i < run.count; ++i) {
    const int index = font.lookup(run.codes[i]);
    const int w = font.width(index);
    cell(Cell{static_cast<int>(std::clamp<int64_t>(pen, -65536, 65536)), w, index});
    reach = std::max(reach, pen + w);
    int64_t move = w + j.characterExtra;
    if (j.active && index == font.breakChar()) move += j.breakExtra + justifyStep(j);
    if (run.widths) move += run.advance(i) - w;
    if (i + 1 < run.count) move = std::max<int64_t>(move, -w);
    pen += move;
    reach = std::max(reach, pen);
  }
  return reach > 0x7FFF ? 0x7FFF : static_cast<uint32_t>(reach);
}

uint8_t fillByte(uint32_t physical) {
  return (physical & 1) ? 0xFF : 0x00;
}

// Where scan y of a bitmap lies, or null when the scan is not wholly inside its segment.
uint8_t* scanOf(api::MemoryAccess& mem, const BITMAP& bm, int y) {
  const api::FarPtr bits = api::FarPtr::fromRaw(bm.bmBits);
  const int wb = static_cast<uint16_t>(bm.bmWidthBytes);
  api::FarPtr at;
  if (bm.bmSegmentIndex != 0 && bm.bmScanSegment > 0) {
    const int per = bm.bmScanSegment;
    at = api::FarPtr(static_cast<uint16_t>(bits.selector() + (y / per) * bm.bmSegmentIndex),
                     static_cast<uint16_t>(bits.offset() + (y % per) * wb));
  } else {
    const uint32_t offset = bits.offset() + static_cast<uint32_t>(y) * static_cast<uint32_t>(wb);
    if (offset + static_cast<uint32_t>(wb) > 0x10000) return nullptr;
    at = api::FarPtr(bits.selector(), static_cast<uint16_t>(offset));
  }
  if (wb == 0 || unitsInSegment(mem, at, wb, 1) != wb) return nullptr;
  return mem.span(at, static_cast<uint32_t>(wb));
}

// Bits x0 .. x1 - 1 of a scan := the bits of value; the others keep theirs.
void fillBits(uint8_t* scan, int x0, int x1, uint8_t value) {
  for (int x = x0; x < x1;) {
    const int lo = x & 7;
    const int hi = std::min(8, lo + (x1 - x));
    const auto mask = static_cast<uint8_t>((0xFF >> lo) & (0xFF << (8 - hi)));
    uint8_t& b = scan[x >> 3];
    b = static_cast<uint8_t>((b & ~mask) | (value & mask));
    x += hi - lo;
  }
}

// The bits of [base, base + 16) that lie in [left, right), most significant bit first.
uint16_t rangeMask16(int base, int left, int right) {
  uint32_t m = 0xFFFF;
  if (left > base) m &= 0xFFFFu >> std::min(16, left - base);
  if (right < base + 16) m &= (0xFFFFu << std::min(16, base + 16 - right)) & 0xFFFF;
  return static_cast<uint16_t>(m);
}

// A glyph placed for drawing: its cell's left edge, its bits and the bits of each column
// within its width.
struct Placed {
  int x, width;
  const uint8_t* bits;
  uint8_t lastColumnMask;
};

// One glyph into the scans of its rows (null where a scan cannot be addressed), each 8-pixel
// column shifted to its bit position and merged under the cell, clipped to [clipL, clipR): set
// glyph bits take the text bit, clear ones the background bit when opaque and are left
// otherwise. text and bk are 0 or FFFFh; rows[k] is the scan of glyph row firstRow + k; bits
// not in the font are blank ones.
template <bool kOpaque, bool kAllRows>
void composeGlyph(uint8_t* const* rows, int rowCount, int firstRow, int scanBytes, const Placed& p,
                  int height, int clipL, int clipR, uint16_t text, uint16_t bk) {
  const int columns = (p.width + 7) / 8;
  for (int c = 0; c < columns; ++c) {
    const int x0 = p.x + 8 * c;
    if (x0 >= clipR) break;
    if (x0 + 8 <= clipL) continue;
    const int at = x0 >> 3;  // floor, also left of the scan
    const int sh = x0 & 7;
    const uint8_t colMask = c + 1 == columns ? p.lastColumnMask : 0xFF;
    auto m16 = static_cast<uint16_t>((colMask << 8) >> sh);
    const bool inside = x0 >= clipL && x0 + 8 <= clipR && at >= 0 && at + 1 < scanBytes;
    if (!inside) m16 &= rangeMask16(at * 8, clipL, clipR);
    const uint8_t* column = p.bits + c * height + firstRow;
    for (int k = 0; k < rowCount; ++k) {
      uint8_t* scan = rows[k];
      if (!kAllRows && !scan) continue;
      const uint8_t g = column[k];
      const auto g16 = static_cast<uint16_t>(((g << 8) >> sh) & m16);
      const uint16_t write = kOpaque ? m16 : g16;
      const auto value = static_cast<uint16_t>((text & g16) | (kOpaque ? bk & m16 & ~g16 : 0));
      if (inside) {
        scan[at] = static_cast<uint8_t>((scan[at] & ~(write >> 8)) | (value >> 8));
        scan[at + 1] = static_cast<uint8_t>((scan[at + 1] & ~write) | (value & 0xFF));
        continue;
      }
      for (int h = 0; h < 2; ++h) {
        const auto w = static_cast<uint8_t>(h == 0 ? write >> 8 : write);
        const int i = at + h;
        if (w == 0 || i < 0 || i >= scanBytes) continue;
        const auto v = static_cast<uint8_t>(h == 0 ? value >> 8 : value);
        scan[i] = static_cast<uint8_t>((scan[i] & ~w) | (v & w));
      }
    }
  }
}

// The whole string a row at a time: every glyph's bits ORed into a line of the row's bytes
// (and, opaque, the bits its cell covers into a mask line), each scan then merged once. The same
// as composing glyph by glyph where no two cells overlap (a later glyph's cell would replace an
// earlier one's bits there); transparent text writes only the text value, so overlaps do not
// matter. Returns false, having drawn nothing, when cells overlap in opaque text.
template <bool kOpaque>
bool composeLine(uint8_t* const* rows, int rowCount, int firstRow, int scanBytes,
                 const std::vector<Placed>& placed, int height, int clipL, int clipR,
                 uint16_t text, uint16_t bk) {
  if (placed.empty()) return true;
  if constexpr (kOpaque)
    for (size_t i = 1; i < placed.size(); ++i)
      if (placed[i].x < placed[i - 1].x + placed[i - 1].width) return false;
  // Bytes [lo, hi) of a scan can take bits: the glyphs' reach within the clip. The lines have
  // a byte more on each side.
  int left = clipR, right = clipL;
  for (const Placed& p : placed) {
    left = std::min(left, p.x);
    right = std::max(right, p.x + p.width);
  }
  const int lo = std::max(0, std::max(clipL, left) >> 3);
  const int hi = std::min(scanBytes, (std::min(clipR, right) + 7) >> 3);
  if (hi <= lo) return true;
  const int span = hi - lo + 2;
  std::vector<uint8_t> lines(static_cast<size_t>(span) * rowCount + (kOpaque ? span : 0), 0);
  uint8_t* cover = lines.data() + static_cast<size_t>(span) * rowCount;
  auto put = [&](uint8_t* line, int at, uint16_t v) {
    const int i = at - lo + 1;
    if (i >= 0 && i < span) line[i] |= static_cast<uint8_t>(v >> 8);
    if (i + 1 >= 0 && i + 1 < span) line[i + 1] |= static_cast<uint8_t>(v);
  };
  for (const Placed& p : placed) {
    const int columns = (p.width + 7) / 8;
    for (int c = 0; c < columns; ++c) {
      const int x0 = p.x + 8 * c;
      if (x0 >= clipR) break;
      if (x0 + 8 <= clipL) continue;
      const int at = x0 >> 3;
      const int sh = x0 & 7;
      const uint8_t colMask = c + 1 == columns ? p.lastColumnMask : 0xFF;
      auto m16 = static_cast<uint16_t>((colMask << 8) >> sh);
      const bool inside = x0 >= clipL && x0 + 8 <= clipR && at >= lo && at + 1 < hi + 1;
      if (!inside) m16 &= rangeMask16(at * 8, clipL, clipR);
      if constexpr (kOpaque) put(cover, at, m16);
      const uint8_t* column = p.bits + c * height + firstRow;
      if (inside) {
        // A whole column's bits all lie in the cell; the last one's are cut to the width.
        const unsigned keep = colMask;
        uint8_t* line = lines.data() + (at - lo + 1);
        for (int k = 0; k < rowCount; ++k, line += span) {
          // The two bytes as one word, its high byte first in memory.
          const auto g16 = static_cast<uint16_t>(((column[k] & keep) << 8) >> sh);
          uint16_t w;
          std::memcpy(&w, line, 2);
          w = static_cast<uint16_t>(w | __builtin_bswap16(g16));
          std::memcpy(line, &w, 2);
        }
      } else {
        for (int k = 0; k < rowCount; ++k)
          put(lines.data() + static_cast<size_t>(k) * span, at,
              static_cast<uint16_t>(((column[k] << 8) >> sh) & m16));
      }
    }
  }
  const auto t8 = static_cast<uint8_t>(text), b8 = static_cast<uint8_t>(bk);
  for (int k = 0; k < rowCount; ++k) {
    uint8_t* scan = rows[k];
    if (!scan) continue;
    const uint8_t* g = lines.data() + static_cast<size_t>(k) * span + 1;
    uint8_t* to = scan + lo;
    const int n = hi - lo;
    // Eight bytes a step, then the rest.
    auto merge = [&](auto zero, int i) {
      using W = decltype(zero);
      W sv, gv, mv = ~W{0};
      std::memcpy(&sv, to + i, sizeof sv);
      std::memcpy(&gv, g + i, sizeof gv);
      if constexpr (kOpaque) std::memcpy(&mv, cover + 1 + i, sizeof mv);
      const W tw = t8 ? static_cast<W>(~W{0}) : W{0}, bw = b8 ? static_cast<W>(~W{0}) : W{0};
      const W put = kOpaque ? static_cast<W>((tw & gv) | (bw & ~gv)) : static_cast<W>(tw & gv);
      const W write = kOpaque ? mv : gv;
      const auto r = static_cast<W>((sv & ~write) | (put & write));
      std::memcpy(to + i, &r, sizeof r);
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) merge(uint64_t{}, i);
    for (; i < n; ++i) merge(uint8_t{}, i);
  }
  return true;
}

}  // namespace

uint32_t GenericText(Driver& d, const TextCall& c, bool layout3) {
  api::MemoryAccess& mem = d.mem;
  // The engine's working area on the caller's stack, with room left for its batches.
  const StackReservation frame(d.platform, kWorkingAreaBytes);
  if (!frame.ok()) return kTextRefused;
  // The 386 routine refuses a NULL string at once; the 286 routine only when there are
  // characters to read.
  if (c.lpString.isNull() && (layout3 || c.count != 0)) return kTextRefused;
  FontView font;
  if (c.lpFont.offset() != fontinfo::kInfoOffset || !font.open(mem, c.lpFont, layout3) ||
      font.versionWord() != (layout3 ? fontinfo::kVersion3 : fontinfo::kVersion2))
    return kTextRefused;
  DRAWMODE dm;
  if (!readRecord(mem, c.lpDrawMode, dm)) return kTextRefused;
  Justification j = justificationOf(dm);

  if (c.count < 0) {
    const TextRun run = TextRun::of(mem, c, -static_cast<int>(c.count));
    const uint32_t width = layOut(font, run, j, [](const Cell&) {});
    if (j.active) {
      dm.BreakErr = static_cast<int16_t>(j.breakErr);
      mem.store(c.lpDrawMode + static_cast<int32_t>(offsetof(DRAWMODE, BreakErr)), dm.BreakErr);
    }
    return static_cast<uint32_t>(static_cast<uint16_t>(font.height())) << 16 | width;
  }

  BITMAP bm;
  if (!readRecord(mem, c.lpDevice, bm)) return kTextRefused;
  const RECT bounds{0, 0, bm.bmWidth, bm.bmHeight};
  RECT clip = bounds;
  if (!c.lpClip.isNull() && !readRecord(mem, c.lpClip, clip)) return kTextRefused;
  const bool opaqueOption = c.options & kEtoOpaqueOption;
  RECT eff = clip;
  if (c.options & (kEtoOpaqueOption | kEtoClippedOption)) {
    RECT opaque;
    if (c.lpOpaque.isNull() || !readRecord(mem, c.lpOpaque, opaque)) return 0;
    eff = intersectRects(eff, opaque);
  }
  eff = intersectRects(eff, bounds);
  if (opaqueOption && !isEmptyRect(eff)) {
    const uint8_t value = fillByte(dm.bkColor);
    for (int y = eff.top; y < eff.bottom; ++y)
      if (uint8_t* scan = scanOf(mem, bm, y)) fillBits(scan, eff.left, eff.right, value);
  }
  if (c.count == 0) return 0;

  const RECT textClip = intersectRects((c.options & kEtoClippedOption) ? eff : clip, bounds);
  const TextRun run = TextRun::of(mem, c, c.count);
  const int height = font.height();
  const int top = std::max<int>(textClip.top, c.y);
  const int bottom = std::min<int>(textClip.bottom, c.y + height);
  if (isEmptyRect(textClip) || top >= bottom) return 0;
  const uint16_t text = (dm.TextColor & 1) ? 0xFFFF : 0;
  const uint16_t bk = (dm.bkColor & 1) ? 0xFFFF : 0;
  const bool opaque = dm.bkMode == kOpaqueMode;
  // The glyphs that reach the clip, placed as the layout goes.
  std::vector<Placed> placed;
  placed.reserve(static_cast<size_t>(run.count));
  int widestBlank = 0;  // the widest glyph whose bits lie outside the font
  layOut(font, run, j, [&](const Cell& cell) {
    const int x = c.x + cell.x;
    if (cell.width <= 0 || x >= textClip.right || x + cell.width <= textClip.left) return;
    const int tail = cell.width % 8;
    const uint8_t* bits = font.bits(cell.index, cell.width);
    if (!bits) widestBlank = std::max(widestBlank, cell.width);
    placed.push_back({x, cell.width, bits, static_cast<uint8_t>(tail ? 0xFF << (8 - tail) : 0xFF)});
  });
  // Those glyphs are drawn blank.
  std::vector<uint8_t> blank;
  if (widestBlank > 0) {
    blank.assign(static_cast<size_t>((widestBlank + 7) / 8 * std::max(height, 1)), 0);
    for (Placed& p : placed)
      if (!p.bits) p.bits = blank.data();
  }
  std::vector<uint8_t*> rows;
  rows.reserve(static_cast<size_t>(bottom - top));
  for (int y = top; y < bottom; ++y) rows.push_back(scanOf(mem, bm, y));
  const int scanBytes = static_cast<uint16_t>(bm.bmWidthBytes);
  const int clipR = std::min<int>(textClip.right, scanBytes * 8);
  const int rowCount = bottom - top;
  const bool allRows = std::find(rows.begin(), rows.end(), nullptr) == rows.end();
  auto compose = [&](auto opaqueTag, auto allRowsTag) {
    for (const Placed& p : placed)
      composeGlyph<decltype(opaqueTag)::value, decltype(allRowsTag)::value>(
          rows.data(), rowCount, top - c.y, scanBytes, p, height, textClip.left, clipR, text, bk);
  };
  using Yes = std::true_type;
  using No = std::false_type;
  const bool inLine =
      opaque ? composeLine<true>(rows.data(), rowCount, top - c.y, scanBytes, placed, height,
                                 textClip.left, clipR, text, bk)
             : composeLine<false>(rows.data(), rowCount, top - c.y, scanBytes, placed, height,
                                  textClip.left, clipR, text, bk);
  if (inLine) return 0;
  if (opaque)
    allRows ? compose(Yes{}, Yes{}) : compose(Yes{}, No{});
  else
    allRows ? compose(No{}, Yes{}) : compose(No{}, No{});
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
