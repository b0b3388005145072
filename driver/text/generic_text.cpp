#include "driver/text/generic_text.h"

#include <algorithm>
#include <vector>

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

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

// Lays out the run's cells by the extent rules; returns the extent's width as a 32-bit value
// (7FFFh when it does not fit in 16 signed bits).
uint32_t layOut(const FontView& font, const TextRun& run, Justification& j,
                std::vector<Cell>* cells) {
  const bool plain =
      j.characterExtra == 0 && j.breakExtra == 0 && j.breakRem == 0 && run.widths == nullptr;
  if (plain) {
    uint32_t sum = 0;
    int pen = 0;
    for (int i = 0; i < run.count; ++i) {
      const int index = font.lookup(run.codes[i]);
      const int w = font.width(index);
      if (cells) cells->push_back({pen, w, index});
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
    if (cells)
      cells->push_back({static_cast<int>(std::clamp<int64_t>(pen, -65536, 65536)), w, index});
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

// One glyph row into a scan: its columns shifted to the cell's bit position, clipped to
// [clipL, clipR). Set glyph bits take the text bit; clear ones the background bit when opaque.
void composeRow(uint8_t* scan, int cellX, int width, const uint8_t* bits, int height, int r,
                int clipL, int clipR, uint8_t text, uint8_t bk, bool opaque) {
  const int lo = std::max(cellX, clipL);
  const int hi = std::min(cellX + width, clipR);
  if (lo >= hi) return;
  for (int x = lo; x < hi;) {
    const int byte = x >> 3;
    const int bitLo = x & 7;
    const int n = std::min(8 - bitLo, hi - x);
    const uint8_t cellMask = static_cast<uint8_t>((0xFF >> bitLo) & (0xFF << (8 - bitLo - n)));
    // Glyph columns gx .. gx + n - 1 land on bits bitLo .. bitLo + n - 1 of this byte.
    const int gx = x - cellX;
    const int col = gx >> 3;
    const int sh = gx & 7;
    uint16_t pair = 0;
    if (bits) {
      pair = static_cast<uint16_t>(bits[col * height + r] << 8);
      if (sh + n > 8 && (col + 1) * 8 < width) pair |= bits[(col + 1) * height + r];
    }
    // Align glyph bit gx to destination bit position bitLo.
    const auto glyph = static_cast<uint8_t>(((pair << sh) >> 8) >> bitLo);
    const uint8_t set = static_cast<uint8_t>(glyph & cellMask);
    uint8_t v = scan[byte];
    if (opaque) {
      v = static_cast<uint8_t>((v & ~cellMask) | (text & set) | (bk & cellMask & ~set));
    } else {
      v = static_cast<uint8_t>((v & ~set) | (text & set));
    }
    scan[byte] = v;
    x += n;
  }
}

}  // namespace

uint32_t GenericText(Driver& d, const TextCall& c, bool layout3) {
  api::MemoryAccess& mem = d.mem;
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
    const uint32_t width = layOut(font, run, j, nullptr);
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
  std::vector<Cell> cells;
  cells.reserve(static_cast<size_t>(run.count));
  layOut(font, run, j, &cells);
  const int height = font.height();
  const int top = std::max<int>(textClip.top, c.y);
  const int bottom = std::min<int>(textClip.bottom, c.y + height);
  if (isEmptyRect(textClip) || top >= bottom) return 0;
  const uint8_t text = fillByte(dm.TextColor);
  const uint8_t bk = fillByte(dm.bkColor);
  const bool opaque = dm.bkMode == kOpaqueMode;
  struct Placed {
    int x, width;
    const uint8_t* bits;
  };
  std::vector<Placed> placed;
  placed.reserve(cells.size());
  for (const Cell& cell : cells) {
    const int x = c.x + cell.x;
    if (cell.width <= 0 || x >= textClip.right || x + cell.width <= textClip.left) continue;
    placed.push_back({x, cell.width, font.bits(cell.index, cell.width)});
  }
  for (int y = top; y < bottom; ++y) {
    uint8_t* scan = scanOf(mem, bm, y);
    if (!scan) continue;
    const int clipR = std::min<int>(textClip.right, static_cast<uint16_t>(bm.bmWidthBytes) * 8);
    for (const Placed& p : placed)
      composeRow(scan, p.x, p.width, p.bits, height, y - c.y, textClip.left, clipR, text, bk,
                 opaque);
  }
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
