#include "driver/blt/colour_fast_path.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "driver/blt/blt_state.h"
#include "driver/blt/memory_format.h"
#include "driver/blt/memory_rows.h"
#include "driver/blt/memory_scans.h"
#include "driver/blt/rop3_table.h"
#include "driver/blt/source_fetch.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

constexpr std::array<uint8_t, 17> kServed = {0x00, 0xFF, 0x55, 0xF0, 0x0F, 0x5A, 0xCC, 0x33, 0xEE,
                                             0x88, 0x66, 0x44, 0x11, 0xBB, 0x22, 0xC0, 0xFB};
constexpr int kStoreOpCount = 9;

std::optional<uint8_t> storeOpOf(uint8_t rop3) {
  for (uint8_t i = 0; i < kStoreOpCount; ++i)
    if (kExpandStoreOps[i] == rop3) return i;
  return std::nullopt;
}

// ---- the monochrome-expansion loop ----

// One variant of the loop per store operation and transfer width: the leading pixels of the
// first source byte one at a time, eight pixels a whole source byte as words (two pixels a
// store) or double words, the trailing pixels one at a time.
using ExpandLoop = void (*)(uint8_t* d, const uint8_t* s, int bit, int width, uint8_t background,
                            uint8_t text);

template <uint8_t Index>
uint8_t storeByte(uint8_t d, uint8_t c) {
  return rop3::combine<Index, uint8_t>(0, c, d);
}

template <uint8_t Index, typename Unit>
void expandLoop(uint8_t* d, const uint8_t* s, int bit, int width, uint8_t background,
                uint8_t text) {
  if (bit) {
    const int lead = std::min(8 - bit, width);
    const uint8_t b = *s++;
    for (int k = 0; k < lead; ++k, ++d)
      *d = storeByte<Index>(*d, ((b >> (7 - bit - k)) & 1) ? background : text);
    width -= lead;
  }
  // Sixty-four pixels a step where the processor can, through a buffer and the row kernel of
  // the store operation (which reads no pattern).
  if (width >= 64) {
    constexpr int kChunk = 1024;
    alignas(64) uint8_t colours[kChunk];
    static constexpr uint8_t kNoPattern[16] = {};
    const memory_rows::RowKernel store = memory_rows::logicKernel(Index);
    while (width >= 64) {
      const auto want = static_cast<size_t>(std::min(width, kChunk)) & ~size_t{63};
      uint8_t* to = Index == 0xCC ? d : colours;
      const size_t done = ExpandBytesWidest(s, 0, want, background, text, to);
      if (done == 0) break;
      if (Index != 0xCC) store(d, colours, kNoPattern, done);
      s += done / 8;
      d += done;
      width -= static_cast<int>(done);
    }
  }
  for (; width >= 8; width -= 8, d += 8) {
    uint8_t c[8];
    const uint64_t colours = ExpandedColors(*s++, background, text);
    std::memcpy(c, &colours, 8);
    for (size_t k = 0; k < 8; k += sizeof(Unit)) {
      Unit cu, du;
      std::memcpy(&cu, c + k, sizeof(Unit));
      std::memcpy(&du, d + k, sizeof(Unit));
      du = rop3::combine<Index, Unit>(0, cu, du);
      std::memcpy(d + k, &du, sizeof(Unit));
    }
  }
  if (width > 0) {
    const uint8_t b = *s;
    for (int k = 0; k < width; ++k)
      d[k] = storeByte<Index>(d[k], ((b >> (7 - k)) & 1) ? background : text);
  }
}

template <typename Unit, size_t... I>
constexpr std::array<ExpandLoop, kStoreOpCount> expandLoops(std::index_sequence<I...>) {
  return {&expandLoop<kExpandStoreOps[I], Unit>...};
}

// [transfer width: words, double words][store operation]
constexpr std::array<std::array<ExpandLoop, kStoreOpCount>, 2> kExpandLoops = {
    expandLoops<uint16_t>(std::make_index_sequence<kStoreOpCount>{}),
    expandLoops<uint32_t>(std::make_index_sequence<kStoreOpCount>{})};

