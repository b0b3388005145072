#pragma once

#include <algorithm>
#include <optional>

#include "driver/core/driver.h"
#include "driver/core/records.h"

// The screen's rectangle, and clip rectangles cut to it: nothing OUTPUT draws on the screen
// may reach the off-screen memory beside or below it (glyph cache, scratch band, pointer).
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The 32768-colour build keeps the high byte of screen pixel x at engine column x + 1024.
inline constexpr int kOutputHighByteColumn = 1024;
inline constexpr int kOutputPasses = kHiColor ? 2 : 1;

inline RECT ScreenRect(const Driver& d) {
  return RECT{0, 0, static_cast<int16_t>(d.ds.core.screenWidth),
              static_cast<int16_t>(d.ds.core.screenHeight)};
}

inline bool isEmpty(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// The clip rectangle (none: the whole screen) cut to the screen.
inline RECT ClipToScreen(const Driver& d, const std::optional<RECT>& clip) {
  RECT r = ScreenRect(d);
  if (clip) {
    r.left = std::max(r.left, clip->left);
    r.top = std::max(r.top, clip->top);
    r.right = std::min(r.right, clip->right);
    r.bottom = std::min(r.bottom, clip->bottom);
  }
  return r;
}

inline RECT shifted(RECT r, int dx) {
  r.left = static_cast<int16_t>(r.left + dx);
  r.right = static_cast<int16_t>(r.right + dx);
  return r;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
