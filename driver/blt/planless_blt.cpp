#include "driver/blt/planless_blt.h"

#include <algorithm>

#include "driver/blt/blt_classify.h"
#include "driver/blt/engine_blt.h"
#include "driver/blt/engine_rop_plan.h"
#include "driver/blt/memory_path.h"
#include "driver/blt/piece_order.h"
#include "driver/blt/rop3_table.h"
#include "driver/blt/temp_bitmap.h"
#include "driver/color/color_state.h"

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

// A copy with the engine. Every one of them sees the block transfers' translation bit as the
// call found it, so that all pieces go through the palette translation alike.
bool engineCopy(Driver& d, uint8_t translationBit, FarPtr dst, int dx, int dy, FarPtr src, int sx,
                int sy, int w, int h, FarPtr drawMode) {
  uint8_t& flags = d.ds.color.translationFlags;
  flags = static_cast<uint8_t>((flags & ~kXlatTransfers) | translationBit);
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

  // Pieces as large as a temporary allows; the destination's holds 7 more columns and rows
  // for its offset.
  const int columns = std::min(w, kPieceColumns);
  const uint32_t scan =
      ((static_cast<uint32_t>(columns + 7) * bitsPixel(d) + 15) & ~15u) / 8 * kPlanes;
  const int rows = std::clamp(static_cast<int>(kTemporaryBytes / scan) - 7, 1, h);
  Temporaries t{d, makeTempBitmap(d, columns + 7, rows + 7, kPlanes, bitsPixel(d)), {}};
  if (t.dst.header.isNull()) return 0;
  if (srcScreen) {
    t.src = makeTempBitmap(d, columns, rows, kPlanes, bitsPixel(d));
    if (t.src.header.isNull()) return 0;
  }

  const uint8_t translationBit = d.ds.color.translationFlags & kXlatTransfers;
  const bool readsDst = rop3::readsDestination(r.rop3);
  const bool usesSource = r.bltClass & blt_class::kUsesSource;
  const bool sameDevice = usesSource && (dstScreen ? srcScreen : srcDev == dstDev);
  bool drawn = true;
  forEachPiece(
      w, h, rows, columns, sameDevice && sy < dy, sameDevice && sx < dx, [&](const Piece& p) {
        if (!drawn) return;
        const int px = dx + p.x, py = dy + p.y, ox = px & 7, oy = py & 7;
        const FarPtr work = t.dst.header;
        if (readsDst &&
            !engineCopy(d, translationBit, work, ox, oy, dstDev, px, py, p.w, p.h, drawMode))
          return void(drawn = false);
        if (srcScreen && !engineCopy(d, translationBit, t.src.header, 0, 0, srcDev, sx + p.x,
                                     sy + p.y, p.w, p.h, drawMode))
          return void(drawn = false);
        r.lpDstDev = work.raw();
        r.dstX = static_cast<int16_t>(ox);
        r.dstY = static_cast<int16_t>(oy);
        r.lpSrcDev = srcScreen ? t.src.header.raw() : srcDev.raw();
        r.srcX = static_cast<int16_t>(srcScreen ? 0 : sx + p.x);
        r.srcY = static_cast<int16_t>(srcScreen ? 0 : sy + p.y);
        r.width = static_cast<int16_t>(p.w);
        r.height = static_cast<int16_t>(p.h);
        classifyOperands(d, r);
        if (RunMemoryPath(d, r, record) == 0) return void(drawn = false);
        drawn = engineCopy(d, translationBit, dstDev, px, py, work, ox, oy, p.w, p.h, drawMode);
      });
  d.ds.color.translationFlags |= kXlatTransfers;
  return drawn ? 1 : 0;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
