// DIBs drawn through a device context: the visible part stretched by GDI, made a bitmap of
// the device's format with SetDIBits, and handed to BITBLT once for each clip rectangle.
// Enlarged, each device pixel takes the source pixel its centre falls on; shrunk, the stretch
// mode says what becomes of the source pixels that fall on one: ANDed (BLACKONWHITE, which
// keeps black lines on white), ORed (WHITEONBLACK), or all but one left out (COLORONCOLOR,
// and HALFTONE, which Windows 3.x does not have).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/dc/device_context.h"
#include "gdi/memory_bitmap.h"

namespace orvane::gdi {

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Pixel (x, y) of an uncompressed DIB, y counted from its top.
Rgb dibPixel(const Dib& dib, const driver::BITMAPINFOHEADER& h, int x, int y) {
  const int height = std::abs(h.biHeight);
  const int row = h.biHeight > 0 ? height - 1 - y : y;
  const size_t scan = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) & ~size_t{31}) / 8;
  const uint8_t* p = dib.bits.data() + static_cast<size_t>(row) * scan;
  if (h.biBitCount == 24) return {p[3 * x + 2], p[3 * x + 1], p[3 * x]};
  int index = 0;
  switch (h.biBitCount) {
    case 1: index = (p[x / 8] >> (7 - x % 8)) & 1; break;
    case 4: index = (p[x / 2] >> (x % 2 ? 0 : 4)) & 15; break;
    default: index = p[x]; break;
  }
  if (index >= dib.colorCount()) return {0, 0, 0};
  const driver::RGBQUAD q = dib.color(index);
  return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

// The source pixels [first, first + count) of one axis that fall on device pixel i of n, of
// a source extent `src`: the one under its centre when enlarging or when the mode keeps
// one, else all of them, up to kMaxCombined (a bound on the work a huge DIB can ask for).
constexpr int64_t kMaxCombined = 16;
struct Range {
  int64_t first, count;
};
Range sourceRange(int64_t i, int64_t n, int64_t src, bool combine) {
  if (!combine || src <= n) return {(2 * i + 1) * src / (2 * n), 1};
  const int64_t a = i * src / n, b = std::max(a + 1, (i + 1) * src / n);
  return {a, std::min(b - a, kMaxCombined)};
}

}  // namespace

CallTally DeviceContext::drawDib(const Dib& dib, int32_t x, int32_t y, int32_t w, int32_t h,
                                 int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint32_t rop) {
  const driver::BITMAPINFOHEADER hd = dib.header();
  const int dibHeight = std::abs(hd.biHeight);
  if (sw == 0 || sh == 0 || hd.biWidth <= 0 || dibHeight == 0) return {};
  const Point32 a = toDevice({x, y}), b = toDevice({x + w, y + h});
  const Rect dest{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (dest.empty()) return {};
  // A mirrored axis: the device extent and the source extent disagree in sign.
  const bool flipX = (b.x < a.x) != (sw < 0), flipY = (b.y < a.y) != (sh < 0);
  const int32_t srcLeft = sw < 0 ? sx + sw : sx, srcW = std::abs(sw);
  // Source rows are counted from the DIB's bottom, as StretchDIBits counts them.
  const int32_t srcBottom = sh < 0 ? sy + sh : sy, srcH = std::abs(sh);
  const int32_t srcTop = dibHeight - srcBottom - srcH;

  const Rect visible = dest.intersect(state_.clip.bounds());
  if (visible.empty()) return {};
  const int vw = visible.right - visible.left, vh = visible.bottom - visible.top;
  const int64_t dw = dest.right - dest.left, dh = dest.bottom - dest.top;

  Dib out = makeDib(vw, vh, 24);
  const size_t scan = ((static_cast<size_t>(vw) * 24 + 31) & ~size_t{31}) / 8;
  constexpr int kBlackOnWhite = 1, kWhiteOnBlack = 2;
  const int mode = state_.stretchMode;
  const bool combine = mode == kBlackOnWhite || mode == kWhiteOnBlack;
  for (int j = 0; j < vh; ++j) {
    const Range rv = sourceRange(visible.top + j - dest.top, dh, srcH, combine);
    uint8_t* row = out.bits.data() + static_cast<size_t>(vh - 1 - j) * scan;
    for (int i = 0; i < vw; ++i) {
      const Range ru = sourceRange(visible.left + i - dest.left, dw, srcW, combine);
      Rgb c{255, 255, 255};
      bool first = true;
      for (int64_t v = rv.first; v < rv.first + rv.count; ++v)
        for (int64_t u = ru.first; u < ru.first + ru.count; ++u) {
          const int64_t srcX = srcLeft + (flipX ? srcW - 1 - u : u);
          const int64_t srcY = srcTop + (flipY ? srcH - 1 - v : v);
          Rgb p{255, 255, 255};
          if (srcX >= 0 && srcX < hd.biWidth && srcY >= 0 && srcY < dibHeight)
            p = dibPixel(dib, hd, static_cast<int>(srcX), static_cast<int>(srcY));
          if (first) {
            c = p;
            first = false;
          } else if (mode == kBlackOnWhite) {
            c = {static_cast<uint8_t>(c.r & p.r), static_cast<uint8_t>(c.g & p.g),
                 static_cast<uint8_t>(c.b & p.b)};
          } else {
            c = {static_cast<uint8_t>(c.r | p.r), static_cast<uint8_t>(c.g | p.g),
                 static_cast<uint8_t>(c.b | p.b)};
          }
        }
      row[3 * i] = c.b;
      row[3 * i + 1] = c.g;
      row[3 * i + 2] = c.r;
    }
  }
  MemoryBitmap bitmap = createMemoryBitmap(s_, vw, vh, s_.gdiInfo().dpBitsPixel * s_.gdiInfo().dpPlanes);
  GdiDib placed = placeDib(s_, out);
  const uint16_t set = setDIBits(s_, bitmap.header, placed, 0, static_cast<uint16_t>(vh));
  freeDib(s_, placed);
  CallTally t;
  if (set == 0) t.refused = 1;
  else blt(visible, bitmap.header, 0, 0, rop, deviceBrush());
  freeMemoryBitmap(s_, bitmap);
  return t;
}

}  // namespace orvane::gdi
