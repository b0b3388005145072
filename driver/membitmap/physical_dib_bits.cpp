#include "driver/membitmap/physical_dib_bits.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "driver/bitmaps/dib_format.h"
#include "driver/bitmaps/dib_pixels.h"
#include "driver/bitmaps/huge_object.h"
#include "driver/core/driver.h"
#include "driver/hicolor/dib_colors15.h"
#include "driver/membitmap/dib_colors.h"
#include "driver/membitmap/run_length.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// The engine's rows are never wider than the screen here.
constexpr int kMaxRow = 1024;
// In the 32768-colour build the high byte of pixel x lies at engine column x + 1024.
constexpr int kHighPlaneColumn = 1024;

struct Args {
  FarPtr lpDestDev;
  int16_t x, y;
  uint16_t iScan, cScans;
  FarPtr lpClipRect;
  FarPtr lpDrawMode;
  FarPtr lpDIBits;
  FarPtr lpBitmapInfo;
  FarPtr lpTranslate;
};

Args readArgs(api::CallContext& ctx) {
  api::FrameArgs a(ctx);
  Args r;
  r.lpDestDev = a.farPtr();
  r.x = a.sword();
  r.y = a.sword();
  r.iScan = a.word();
  r.cScans = a.word();
  r.lpClipRect = a.farPtr();
  r.lpDrawMode = a.farPtr();
  r.lpDIBits = a.farPtr();
  r.lpBitmapInfo = a.farPtr();
  r.lpTranslate = a.farPtr();
  return r;
}

