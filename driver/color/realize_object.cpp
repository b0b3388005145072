#include "driver/color/realize_object.h"

#include "driver/color/pen_brush.h"
#include "driver/color/physical_objects.h"
#include "driver/core/driver.h"
#include "driver/hicolor/pen_brush15.h"

namespace orvane::driver::ORVANE_BUILD_NAME {

namespace {

constexpr uint16_t kPenBytes = kHiColor ? pen15::kBytes : s3pen::kBytes;
constexpr uint16_t kBrushBytes = kHiColor ? brush15::kBytes : s3brush::kBytes;

}  // namespace

uint32_t REALIZEOBJECT(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  args.farPtr();  // lpDestDev: the device's format is the one the driver runs in
  const int16_t kind = args.sword();
  const api::FarPtr lpInObj = args.farPtr();
  const api::FarPtr lpOutObj = args.farPtr();
  const uint32_t lpOrigin = args.dword();
  Driver d(ctx);

  // The S3 builds match colours against the DAC as the hardware initialisation loaded it.
  if constexpr (!kHiColor) {
    if (d.ds.core.deviceEnabled != 1) return 0;
  }
  if (kind < 0) return 1;  // physical objects own nothing
  if (kind != kObjectPen && kind != kObjectBrush && kind != kObjectFont) return 0;
  if (lpOutObj.isNull())
    return kind == kObjectPen ? kPenBytes : kind == kObjectBrush ? kBrushBytes : 0;
  // No fonts are realized, and nothing comes of no object.
  if (kind == kObjectFont || lpInObj.isNull()) return 0;

  if (kind == kObjectPen) {
    const LOGPEN pen = d.mem.load<LOGPEN>(lpInObj);
    uint8_t* out = d.mem.span(lpOutObj, kPenBytes);
    if constexpr (kHiColor)
      RealizePen15(d, pen, out);
    else
      RealizePen(d, pen, out);
    return 1;
  }
  const uint16_t style = d.mem.load<LOGBRUSH>(lpInObj).lbStyle;
  if (style > kBrushStylePattern) return 0;
  uint8_t* out = d.mem.span(lpOutObj, kBrushBytes);
  const BrushOrigin origin = BrushOrigin::fromArgument(lpOrigin);
  if constexpr (kHiColor)
    return RealizeBrush15(d, lpInObj, out, origin) ? 1 : 0;
  else
    return RealizeBrush(d, lpInObj, out, origin) ? 1 : 0;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
