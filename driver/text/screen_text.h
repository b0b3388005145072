#pragma once

#include "driver/core/driver.h"
#include "driver/text/text_call.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The screen routine: effective and clip rectangles, the early refusals, opaque handling, the
// glyph cache, then the string through one of the three loops, and the default clip back.
// `drawMode` is the DRAWMODE to read (the translated copy when a translation is active).
void ScreenText(Driver& d, const TextCall& call, api::FarPtr drawMode, bool layout3);

// The visible screen: the clip of a call that gives none (the 32768-colour build's low bytes;
// each pass moves it to the high-byte twin).
inline constexpr RECT kVisibleScreen = {0, 0, static_cast<int16_t>(kBuild.screenWidth),
                                        static_cast<int16_t>(kBuild.screenHeight)};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