Area intersect(const Area& a, const Area& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// The clip as given, cut to the DIB's rectangle and the screen: nothing is read past a scan
// and no pixel goes off the screen. A null clip is the DIB's rectangle.
std::optional<Area> clipArea(Driver& d, const Args& a, const DibFormat& f) {
  const Area dibArea{a.x, a.y, a.x + f.width, a.y + f.height};
  Area clip = dibArea;
  if (!a.lpClipRect.isNull()) {
    if (!SegmentHolds(d.mem, a.lpClipRect, sizeof(RECT))) return std::nullopt;
    const RECT r = d.mem.load<RECT>(a.lpClipRect);
    clip = {r.left, r.top, r.right, r.bottom};
  }
  const Area screen{0, 0, d.ds.core.screenWidth, d.ds.core.screenHeight};
  return intersect(intersect(clip, dibArea), screen);
}

uint32_t runLength(Driver& d, const Args& a, const DibFormat& f, const Area& clip) {
  RunLengthCall call{};
  call.screen = true;
  call.device = a.lpDestDev;
  call.get = false;
  call.x = a.x;
  call.y = a.y;
  call.width = f.width;
  call.height = f.height;
  call.clip = clip;
  call.drawMode = a.lpDrawMode;
  call.stream = a.lpDIBits;
  call.translate = a.lpTranslate;
  call.dib = f;
  return RunLengthDib(d, call).accepted ? a.cScans : 0;
}

// The device indices of w pixels, the first being pixel `first` of `bytes`.
template <int B>
void translatePixels(const uint8_t* bytes, int first, int w, const uint8_t* table, uint8_t* out) {
  for (int i = 0; i < w; ++i) out[i] = table[PackedPixel<B>(bytes, first + i)];
}

struct Band {
  int x0, w;      // first screen column and width
  int bottom;     // bottom screen row
  int rows;       // scans drawn
  int firstScan;  // the DIB scan on the bottom row
  int skip;       // DIB pixels passed over at the start of each scan
};

// Calls each(bytes, firstPixel) for the band's scans, bottom first: the bytes of the scan that
// hold the pixels drawn, the first of them `firstPixel` pixels into its first byte.
template <typename F>
void forEachBandScan(Driver& d, const Args& a, const DibFormat& f, const Band& b, F each) {
  const int bits = f.bitCount;
  const uint32_t firstByte = static_cast<uint32_t>(b.skip) * static_cast<uint32_t>(bits) / 8;
  const int firstPixel = bits == 24 ? 0 : b.skip % (8 / bits);
  const uint32_t endByte =
      (static_cast<uint32_t>(b.skip + b.w) * static_cast<uint32_t>(bits) + 7) / 8;
  const uint32_t spanBytes = endByte - firstByte;
  std::vector<uint8_t> gather;
  HugeCursor scan(a.lpDIBits, d.kernel.ahIncr());
  scan.advance(static_cast<uint32_t>(b.firstScan - a.iScan) * f.scanBytes);
  for (int r = 0; r < b.rows; ++r) {
    HugeCursor at = scan;
    at.advance(firstByte);
    const uint8_t* bytes;
    if (at.segmentRoom() >= spanBytes) {
      bytes = d.mem.span(at.at(), spanBytes);
    } else {
      // A 64 KB boundary inside the pixels drawn: the two parts, and a packed byte or a 24-bit
      // pixel the boundary splits, are joined before translation.
      gather.resize(spanBytes);
      at.forEachPiece(d.mem, spanBytes, [&](uint8_t* p, uint32_t n, uint32_t off) {
        std::memcpy(gather.data() + off, p, n);
      });
      bytes = gather.data();
    }
    each(r, bytes, firstPixel);
    scan.advance(f.scanBytes);
  }
}

// The S3 builds: one engine rectangle for the band, the device indices through the table or
// GDI's colour routine.
uint32_t drawIndices(Driver& d, const Args& a, const DibFormat& f, const Band& b) {
  const bool sixteen = d.ds.core.bitsPerPixel == 4;
  uint8_t table[kTableBytes];
  std::optional<TrueColor> trueColor;
  if (f.packed()) {
    if (!ColorTableInside(d, f, sixteen ? sizeof(RGBQUAD) : sizeof(uint16_t))) return 0;
    BuildSetTable(d, f, false, table);
  } else {
    trueColor.emplace(d, a.lpTranslate);
    if (!trueColor->ready()) return 0;
  }

  Engine& e = d.engine;
  e.WaitIdle();
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kForegroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kBackgroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kCurrentX, static_cast<uint16_t>(b.x0));
  e.out(port::kCurrentY, static_cast<uint16_t>(b.bottom));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(b.w - 1));
  e.out(port::kMultifunction, static_cast<uint16_t>(mf::kMinorAxisCount | (b.rows - 1)));
  e.WaitQueue(2);
  e.out(port::kCommand, command::kHostPixels8UpYMajor);

  uint8_t indices[kMaxRow];
  uint8_t packedRow[kMaxRow / 2];
  api::Ports& ports = d.ports();
  forEachBandScan(d, a, f, b, [&](int, const uint8_t* bytes, int firstPixel) {
    switch (f.bitCount) {
      case 1: translatePixels<1>(bytes, firstPixel, b.w, table, indices); break;
      case 4: translatePixels<4>(bytes, firstPixel, b.w, table, indices); break;
      case 8: translatePixels<8>(bytes, 0, b.w, table, indices); break;
      default: trueColor->indices(bytes, b.w, indices);
    }
    if (sixteen) {
      // Two pixels a transfer; an odd last pixel goes alone in the high nibble.
      const int n = PackNibbles(indices, b.w, packedRow);
      ports.outsb(port::kPixelData, packedRow, static_cast<size_t>(n));
    } else {
      ports.outsb(port::kPixelData, indices, static_cast<size_t>(b.w));
    }
  });
  return static_cast<uint16_t>(b.rows);
}

