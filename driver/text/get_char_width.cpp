/*
 * Fills the caller's buffer with one 16-bit advance per code. A fixed-pitch font repeats a single
 * width; otherwise three runs follow in order, for codes below, inside and above the font's range,
 * sharing one write position.
 */
#include "driver/text/get_char_width.h"

#include <algorithm>

#include "driver/core/driver.h"
#include "driver/core/win_flags.h"
#include "driver/text/text_call.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint32_t GETCHARWIDTH(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  args.farPtr();  // the destination is not used
  const api::FarPtr lpBuffer = args.farPtr();
  const int first = args.sword();
  const int last = args.sword();
  const api::FarPtr lpFont = args.farPtr();
  Driver d(ctx);
  if (last - first < 0) return 0;
  const int n = last - first + 1;
  FontView font;
  // Only the font's segment counts: FONTINFO is at 42h of it.
  if (!font.open(d.mem, api::FarPtr(lpFont.selector(), fontinfo::kInfoOffset),
                 protectedOn386(d.kernel.winFlags())))
    return 0;
  if (unitsInSegment(d.mem, lpBuffer, n, 2) != n) return 0;
  uint8_t* out = d.mem.span(lpBuffer, static_cast<uint32_t>(2 * n));
  int at = 0;
  auto put = [&](int count, auto widthOf) {
    for (int k = 0; k < count; ++k, ++at) {
      const auto w = static_cast<uint16_t>(widthOf(k));
      out[2 * at] = static_cast<uint8_t>(w);
      out[2 * at + 1] = static_cast<uint8_t>(w >> 8);
    }
  };
  if (font.pixWidth() != 0) {
    put(n, [&](int) { return font.pixWidth(); });
    return 1;
  }
  const int dflt = font.width(font.defaultChar());
  // For a font of 32 to 255 and codes 30 to 34, below is 2, index 0 and inside 3; codes 40 to 42
  // give below 0 and index 8.
  const int below = std::min(n, std::max(font.firstChar() - first, 0));
  put(below, [&](int) { return dflt; });
  const int index = below > 0 ? 0 : first - font.firstChar();
  const int inside = std::min(n - at, (font.lastChar() - font.firstChar()) - index + 1);
  // When the range starts past the last character, inside is zero or negative and the final run
  // gives every code the default width.
  if (inside > 0) put(inside, [&](int k) { return font.width(index + k); });
  put(n - at, [&](int) { return dflt; });
  return 1;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