// Changes the store operation of the loop only when it is another one.
uint8_t installedStoreOp(Driver& d, BitBltRecord& rec, uint8_t op) {
  BltState& s = d.ds.blt;
  if (op != rec.expandOpCache || s.expandLoopOp >= kStoreOpCount) {
    s.expandLoopOp = op;
    ++s.expandOpInstalls;
    rec.expandOpCache = op;
  }
  return s.expandLoopOp;
}

// ---- pattern scans ----

enum class PatternStore { kCopy, kInvert, kXor };

// One pattern scan at destination column x: a head from column x mod 8 to the end of the
// pattern row (cut at the width), whole groups of the eight bytes of the row, a tail from its
// start. The groups go through a row kernel with the row as its line, sixteen bytes a step or
// more; the stores of the head and tail take a byte each.
template <PatternStore Kind>
void patternScan(uint8_t* d, const uint8_t* row, int x, int n) {
  auto one = [](uint8_t& out, uint8_t p) {
    if constexpr (Kind == PatternStore::kCopy) out = p;
    if constexpr (Kind == PatternStore::kInvert) out = static_cast<uint8_t>(~p);
    if constexpr (Kind == PatternStore::kXor) out = static_cast<uint8_t>(out ^ p);
  };
  const int column = x & 7;
  const int head = column ? std::min(8 - column, n) : 0;
  for (int k = 0; k < head; ++k) one(d[k], row[column + k]);
  d += head;
  n -= head;
  const int groups = n & ~7;
  if (groups > 0) {
    uint8_t line[16];
    for (int k = 0; k < 16; ++k) {
      const uint8_t p = row[k & 7];
      line[k] = Kind == PatternStore::kInvert ? static_cast<uint8_t>(~p) : p;
    }
    if constexpr (Kind == PatternStore::kXor)
      memory_rows::logicKernel(0x5A)(d, nullptr, line, static_cast<size_t>(groups));
    else
      memory_rows::fillRow(d, nullptr, line, static_cast<size_t>(groups));
  }
  d += groups;
  for (int k = 0; k < n - groups; ++k) one(d[k], row[k]);
}

// ---- scans ----

struct Call {
  Driver& d;
  const BitBltRecord& r;
  bool wide;         // 386 or 486: double words
  bool bottomUp;     // backward on other rows: scans bottom to top
  bool sameRowBack;  // backward on the same rows: bytes right to left
  bool monoSource;
  const uint8_t* pattern;
  bool solid;
};

ScanWindow windowOf(const BltSurface& s, int firstScan, int firstByte, int bytes) {
  ScanWindow w{};
  w.bits = s.bits;
  w.scanBytes = static_cast<uint16_t>(s.widthBytes);
  w.segmentStep = static_cast<uint16_t>(s.segmentStep);
  w.scansPerSegment = static_cast<uint16_t>(s.scansPerSegment);
  w.firstScan = static_cast<int16_t>(firstScan);
  w.firstByte = static_cast<uint16_t>(firstByte);
  w.touchBytes = static_cast<uint16_t>(bytes);
  return w;
}

// f(destination bytes at the rectangle's left, source scan (byte 0) or null, destination y)
// for every scan, in the order the call needs.
template <typename F>
void forEachScan(const Call& c, bool withSource, F f) {
  const BitBltRecord& r = c.r;
  const int h = r.height;
  const int dy0 = c.bottomUp ? r.dstY + h - 1 : r.dstY;
  MemoryScans dst(c.d, windowOf(r.dst, dy0, r.dstX, r.width), h, c.bottomUp);
  std::optional<MemoryScans> src;
  if (withSource) {
    const int sy0 = c.bottomUp ? r.srcY + h - 1 : r.srcY;
    const int first = c.monoSource ? r.srcX >> 3 : r.srcX;
    const int bytes = c.monoSource ? ((r.srcX + r.width - 1) >> 3) - first + 1 : r.width;
    src.emplace(c.d, windowOf(r.src, sy0, first, bytes), h, c.bottomUp);
  }
  for (int k = 0; k < h; ++k) {
    const int y = c.bottomUp ? dy0 - k : dy0 + k;
    f(dst.scan() + r.dstX, withSource ? src->scan() : nullptr, y);
    dst.next();
    if (withSource) src->next();
  }
}

