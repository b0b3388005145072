#include "driver/output/scanlr.h"

#include <cstring>

#include "driver/bitmaps/memory_bitmap.h"
#include "driver/color/object_layout.h"
#include "driver/core/line_buffer.h"
#include "driver/text/text_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint32_t kOutside = 0x8000;
constexpr uint32_t kNotFound = 0xFFFF;
constexpr int kHighByteColumn = 1024;

constexpr const ObjectLayout& kLayout = kHiColor ? kLayout15 : kS3Layout;
constexpr uint8_t kFormats =
    formatBit(BitmapFormat::Mono) |
    (kHiColor ? formatBit(BitmapFormat::Sixteen)
              : formatBit(BitmapFormat::Four) | formatBit(BitmapFormat::Eight));

struct ScanArgs {
  api::FarPtr dest;
  uint16_t x, y;
  uint32_t color;
  bool equal;  // stop at the first pixel equal to the colour, else at the first different one
  bool left;   // towards smaller x
};

ScanArgs readScanArgs(const api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  ScanArgs a;
  a.dest = args.farPtr();
  a.x = args.word();
  a.y = args.word();
  a.color = args.dword();
  const uint16_t style = args.word();
  a.equal = style & 1;
  a.left = style & 2;
  return a;
}

// The first of `n` pixels, from the start towards the edge, that meets the condition; the
// pixel test `is(i)` says whether pixel i has the colour. -1 when none does.
template <typename Is>
int scanPixels(int start, int edge, bool equal, Is is) {
  const int step = edge >= start ? 1 : -1;
  for (int i = start;; i += step) {
    if (is(i) == equal) return i;
    if (i == edge) return -1;
  }
}

inline uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Bytes a word at a time: words that cannot hold the pixel sought are skipped whole.
int scanBytes(const uint8_t* row, int start, int edge, uint8_t c, bool equal) {
  if (edge >= start) {
    const auto n = static_cast<size_t>(edge - start + 1);
    const uint8_t* p = row + start;
    if (equal) {
      const void* hit = std::memchr(p, c, n);
      return hit ? start + static_cast<int>(static_cast<const uint8_t*>(hit) - p) : -1;
    }
    const uint64_t all = 0x0101010101010101ull * c;
    size_t i = 0;
    while (i + 8 <= n && load64(p + i) == all) i += 8;
    for (; i < n; ++i)
      if (p[i] != c) return start + static_cast<int>(i);
    return -1;
  }
  const auto n = static_cast<size_t>(start - edge + 1);
  const uint8_t* p = row + edge;
  if (equal) {
    const void* hit = memrchr(p, c, n);
    return hit ? edge + static_cast<int>(static_cast<const uint8_t*>(hit) - p) : -1;
  }
  const uint64_t all = 0x0101010101010101ull * c;
  size_t i = n;
  while (i >= 8 && load64(p + i - 8) == all) i -= 8;
  while (i > 0)
    if (p[--i] != c) return edge + static_cast<int>(i);
  return -1;
}

// Monochrome: whole bytes that hold no pixel of the value sought are skipped; columns past
// the bitmap's width never match.
int scanBits(const uint8_t* row, int start, int edge, bool value) {
  const uint8_t skip = value ? 0x00 : 0xFF;
  const int step = edge >= start ? 1 : -1;
  for (int i = start;; i += step) {
    const uint8_t b = row[i >> 3];
    const bool aligned = step > 0 ? (i & 7) == 0 : (i & 7) == 7;
    if (aligned && b == skip && (step > 0 ? i + 7 <= edge : i - 7 >= edge)) {
      if (i + 7 * step == edge) return -1;
      i += 7 * step;
      continue;
    }
    if ((((b >> (7 - (i & 7))) & 1) != 0) == value) return i;
    if (i == edge) return -1;
  }
}

// The monochrome value a physical colour names in a monochrome bitmap: byte 0 when it is 00h
// or FFh, else the colour's monochrome bit.
bool monoValueOf(uint32_t color) {
  const uint8_t b = color & 0xFF;
  if (b == 0x00 || b == 0xFF) return b == 0xFF;
  return kLayout.monoOf(color) != 0;
}

