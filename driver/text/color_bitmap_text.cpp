#include "driver/text/color_bitmap_text.h"

#include <algorithm>

#include "driver/blt/engine_blt.h"
#include "driver/blt/engine_ops.h"
#include "driver/color/color_state.h"
#include "driver/core/procedure_address.h"
#include "driver/text/screen_text.h"
#include "driver/text/text_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// The staging area: the scratch band and the brush pattern rows, at column 0 (the 32768-colour
// build: beside the screen from column 640, rows 64-510).
constexpr int kStageX = kHiColor ? 640 : 0;
constexpr int kChunkColumns = kHiColor ? 384 : 1024;
constexpr int kStageStart = kHiColor ? 64 : kBuild.screenHeight + 64;
constexpr int kStageEnd = kHiColor ? 511 : 1022;
constexpr int kBandRows = kHiColor ? 447 : kStageEnd - kStageStart;
constexpr uint32_t kSrcCopy = 0x00CC0020;

// A rectangle of the bitmap onto the staging area, or back, through EngineBlt's far entry as a
// source copy, untranslated.
void stage(Driver& d, api::FarPtr bitmap, int x, int y, int w, int h, int stageY, bool toScreen) {
  TextState& t = d.ds.text;
  BITMAP& screen = t.stagingScreen;
  screen = BITMAP{};
  screen.bmType = kScreenDeviceType;
  screen.bmWidth = static_cast<int16_t>(kBuild.screenWidth);
  screen.bmHeight = static_cast<int16_t>(kBuild.screenHeight);
  screen.bmWidthBytes = kHiColor ? 1024 : 0;
  screen.bmPlanes = kHiColor ? 2 : 1;
  screen.bmBitsPixel = kHiColor ? 8 : d.ds.core.bitsPerPixel;
  const api::FarPtr lpScreen = d.far(&screen);
  d.ds.color.translationFlags &= static_cast<uint8_t>(~kXlatTransfers);
  const int16_t bx = static_cast<int16_t>(x), by = static_cast<int16_t>(y);
  const int16_t sx = kStageX, sy = static_cast<int16_t>(stageY);
  const api::CallArg args[] = {toScreen ? lpScreen : bitmap,
                               toScreen ? sx : bx,
                               toScreen ? sy : by,
                               toScreen ? bitmap : lpScreen,
                               toScreen ? bx : sx,
                               toScreen ? by : sy,
                               static_cast<int16_t>(w),
                               static_cast<int16_t>(h),
                               api::CallArg::dword(kSrcCopy),
                               api::FarPtr{},
                               d.far(&t.stagingDrawMode)};
  d.platform.callFar(procedureAddress(d.ctx.cs, EngineBltFar), args);
}

RECT moved(const RECT& r, int dx, int dy) {
  return RECT{static_cast<int16_t>(r.left + dx), static_cast<int16_t>(r.top + dy),
              static_cast<int16_t>(r.right + dx), static_cast<int16_t>(r.bottom + dy)};
}

int16_t clamp16(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
}

}  // namespace

void ColorBitmapText(Driver& d, TextCall c, bool layout3) {
  OpaqueFillMemory(d, c.lpDevice, c.options, c.lpOpaque, c.lpClip, c.lpDrawMode);
  c.options = static_cast<uint16_t>(c.options & ~kEtoOpaqueOption);
  if (c.count == 0) return;
  api::MemoryAccess& mem = d.mem;
  FontView font;
  BITMAP bm;
  DRAWMODE dm;
  RECT clip, opaque;
  if (!font.open(mem, c.lpFont, layout3) || !readRecord(mem, c.lpDevice, bm) ||
      !readRecord(mem, c.lpDrawMode, dm))
    return;
  if (!c.lpClip.isNull() && !readRecord(mem, c.lpClip, clip)) return;
  if (!c.lpOpaque.isNull() && !readRecord(mem, c.lpOpaque, opaque)) return;

  TextState& t = d.ds.text;
  t.textStagingActive = 1;
  // The band is the staging area now: a large-font strip or a saved area there is gone.
  d.ds.core.scratchBandFlags = 0;

  // Every cell the string may draw, at least (dfMaxWidth + 2) × count columns from x.
  const TextRun run = TextRun::of(mem, c, c.count);
  int64_t lo, hi;
  CellSpan(font, run, dm, c.x, lo, hi);
  hi = std::max<int64_t>(hi, c.x + static_cast<int64_t>(font.maxWidth() + 2) * run.count);
  const int64_t left = std::max<int64_t>(lo, 0);
  const int64_t right = std::min<int64_t>(hi, bm.bmWidth);
  const int top = std::max<int>(c.y, 0);
  const int bottom = std::min<int>(c.y + font.height(), bm.bmHeight);

  // Device pixels move through the staging area untranslated; the copies take the call's
  // DRAWMODE, kept in the data segment so that no read of GDI's record can fail there.
  ColorState& colour = d.ds.color;
  const uint8_t flags = colour.translationFlags;
  t.stagingDrawMode = dm;
  for (int bandTop = top; bandTop < bottom && left < right;) {
    const int rowsLeft = bottom - bandTop;
    const int rows = std::min(rowsLeft, kBandRows);
    const int stageY = std::max(kStageEnd - rowsLeft, kStageStart);
    for (int64_t chunk = left; chunk < right; chunk += kChunkColumns) {
      const int w = static_cast<int>(std::min<int64_t>(kChunkColumns, right - chunk));
      const int cx = static_cast<int>(chunk);
      stage(d, c.lpDevice, cx, bandTop, w, rows, stageY, true);
      const int dx = kStageX - cx, dy = stageY - bandTop;
      const RECT area{static_cast<int16_t>(kStageX), static_cast<int16_t>(stageY),
                      static_cast<int16_t>(kStageX + w), static_cast<int16_t>(stageY + rows)};
      TextCall s = c;
      s.x = clamp16(static_cast<int64_t>(c.x) + dx);
      s.y = clamp16(static_cast<int64_t>(c.y) + dy);
      t.stagingClip = c.lpClip.isNull() ? area : moved(clip, dx, dy);
      s.lpClip = d.far(&t.stagingClip);
      bool draw = IntersectRect(t.stagingClip, area);
      if (!c.lpOpaque.isNull()) {
        t.stagingOpaque = moved(opaque, dx, dy);
        s.lpOpaque = d.far(&t.stagingOpaque);
        // The clipped option intersects with it; an empty one leaves nothing to draw.
        if (!IntersectRect(t.stagingOpaque, area) && (c.options & kEtoClippedOption)) draw = false;
      }
      if (draw) ScreenText(d, s, c.lpDrawMode, layout3);
      stage(d, c.lpDevice, cx, bandTop, w, rows, stageY, false);
    }
    bandTop += rows;
  }
  colour.translationFlags = flags;
  t.textStagingActive = 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
