#include "driver/blt/planless_blt.h"

#include <algorithm>

#include "driver/bitmaps/huge_bitmap.h"
#include "driver/blt/blt_classify.h"
#include "driver/blt/engine_blt.h"
#include "driver/blt/engine_rop_plan.h"
#include "driver/blt/memory_path.h"
#include "driver/blt/piece_order.h"
#include "driver/blt/rop3_table.h"
#include "driver/blt/temp_bitmap.h"
#include "driver/color/color_state.h"
#include "driver/color/translate.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

constexpr uint32_t kSrcCopy = 0x00CC0020;
// Each temporary stays in one segment, and modest.
constexpr uint32_t kTemporaryBytes = 0x8000;
constexpr int kPieceColumns = 1024;

// The device's colour format.
constexpr uint8_t kPlanes = kHiColor ? 2 : 1;
uint8_t bitsPixel(const Driver& d) {
  return kHiColor ? 8 : d.ds.core.bitsPerPixel;
}

struct Temporaries {
  Driver& d;
  TempBitmap dst, src;
  ~Temporaries() {
    freeTempBitmap(d, src);
    freeTempBitmap(d, dst);
  }
};

// A copy with the engine, with the block transfers' translation bit as given, so that every
// piece goes through the palette translation alike.
bool engineCopy(Driver& d, uint8_t transferBit, FarPtr dst, int dx, int dy, FarPtr src, int sx,
                int sy, int w, int h, FarPtr drawMode) {
  uint8_t& flags = d.ds.color.translationFlags;
  flags = static_cast<uint8_t>((flags & ~kXlatTransfers) | transferBit);
  EngineBltArgs a;
  a.dstDev = dst;
  a.dstX = static_cast<int16_t>(dx);
  a.dstY = static_cast<int16_t>(dy);
  a.srcDev = src;
  a.srcX = static_cast<int16_t>(sx);
  a.srcY = static_cast<int16_t>(sy);
  a.width = static_cast<int16_t>(w);
  a.height = static_cast<int16_t>(h);
  a.rop = kSrcCopy;
  a.drawMode = drawMode;
  return EngineBlt(d, a) != EngineBltResult::kRefused;
}

api::FarPtr scanOf(const BITMAP& bm, int y) {
  HostTransfer t{};
  ComputeHugeBookkeeping(bm, y, t);
  return FirstScanAddress(bm, t, static_cast<uint16_t>(bm.bmWidthBytes));
}

// A piece of an 8-bit colour bitmap through the palette translation into a temporary, as a
// transfer to the screen would translate it.
void translatePiece(Driver& d, const BITMAP& from, int sx, int sy, const BITMAP& to, int w, int h) {
  const uint8_t* xlat = d.ds.color.paletteXlat;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = d.mem.span(scanOf(from, sy + y) + sx, static_cast<uint32_t>(w));
    uint8_t* t = d.mem.span(scanOf(to, y), static_cast<uint32_t>(w));
    for (int x = 0; x < w; ++x) t[x] = xlat[s[x]];
  }
}

// Whether the source is a colour memory bitmap.
bool usesSourceBitmap(Driver& d, const BitBltRecord& r) {
  return (r.bltClass & blt_class::kUsesSource) && !(r.bltClass & blt_class::kSrcScreen) &&
         (surfaceOf(d, FarPtr::fromRaw(r.lpSrcDev)).flags & surface_flag::kColor);
}

// Limits a screen destination to the screen, the source moving with it.
void clipToScreen(const Driver& d, int& dx, int& dy, int& sx, int& sy, int& w, int& h) {
  auto axis = [](int& at, int& other, int& extent, int limit) {
    if (at < 0) {
      extent += at;
      other -= at;
      at = 0;
    }
    extent = std::min(extent, limit - at);
  };
  axis(dx, sx, w, d.ds.core.screenWidth);
  axis(dy, sy, h, d.ds.core.screenHeight);
}

}  // namespace

bool hasNoEnginePlan(uint8_t rop3) {
  if (rop3 == 0xFF) return false;
  return EngineRopPlan(rop3 < 0x80 ? rop3 : static_cast<uint8_t>(0xFF - rop3)).flags == 0;
}