SourceFetch fetchOf(const Call& c) {
  SourceFetch f{};
  if (c.monoSource) {
    f.shape = fetch_shape::kExpand8;
    f.firstBit = c.r.srcX;
    f.validLo = c.r.srcX;
    f.validHi = c.r.srcX + c.r.width;
    f.background = static_cast<uint8_t>(c.r.conversionBackground);
    f.text = static_cast<uint8_t>(c.r.conversionText);
  } else {
    f.shape = fetch_shape::kDirect;
    f.firstBit = 8 * c.r.srcX;
    f.validLo = f.firstBit;
    f.validHi = f.firstBit + 8 * c.r.width;
  }
  return f;
}

// Every scan through the logic loop of `index`, with the pattern (or the brush's one colour)
// and the source when the code reads them.
void logicScans(const Call& c, uint8_t index) {
  const bool withSource = rop3::readsSource(index);
  PatternLines lines{};
  if (rop3::readsPattern(index)) {
    if (c.solid)
      std::memset(lines, c.pattern[0], sizeof lines);
    else
      buildPatternLines({8, 1}, c.pattern, c.r.dstX, lines);
  }
  const SourceFetch f = withSource ? fetchOf(c) : SourceFetch{};
  const memory_rows::RowKernel kernel = memory_rows::logicKernel(index);
  const uint8_t flags = c.sameRowBack ? row_flag::kStage | row_flag::kRightToLeft : 0;
  const auto n = static_cast<size_t>(c.r.width);
  forEachScan(c, withSource, [&](uint8_t* d, const uint8_t* s, int y) {
    CombineRow(kernel, d, s, f, lines[0][y & 7], n, flags);
  });
}

// f(destination, source, bytes) over the rectangle's scans: a run of scans at a time when
// they cover their whole width and follow each other in memory in both bitmaps (within one
// segment each), else scan by scan.
template <typename F>
void forEachRun(const Call& c, bool withSource, F f) {
  const BitBltRecord& r = c.r;
  const int stride = r.dst.widthBytes;
  const bool whole = !c.bottomUp && !c.sameRowBack && r.dstX == 0 && r.width == stride &&
                     (!withSource || (r.srcX == 0 && r.src.widthBytes == stride));
  const auto n = static_cast<size_t>(r.width);
  if (!whole) {
    forEachScan(c, withSource, [&](uint8_t* d, const uint8_t* s, int) {
      f(d, withSource ? s + r.srcX : nullptr, n);
    });
    return;
  }
  MemoryScans dst(c.d, windowOf(r.dst, r.dstY, 0, stride), r.height, false);
  std::optional<MemoryScans> src;
  if (withSource) src.emplace(c.d, windowOf(r.src, r.srcY, 0, stride), r.height, false);
  for (int scan = 0; scan < r.height;) {
    int k = std::min(dst.segmentLeft(), r.height - scan);
    if (withSource) k = std::min(k, src->segmentLeft());
    f(dst.scan(), withSource ? src->scan() : nullptr, static_cast<size_t>(k) * n);
    scan += k;
    dst.advance(k);
    if (withSource) src->advance(k);
  }
}

void fillScans(const Call& c, uint8_t value) {
  forEachRun(c, false, [&](uint8_t* d, const uint8_t*, size_t n) { std::memset(d, value, n); });
}

template <PatternStore Kind>
void patternScans(const Call& c) {
  const int x = c.r.dstX, n = c.r.width;
  forEachScan(c, false, [&](uint8_t* d, const uint8_t*, int y) {
    const uint8_t* row = c.pattern + 8 * (y & 7);
    patternScan<Kind>(d, row, x, n);
  });
}

