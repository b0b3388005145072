#pragma once

#include "driver/core/driver.h"
#include "driver/text/text_call.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Text into a 4- or 8-bit (16-bit in the 32768-colour build) memory bitmap: the opaque
// rectangle filled in the bitmap, then the string drawn by the screen routine into a copy of
// the affected part held in the scratch band, band by band, and copied back.
void ColorBitmapText(Driver& d, TextCall call, bool layout3);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