// The 32768-colour build: each scan as two one-row rectangles, its low bytes at x0 and its
// high bytes at x0 + 1024, the pixel values through T16 or RGBToColor15.
uint32_t drawPixels15(Driver& d, const Args& a, const DibFormat& f, const Band& b) {
  SetTables15 tables;
  if (f.packed()) {
    if (!ColorTableInside(d, f, sizeof(RGBQUAD))) return 0;
    BuildSetTables15(d, f, tables);
  }
  Engine& e = d.engine;
  e.WaitIdle();
  e.SetEngineClip(d.ds.core.engineClipRect);
  e.WaitQueue(3);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kForegroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kBackgroundMix, mix::kSourceHost | mix::kReplace);

  uint8_t low[kMaxRow], high[kMaxRow];
  api::Ports& ports = d.ports();
  forEachBandScan(d, a, f, b, [&](int r, const uint8_t* bytes, int firstPixel) {
    auto put = [&](int i, uint16_t v) {
      low[i] = static_cast<uint8_t>(v);
      high[i] = static_cast<uint8_t>(v >> 8);
    };
    switch (f.bitCount) {
      case 1:
        for (int i = 0; i < b.w; ++i) put(i, tables.pixel[PackedPixel<1>(bytes, firstPixel + i)]);
        break;
      case 4:
        for (int i = 0; i < b.w; ++i) put(i, tables.pixel[PackedPixel<4>(bytes, firstPixel + i)]);
        break;
      case 8:
        for (int i = 0; i < b.w; ++i) put(i, tables.pixel[bytes[i]]);
        break;
      default:
        for (int i = 0; i < b.w; ++i)
          put(i, RGBToPixel15(bytes[3 * i + 2], bytes[3 * i + 1], bytes[3 * i]));
    }
    const auto row = static_cast<uint16_t>(b.bottom - r);
    e.WaitQueue(5);
    e.out(port::kCurrentX, static_cast<uint16_t>(b.x0));
    e.out(port::kCurrentY, row);
    e.out(port::kMajorAxisCount, static_cast<uint16_t>(b.w - 1));
    e.out(port::kMultifunction, mf::kMinorAxisCount);
    e.out(port::kCommand, command::kHostPixels8UpYMajor);
    ports.outsb(port::kPixelData, low, static_cast<size_t>(b.w));
    e.WaitQueue(4);
    e.out(port::kCurrentX, static_cast<uint16_t>(b.x0 + kHighPlaneColumn));
    e.out(port::kCurrentY, row);
    e.out(port::kCommand, command::kHostPixels8UpYMajor);
    ports.outsb(port::kPixelData, high, static_cast<size_t>(b.w));
  });
  return static_cast<uint16_t>(b.rows);
}

uint32_t draw(Driver& d, const Args& a, const DibFormat& f, const Area& clip) {
  if (a.iScan >= f.height) return 0;
  const int cScans = std::min<int>(a.cScans, f.height - a.iScan);
  const int yTop = a.y + f.height - a.iScan - cScans;
  const int yBottom = yTop + cScans - 1;
  if (yBottom < clip.top || yTop >= clip.bottom) return 0;

  Band b{};
  b.x0 = clip.left;
  b.w = clip.right - clip.left;
  b.skip = clip.left - a.x;
  b.bottom = std::min(yBottom, clip.bottom - 1);
  b.rows = b.bottom - std::max(yTop, clip.top) + 1;
  b.firstScan = a.y + f.height - 1 - b.bottom;

  const uint32_t dibBytes = static_cast<uint32_t>(b.firstScan - a.iScan + b.rows) * f.scanBytes;
  if (a.lpDIBits.isNull() || !ObjectHolds(d.mem, d.kernel.ahIncr(), a.lpDIBits, dibBytes)) return 0;
  if constexpr (kHiColor)
    return drawPixels15(d, a, f, b);
  else
    return drawIndices(d, a, f, b);
}

}  // namespace

uint32_t PHYSICALDIBBITS(api::CallContext& ctx) {
  const Args a = readArgs(ctx);
  Driver d(ctx);
  if (a.lpDestDev.isNull() || !SegmentHolds(d.mem, a.lpDestDev, sizeof(int16_t))) return 0;
  if (d.mem.load<int16_t>(a.lpDestDev) != kScreenDeviceType) return 0;
  if (d.ds.core.deviceEnabled != 1) return 0;
  const auto f = ReadDibFormat(d, a.lpBitmapInfo);
  if (!f) return 0;
  const auto clip = clipArea(d, a, *f);
  if (!clip) return 0;
  if (a.cScans == 0) return 0;
  if (f->runLength()) return runLength(d, a, *f, *clip);
  if (clip->empty()) return 0;
  return draw(d, a, *f, *clip);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
