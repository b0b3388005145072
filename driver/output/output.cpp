/*
 * Routes drawing calls by their destination. OUTPUT looks at the destination's first word: zero
 * sends the call to memoryOutput, which forwards the argument list to a bound routine, and any
 * other value to screenOutput, which draws with the engine. There the styles share the scanline
 * group's flags in OutputState, and the engine clip is put back after the drawing. PIXEL makes no
 * such choice and forwards its arguments to one bound routine.
 */
#include "driver/output/output.h"

#include "driver/color/color_state.h"
#include "driver/color/object_layout.h"
#include "driver/color/translate.h"
#include "driver/output/output_args.h"
#include "driver/output/output_state.h"
#include "driver/output/pixel_args.h"
#include "driver/output/screen_area.h"
#include "driver/output/screen_polygon.h"
#include "driver/output/screen_polyline.h"
#include "driver/output/screen_rectangle.h"
#include "driver/output/screen_scanlines.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint32_t kSimulate = 0xFFFF;  // -1: GDI draws the shape with simpler calls
constexpr int kBoundScanline = 3;
constexpr int kBoundPolyline = 4;
constexpr const ObjectLayout& kLayout = kHiColor ? kLayout15 : kS3Layout;

// The bound memory routine with OUTPUT's own argument list.
void callBound(Driver& d, int slot, const OutputArgs& a) {
  const api::FarPtr routine = api::FarPtr::fromRaw(d.ds.core.boundRoutines[slot]);
  if (routine.isNull()) return;
  d.platform.callFar(routine,
                     {a.dest, a.style, a.count, a.points, a.pen, a.brush, a.drawMode, a.clip});
}

uint32_t memoryOutput(Driver& d, const OutputArgs& a) {
  switch (a.style) {
    case output_style::kScanlines: callBound(d, kBoundScanline, a); return 1;
    case output_style::kPolyline: callBound(d, kBoundPolyline, a); return 1;
    default: return kSimulate;
  }
}

void polyline(Driver& d, const OutputArgs& a, int count) {
  // Without a pen, a draw mode or readable points nothing is drawn, and the call still counts as
  // carried out.
  if (a.pen.isNull() || a.drawMode.isNull()) return;
  const std::optional<PointList> points = LoadPoints(d, a.points, count);
  if (!points) return;
  // Rop2 counts from 1 and the index from 0, so R2_COPYPEN, 13, becomes 12.
  const int ropIndex = rop2Index(d.mem.load<DRAWMODE>(a.drawMode).Rop2);
  DrawScreenPolyline(d, *points, d.mem.span(a.pen, kLayout.penBytes), ropIndex,
                     ClipToScreen(d, LoadClip(d, a.clip)), true);
}

uint32_t screenOutput(Driver& d, OutputArgs a) {
  OutputState& out = d.ds.output;
  if constexpr (!kHiColor) {
    // The arguments came by value, so the translated pointers stay within this call; memoryOutput
    // passes on the ones GDI sent.
    if (d.ds.color.translationFlags & kXlatActive) {
      a.pen = TranslatePen(d, a.pen);
      a.drawMode = TranslateDrawMode(d, a.drawMode);
      a.brush = TranslateBrush(d, a.brush);
    }
  }
  const bool groupStyle = a.style == output_style::kScanlines ||
                          a.style == output_style::kBeginScanGroup ||
                          a.style == output_style::kEndScanGroup;
  // Any other drawing reprograms what a group's later scanlines rely on.
  if (!groupStyle) out.groupReady = 0;
  switch (a.style) {
    case output_style::kBeginScanGroup:
      if constexpr (kHiColor) return kSimulate;
      out.groupOpen = 1;
      break;
    case output_style::kEndScanGroup:
      if constexpr (kHiColor) return kSimulate;
      out.groupOpen = 0;
      // Clearing this too makes the next group's first solid call set the engine up afresh.
      out.groupReady = 0;
      break;
    case output_style::kScanlines:
      // The full set-up leaves the clip as it found it.
      if (!DrawScreenScanlines(d, a)) return 1;
      break;
    case output_style::kPolyline: polyline(d, a, a.count); break;
    case output_style::kAlternatePolygon:
      if constexpr (kHiColor) return kSimulate;
      // The outline goes over the finished fill. When the fill declines, no outline is drawn
      // either, because GDI then simulates the whole shape.
      if (!FillScreenPolygon(d, a)) return kSimulate;
      polyline(d, a, a.count);
      break;
    case output_style::kRectangle: DrawScreenRectangle(d, a); break;
    default: return kSimulate;
  }
  // Undoes a clip set for the shape just drawn; the early returns above skip this step.
  d.engine.SetEngineClip(d.ds.core.engineClipRect);
  return 1;
}

}  // namespace

uint32_t OUTPUT(api::CallContext& ctx) {
  const OutputArgs a = readOutputArgs(ctx);
  Driver d(ctx);
  // switchAway clears this flag, so calls made during a full-screen DOS session end here, those
  // for memory bitmaps included.
  if (d.ds.core.deviceEnabled != 1) return 0;
  if (a.dest.isNull()) return kSimulate;
  if (d.mem.load<int16_t>(a.dest) == 0) return memoryOutput(d, a);
  return screenOutput(d, a);
}

uint32_t PIXEL(api::CallContext& ctx) {
  const PixelArgs a = readPixelArgs(ctx);
  Driver d(ctx);
  const api::FarPtr routine = api::FarPtr::fromRaw(d.ds.core.boundRoutines[2]);
  if (routine.isNull()) return 0x80000000u;
  return d.platform.callFar(routine, {a.dest, a.x, a.y, api::CallArg::dword(a.color), a.drawMode});
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
