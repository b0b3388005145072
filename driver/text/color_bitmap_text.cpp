#include "driver/text/color_bitmap_text.h"

#include "driver/blt/engine_ops.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

void ColorBitmapText(Driver& d, TextCall c, bool /*layout3*/) {
  OpaqueFillMemory(d, c.lpDevice, c.options, c.lpOpaque, c.lpClip, c.lpDrawMode);
  c.options = static_cast<uint16_t>(c.options & ~kEtoOpaqueOption);
  if (c.count == 0) return;
  // The staging through the scratch band needs EngineBlt's far entry.
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
