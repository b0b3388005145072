/*
 * Routes GDI's text calls to a drawing engine. The two public entries read their arguments and
 * pass them, in one twelve-argument form, to the routine whose address the core state holds. Both
 * routines share one template and differ only in the character-table layout. It sends extents and
 * monochrome bitmaps to the generic engine, colour bitmaps to their own path, and other devices to
 * the screen path.
 */
#include "driver/text/ext_text_out.h"

#include "driver/color/color_state.h"
#include "driver/color/translate.h"
#include "driver/core/driver.h"
#include "driver/text/color_bitmap_text.h"
#include "driver/text/generic_text.h"
#include "driver/text/screen_text.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

uint32_t callBound(api::CallContext& ctx, const TextCall& c) {
  Driver d(ctx);
  // Nothing is bound before ENABLE's first GDIINFO request.
  if (d.ds.core.extTextOutRoutine == 0) return 0;
  const api::CallArg args[] = {c.lpDevice, c.x,        c.y,        c.lpClip,
                               c.lpString, c.count,    c.lpFont,   c.lpDrawMode,
                               c.lpXform,  c.lpWidths, c.lpOpaque, c.options};
  return d.platform.callFar(api::FarPtr::fromRaw(d.ds.core.extTextOutRoutine), args);
}

template <bool kLayout3>
uint32_t extTextOutRoutine(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const TextCall c = TextCall::read(args);
  Driver d(ctx);
  // An extent is answered while the screen is away, except in the 32768-colour build.
  if ((kHiColor || c.count >= 0) && d.ds.core.deviceEnabled != 1) return 0;
  // An empty string still has work to do when the opaque rectangle must be filled.
  if (c.count == 0 && !(c.options & kEtoOpaqueOption)) return 0;
  if (c.count < 0) return GenericText(d, c, kLayout3);

  BITMAP device;
  if (!readRecord(d.mem, c.lpDevice, device)) {
    // The screen's PDEVICE is shorter than a BITMAP; its first word is enough to tell.
    uint16_t type = 0;
    if (!readRecord(d.mem, c.lpDevice, type)) return 0;
    device.bmType = static_cast<int16_t>(type);
  }
  // A zero high byte marks a memory bitmap: type 0 is handled here, while a type such as 2000h
  // falls through to the screen path.
  if ((static_cast<uint16_t>(device.bmType) >> 8) == 0) {
    if (device.bmPlanes == 1 && device.bmBitsPixel == 1) return GenericText(d, c, kLayout3);
    // This clip holds only for the bitmap call; the stored rectangle must go back before
    // returning, or later drawing would inherit it.
    if constexpr (kHiColor) d.engine.SetEngineClip(RECT{640, 0, 2048, 511});
    ColorBitmapText(d, c, kLayout3);
    if constexpr (kHiColor) d.engine.SetEngineClip(d.ds.core.engineClipRect);
    return 0;
  }
  api::FarPtr drawMode = c.lpDrawMode;
  if constexpr (!kHiColor) {
    if (d.ds.color.translationFlags & kXlatActive) drawMode = TranslateDrawMode(d, drawMode);
  }
  ScreenText(d, c, drawMode, kLayout3);
  return 0;
}

}  // namespace

uint32_t EXTTEXTOUT(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  return callBound(ctx, TextCall::read(args));
}

uint32_t STRBLT(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  return callBound(ctx, TextCall::read(args, true));
}

uint32_t EXTTEXTOUTR(api::CallContext& ctx) {
  return extTextOutRoutine<false>(ctx);
}

uint32_t EXTTEXTOUTP(api::CallContext& ctx) {
  return extTextOutRoutine<true>(ctx);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
