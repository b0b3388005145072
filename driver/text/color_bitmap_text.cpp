#include "driver/text/color_bitmap_text.h"

#include <algorithm>

#include "driver/blt/engine_ops.h"
#include "driver/color/color_state.h"
#include "driver/text/screen_text.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// The staging area: the scratch band and the brush pattern rows, at column 0 (the 32768-colour
// build: beside the screen from column 640, rows 64-510).
constexpr int kStageX = kHiColor ? 640 : 0;
constexpr int kChunkColumns = kHiColor ? 384 : 1024;
constexpr int kStageStart = kHiColor ? 64 : kBuild.screenHeight + 64;
constexpr int kStageEnd = kHiColor ? 511 : 1022;
constexpr int kBandRows = kHiColor ? 447 : kStageEnd - kStageStart;
constexpr uint8_t kReplaceMix = 0x7;
constexpr uint8_t kTranslateOnTransfer = 0x02;  // bit of ColorState::translationFlags

// A rectangle of the bitmap onto the staging area, or back: the single put and get
// operations a source copy is made of.
void stage(Driver& d, const BITMAP& bm, int x, int y, int w, int h, int stageY, bool toScreen) {
  BltWork& work = d.ds.blt.work;
  work.width = static_cast<int16_t>(w);
  work.height = static_cast<int16_t>(h);
  work.mix = kReplaceMix;
  work.translateOnTransfer = 0;
  if (toScreen) {
    work.src = bm;
    work.srcX = static_cast<int16_t>(x);
    work.srcY = static_cast<int16_t>(y);
    work.dstX = kStageX;
    work.dstY = static_cast<int16_t>(stageY);
    PutMemory(d);
  } else {
    work.dst = bm;
    work.srcX = kStageX;
    work.srcY = static_cast<int16_t>(stageY);
    work.dstX = static_cast<int16_t>(x);
    work.dstY = static_cast<int16_t>(y);
    GetMemory(d);
  }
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

  // Device pixels move through the staging area untranslated.
  ColorState& colour = d.ds.color;
  const uint8_t flags = colour.translationFlags;
  colour.translationFlags = static_cast<uint8_t>(flags & ~kTranslateOnTransfer);
  for (int bandTop = top; bandTop < bottom && left < right;) {
    const int rowsLeft = bottom - bandTop;
    const int rows = std::min(rowsLeft, kBandRows);
    const int stageY = std::max(kStageEnd - rowsLeft, kStageStart);
    for (int64_t chunk = left; chunk < right; chunk += kChunkColumns) {
      const int w = static_cast<int>(std::min<int64_t>(kChunkColumns, right - chunk));
      const int cx = static_cast<int>(chunk);
      stage(d, bm, cx, bandTop, w, rows, stageY, true);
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
      stage(d, bm, cx, bandTop, w, rows, stageY, false);
    }
    bandTop += rows;
  }
  colour.translationFlags = flags;
  t.textStagingActive = 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
