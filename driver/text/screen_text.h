#pragma once

#include <cstdint>

#include "driver/core/driver.h"
#include "driver/text/text_call.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The screen routine: effective and clip rectangles, the early refusals, opaque handling, the
// glyph cache, then the string through one of the three loops, and the default clip back.
// `drawMode` is the DRAWMODE to read (the translated copy when a translation is active).
void ScreenText(Driver& d, const TextCall& call, api::FarPtr drawMode, bool layout3);

// Columns from the call's x to past the last cell the screen loops would draw (their pen
// rules, the break steps and the opaque box included), in 32 bits: [lo, hi).
void CellSpan(const FontView& font, const TextRun& run, const DRAWMODE& dm, int x, int64_t& lo,
              int64_t& hi);

// The visible screen: the clip of a call that gives none (the 32768-colour build's low bytes;
// each pass moves it to the high-byte twin).
inline constexpr RECT kVisibleScreen = {0, 0, static_cast<int16_t>(kBuild.screenWidth),
                                        static_cast<int16_t>(kBuild.screenHeight)};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
