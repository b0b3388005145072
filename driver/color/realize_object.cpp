#include "driver/color/realize_object.h"

#include <type_traits>

#include "driver/color/brush_tables.h"
#include "driver/color/color_model15.h"
#include "driver/color/pen_brush.h"
#include "driver/color/physical_objects.h"
#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint16_t kPenBytes = kHiColor ? pen15::kBytes : s3pen::kBytes;
constexpr uint16_t kBrushBytes = kHiColor ? brush15::kBytes : s3brush::kBytes;

// lpInObj: the LOGBRUSH, with the background's physical colour right after it. False for a
// brush the device cannot realize. Brushes is the layout of this build's physical brush.
template <typename Brushes>
bool RealizeBrushOf(Driver& d, api::FarPtr lpInObj, uint8_t* out, BrushOrigin origin) {
  const LOGBRUSH brush = d.mem.load<LOGBRUSH>(lpInObj);
  switch (brush.lbStyle) {
    case kBrushStyleSolid:
    case kBrushStyleHollow:
      Brushes::solid(d, brush.lbColor, static_cast<uint8_t>(brush.lbStyle), out, origin);
      return true;
    case kBrushStyleHatched: {
      // Hatch numbers past the table (negative ones too) make a solid brush.
      const auto hatch = static_cast<uint16_t>(brush.lbHatch);
      if (hatch >= kHatchCount)
        Brushes::solid(d, brush.lbColor, kBrushSolid, out, origin);
      else
        Brushes::hatched(d, brush.lbColor, hatch, lpInObj + sizeof(LOGBRUSH), out, origin);
      return true;
    }
    case kBrushStylePattern:
      return Brushes::pattern(d, api::FarPtr::fromRaw(brush.lbColor), out, origin);
    default: return false;
  }
}

using ThisBuildsBrushes = std::conditional_t<kHiColor, HiColorBrushes, S3Brushes>;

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
  return RealizeBrushOf<ThisBuildsBrushes>(d, lpInObj, out, origin) ? 1 : 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