uint32_t memoryScan(Driver& d, const ScanArgs& a, const BITMAP& header) {
  const std::optional<MemoryBitmap> bm = OpenMemoryBitmap(d, header, kFormats);
  if (!bm || a.x >= bm->width || a.y >= bm->height || !bm->scansFit(d, a.y, a.y)) return kOutside;
  const uint8_t* row = bm->row(d, a.y);
  const int start = a.x, edge = a.left ? 0 : bm->width - 1;
  int found;
  switch (bm->format) {
    case BitmapFormat::Eight:
      found = scanBytes(row, start, edge, static_cast<uint8_t>(a.color), a.equal);
      break;
    case BitmapFormat::Four: {
      const uint8_t c = a.color & 0x0F;
      found = scanPixels(start, edge, a.equal, [&](int i) {
        return ((i & 1) ? row[i / 2] & 0x0F : row[i / 2] >> 4) == c;
      });
      break;
    }
    case BitmapFormat::Sixteen: {
      const uint8_t lo = a.color & 0xFF, hi = (a.color >> 8) & 0xFF;
      const uint8_t* high = row + bm->widthBytes;
      found =
          scanPixels(start, edge, a.equal, [&](int i) { return row[i] == lo && high[i] == hi; });
      break;
    }
    default: {
      const bool value = monoValueOf(a.color);
      found = scanBits(row, start, edge, a.equal ? value : !value);
      break;
    }
  }
  return found < 0 ? kNotFound : static_cast<uint32_t>(found);
}

// Pixels [first, first + n) of screen row y into `out`, one a byte, with one engine read.
void readRow(Driver& d, int first, int y, int n, uint8_t* out) {
  Engine& e = d.engine;
  e.WaitQueue(7);
  e.out(port::kReadMask, d.ds.core.maxColorIndex);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(n - 1));
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  e.out(port::kCurrentX, static_cast<uint16_t>(first));
  e.out(port::kCurrentY, static_cast<uint16_t>(y));
  e.out(port::kCommand, command::kReadPixels);
  e.WaitReadData();
  uint16_t words[kLineBufferBytes / 2];
  if (d.ds.core.bitsPerPixel == 4) {
    // Four pixels a word: the low byte's high nibble first.
    const auto count = static_cast<size_t>((n + 3) / 4);
    e.ports().insw(port::kPixelData, words, count);
    for (int i = 0; i < n; ++i) {
      const uint16_t w = words[i / 4];
      static constexpr int kShift[4] = {4, 0, 12, 8};
      out[i] = static_cast<uint8_t>((w >> kShift[i & 3]) & 0x0F);
    }
  } else {
    // Two pixels a word, the first in the low byte.
    e.ports().insw(port::kPixelData, words, static_cast<size_t>((n + 1) / 2));
    std::memcpy(out, words, static_cast<size_t>(n));
  }
}

uint32_t screenScan(Driver& d, const ScanArgs& a) {
  CoreState& core = d.ds.core;
  if (core.deviceEnabled != 1 || a.x >= core.screenWidth || a.y >= core.screenHeight)
    return kOutside;
  // The line buffer stands where the large glyphs' directory lies.
  core.scratchBandFlags &= static_cast<uint16_t>(~kLargeGlyphsInBand);
  const int first = a.left ? 0 : a.x;
  const int n = a.left ? a.x + 1 : core.screenWidth - a.x;
  // UPDATECOLORS' line buffer: the large-font directory's storage.
  uint8_t* line = LineBuffer(d);
  readRow(d, first, a.y, n, line);
  const int start = a.left ? n - 1 : 0, edge = a.left ? 0 : n - 1;
  int found;
  if constexpr (kHiColor) {
    uint8_t* high = line + n;
    readRow(d, first + kHighByteColumn, a.y, n, high);
    const uint8_t lo = a.color & 0xFF, hi = (a.color >> 8) & 0xFF;
    found = scanPixels(start, edge, a.equal, [&](int i) { return line[i] == lo && high[i] == hi; });
  } else {
    found =
        scanBytes(line, start, edge, static_cast<uint8_t>(a.color & core.maxColorIndex), a.equal);
  }
  return found < 0 ? kNotFound : static_cast<uint32_t>(first + found);
}

}  // namespace

uint32_t SCANLR(api::CallContext& ctx) {
  const ScanArgs a = readScanArgs(ctx);
  Driver d(ctx);
  if (a.dest.isNull()) return kOutside;
  // The screen's PDEVICE holds only the head of a BITMAP: its type word comes first.
  if (d.mem.load<int16_t>(a.dest) != 0) return screenScan(d, a);
  return memoryScan(d, a, d.mem.load<BITMAP>(a.dest));
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