// PATCOPY with a pattern: eight pattern scans, then every further scan copied from the one
// eight above it, which repeats the band downward.
void patternCopy(const Call& c) {
  const BitBltRecord& r = c.r;
  BitBltRecord band = r;
  band.height = static_cast<int16_t>(std::min(8, static_cast<int>(r.height)));
  patternScans<PatternStore::kCopy>(Call{c.d, band, c.wide, false, false, false, c.pattern, false});
  if (r.height <= 8) return;
  const auto n = static_cast<size_t>(r.width);
  MemoryScans from(c.d, windowOf(r.dst, r.dstY, r.dstX, r.width), r.height - 8, false);
  MemoryScans to(c.d, windowOf(r.dst, r.dstY + 8, r.dstX, r.width), r.height - 8, false);
  for (int k = 8; k < r.height; ++k) {
    memory_rows::moveBytes(to.scan() + r.dstX, from.scan() + r.dstX, n);
    from.next();
    to.next();
  }
}

// The nine store operations with a colour source; SRCCOPY as a string move.
void sourceScans(const Call& c, uint8_t index) {
  if (index != 0xCC) return logicScans(c, index);
  forEachRun(c, true,
             [&](uint8_t* d, const uint8_t* s, size_t n) { memory_rows::moveBytes(d, s, n); });
}

void expandScans(const Call& c, BitBltRecord& rec, uint8_t op) {
  const uint8_t installed = installedStoreOp(c.d, rec, op);
  const ExpandLoop loop = kExpandLoops[c.wide ? 1 : 0][installed];
  const int sx = c.r.srcX, w = c.r.width;
  const auto bg = static_cast<uint8_t>(c.r.conversionBackground);
  const auto text = static_cast<uint8_t>(c.r.conversionText);
  forEachScan(c, true, [&](uint8_t* d, const uint8_t* s, int) {
    loop(d, s + (sx >> 3), sx & 7, w, bg, text);
  });
}

}  // namespace

bool ColourFastPathServes(const Driver& d, const BitBltRecord& rec) {
  if constexpr (kHiColor) return false;
  if (!(rec.bltClass & blt_class::kDstColor) || d.ds.core.bitsPerPixel != 8) return false;
  return std::find(kServed.begin(), kServed.end(), rec.rop3) != kServed.end();
}

uint16_t ColourFastPath(Driver& d, BitBltRecord& rec) {
  const uint16_t flags = d.kernel.winFlags();
  const bool backward = rec.direction != 0;
  const bool sameRow = backward && rec.srcY == rec.dstY;
  const bool usesPattern = rec.bltClass & blt_class::kUsesPattern;
  const Call c{d,
               rec,
               (flags & (api::kWinFlagCpu386 | api::kWinFlagCpu486)) != 0,
               backward && !sameRow,
               sameRow,
               (rec.bltClass & blt_class::kUsesSource) && !(rec.src.flags & surface_flag::kColor),
               usesPattern ? d.mem.span(FarPtr::fromRaw(rec.patternPointer), 64) : nullptr,
               usesPattern && (rec.brushFlags & 0x80)};
  const uint8_t index = rec.rop3;
  switch (index) {
    case 0x00: fillScans(c, 0x00); break;
    case 0xFF: fillScans(c, 0xFF); break;
    case 0x55: logicScans(c, index); break;
    case 0xF0:
      if (c.solid)
        fillScans(c, c.pattern[0]);
      else
        patternCopy(c);
      break;
    case 0x0F:
      if (c.solid)
        fillScans(c, static_cast<uint8_t>(~c.pattern[0]));
      else
        patternScans<PatternStore::kInvert>(c);
      break;
    case 0x5A:
      if (c.solid)
        logicScans(c, index);
      else
        patternScans<PatternStore::kXor>(c);
      break;
    case 0xC0:
    case 0xFB: logicScans(c, index); break;
    default:
      if (c.monoSource)
        expandScans(c, rec, *storeOpOf(index));
      else
        sourceScans(c, index);
  }
  return 1;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