uint16_t PlanlessBlt(Driver& d, BitBltRecord& r, FarPtr record) {
  const bool dstScreen = r.bltClass & blt_class::kDstScreen;
  const bool srcScreen = r.bltClass & blt_class::kSrcScreen;
  if (!dstScreen && !srcScreen) return RunMemoryPath(d, r, record);

  const FarPtr dstDev = FarPtr::fromRaw(r.lpDstDev), srcDev = FarPtr::fromRaw(r.lpSrcDev);
  const FarPtr drawMode = FarPtr::fromRaw(r.lpDrawMode);
  int dx = r.dstX, dy = r.dstY, sx = r.srcX, sy = r.srcY, w = r.width, h = r.height;
  if (dstScreen) clipToScreen(d, dx, dy, sx, sy, w, h);
  if (w <= 0 || h <= 0) return 1;

  // Onto the screen the operation works on the hardware indices there, as the engine's plans
  // do: the screen's pixels as they are, the brush and the DRAWMODE translated, a colour
  // bitmap's pixels translated as a transfer to the screen would. Into a memory bitmap it
  // works on the bitmap's indices, the screen's read back through the inverse.
  const uint8_t flags = d.ds.color.translationFlags;
  const uint8_t transferBit = flags & kXlatTransfers;
  const bool hardware = !kHiColor && dstScreen && (flags & kXlatActive);
  const uint8_t screenBit = hardware ? 0 : transferBit;
  const bool translateSource =
      hardware && transferBit && usesSourceBitmap(d, r) && bitsPixel(d) == 8;
  if (hardware) {
    r.lpBrush = TranslateBrush(d, FarPtr::fromRaw(r.lpBrush)).raw();
    r.lpDrawMode = TranslateDrawMode(d, drawMode).raw();
  }

  // Pieces as large as a temporary allows; the destination's holds 7 more columns and rows
  // for its offset.
  const int columns = std::min(w, kPieceColumns);
  const uint32_t scan =
      ((static_cast<uint32_t>(columns + 7) * bitsPixel(d) + 15) & ~15u) / 8 * kPlanes;
  const int rows = std::clamp(static_cast<int>(kTemporaryBytes / scan) - 7, 1, h);
  Temporaries t{d, makeTempBitmap(d, columns + 7, rows + 7, kPlanes, bitsPixel(d)), {}};
  if (t.dst.header.isNull()) return 0;
  const bool viaSourceTemporary = srcScreen || translateSource;
  if (viaSourceTemporary) {
    t.src = makeTempBitmap(d, columns, rows, kPlanes, bitsPixel(d));
    if (t.src.header.isNull()) return 0;
  }

  const bool readsDst = rop3::readsDestination(r.rop3);
  const bool usesSource = r.bltClass & blt_class::kUsesSource;
  const bool sameDevice = usesSource && (dstScreen ? srcScreen : srcDev == dstDev);
  bool drawn = true;
  forEachPiece(
      w, h, rows, columns, sameDevice && sy < dy, sameDevice && sx < dx, [&](const Piece& p) {
        if (!drawn) return;
        const int px = dx + p.x, py = dy + p.y, ox = px & 7, oy = py & 7;
        const FarPtr work = t.dst.header;
        if (readsDst && !engineCopy(d, screenBit, work, ox, oy, dstDev, px, py, p.w, p.h, drawMode))
          return void(drawn = false);
        if (srcScreen && !engineCopy(d, screenBit, t.src.header, 0, 0, srcDev, sx + p.x, sy + p.y,
                                     p.w, p.h, drawMode))
          return void(drawn = false);
        if (translateSource)
          translatePiece(d, d.mem.load<BITMAP>(srcDev), sx + p.x, sy + p.y,
                         d.mem.load<BITMAP>(t.src.header), p.w, p.h);
        r.lpDstDev = work.raw();
        r.dstX = static_cast<int16_t>(ox);
        r.dstY = static_cast<int16_t>(oy);
        r.lpSrcDev = viaSourceTemporary ? t.src.header.raw() : srcDev.raw();
        r.srcX = static_cast<int16_t>(viaSourceTemporary ? 0 : sx + p.x);
        r.srcY = static_cast<int16_t>(viaSourceTemporary ? 0 : sy + p.y);
        r.width = static_cast<int16_t>(p.w);
        r.height = static_cast<int16_t>(p.h);
        classifyOperands(d, r);
        if (RunMemoryPath(d, r, record) == 0) return void(drawn = false);
        drawn = engineCopy(d, screenBit, dstDev, px, py, work, ox, oy, p.w, p.h, drawMode);
      });
  d.ds.color.translationFlags |= kXlatTransfers;
  return drawn ? 1 : 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
