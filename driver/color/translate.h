#pragma once

#include "driver/core/driver.h"

// Translated copies of pens, brushes and drawing modes for drawing on the screen while a
// palette translation is active. Each returns a far pointer to its copy in the data segment,
// valid until its next call, or the argument itself when nothing needs translating.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

api::FarPtr TranslatePen(Driver& d, api::FarPtr lpPen);
api::FarPtr TranslateDrawMode(Driver& d, api::FarPtr lpDrawMode);
api::FarPtr TranslateBrush(Driver& d, api::FarPtr lpBrush);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
