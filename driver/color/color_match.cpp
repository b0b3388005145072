/*
 * Finds the reserved colour nearest to a logical colour by squared RGB distance, and turns device
 * indices back into logical colours. Both directions depend on the colour count and highest index
 * in the data segment, because reserved colours sit at the two ends of the index range.
 */
#include "driver/color/color_match.h"

#include <cstdlib>

#include "driver/color/color_state.h"
#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

uint32_t distance(const Rgb& c, uint32_t color) {
  const int dr = std::abs(c.red - redOf(color));
  const int dg = std::abs(c.green - greenOf(color));
  const int db = std::abs(c.blue - blueOf(color));
  return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

// Reserved entry of an index, or -1 for a palette entry the driver does not track.
int entryOfIndex(const DataSegment& ds, uint8_t index) {
  const int n = ds.core.reservedColorCount;
  const int max = ds.core.maxColorIndex;
  // The mask also drops the light flag that MatchColor adds at 4 bpp. With 20 colours and a
  // maximum of 255, indices 0-9 give entries 0-9, 246-255 give 10-19, and those between give -1.
  const int i = index & max;
  const int h = n / 2;
  if (i < h) return i;
  if (i >= max + 1 - h) return i - (max + 1 - n);
  return -1;
}

}  // namespace

ColorMatch MatchColor(const DataSegment& ds, uint32_t color) {
  const int n = ds.core.reservedColorCount;
  int best = n - 1;
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry tested
  // replaces it.
  uint32_t bestDistance = ~0u;
  // From the top down, so that on a tie the higher entry wins.
  for (int i = n - 1; i >= 0; --i) {
    const uint32_t d = distance(ds.color.reservedColors[i], color);
    if (d == 0) {
      best = i;
      break;
    }
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  const uint8_t light = ds.color.reservedLightFlags[best];
  uint8_t index = ds.color.reservedDacIndex[best];
  if (ds.core.bitsPerPixel == 4) index |= light;
  return {index, static_cast<uint8_t>(light ? 1 : 0), static_cast<uint8_t>(best)};
}

ColorMatchRGB MatchColorRGB(const DataSegment& ds, uint32_t color) {
  const ColorMatch m = MatchColor(ds, color);
  return {m.index, m.mono, IndexToRGB(ds, m.index)};
}

uint32_t IndexToRGB(const DataSegment& ds, uint8_t index) {
  const int entry = entryOfIndex(ds, index);
  // An untracked index is returned in the low byte under control byte FFh: 100 of 256 gives
  // 0xFF000064.
  if (entry < 0) return 0xFF000000u | (index & ds.core.maxColorIndex);
  return logicalColor(ds.color.reservedColors[entry]);
}

bool IsLightIndex(const DataSegment& ds, uint8_t index) {
  const int entry = entryOfIndex(ds, index);
  return entry >= 0 && ds.color.reservedLightFlags[entry] != 0;
}

uint32_t MatchColorFar(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const uint32_t color = args.dword();
  Driver d(ctx);
  const ColorMatch m = MatchColor(d.ds, color);
  return static_cast<uint32_t>(m.index | m.mono << 8);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
