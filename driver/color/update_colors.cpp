#include "driver/color/update_colors.h"

#include <algorithm>

#include "driver/core/driver.h"
#include "driver/core/line_buffer.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

void drainReadData(Engine& e) {
  while (e.ports().in16(port::kStatus) & status::kDataReady) e.ports().in16(port::kPixelData);
}

// Both times within what the last wait freed: after the queue was emptied and two writes,
// and after a row's write command.
void setMixes(Engine& e, uint16_t mix) {
  e.out(port::kForegroundMix, mix);
  e.out(port::kBackgroundMix, mix);
}

}  // namespace

uint32_t UPDATECOLORS(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const int startX = args.sword();
  const int startY = args.sword();
  const int extX = args.sword();
  const int extY = args.sword();
  const api::FarPtr lpTranslate = args.farPtr();
  Driver d(ctx);
  CoreState& core = d.ds.core;
  // Only a 256-colour screen has pixels that name palette entries.
  if (core.deviceEnabled != 1 || core.bitsPerPixel != 8 || lpTranslate.isNull()) return 0;

  // The rows of the rectangle that lie on the screen, each no wider than the line buffer.
  const int left = std::max(startX, 0);
  const int top = std::max(startY, 0);
  const int right =
      std::min({startX + extX, static_cast<int>(core.screenWidth), left + kLineBufferBytes});
  const int bottom = std::min(startY + extY, static_cast<int>(core.screenHeight));
  const int width = right - left;

  // The line buffer is where the large glyphs would be kept.
  core.scratchBandFlags &= static_cast<uint16_t>(~kLargeGlyphsInBand);
  uint8_t table[256];
  const uint8_t* entries = d.mem.span(lpTranslate, 512);
  for (int i = 0; i < 256; ++i) table[i] = entries[2 * i];

  Engine& e = d.engine;
  e.WaitQueue(8);
  e.out(port::kReadMask, 0xFF);
  e.out(port::kWriteMask, 0xFF);
  drainReadData(e);
  setMixes(e, mix::kSourceHost | mix::kReplace);

  // The row lives in the large-font directory, which is why the call gives up the large glyphs.
  uint8_t* line = LineBuffer(d);
  const int words = (width + 1) / 2;
  uint16_t units[kLineBufferBytes / 2];
  for (int y = top; width > 0 && y < bottom; ++y) {
    e.WaitQueue(5);
    e.out(port::kCurrentX, static_cast<uint16_t>(left));
    e.out(port::kCurrentY, static_cast<uint16_t>(y));
    e.out(port::kMajorAxisCount, static_cast<uint16_t>(width - 1));
    e.out(port::kMultifunction, mf::kMinorAxisCount);
    e.out(port::kCommand, command::kReadRow);
    e.WaitReadData();
    // Two pixels a word, the left one in the low byte; an odd last word brings one pixel.
    e.ports().insw(port::kPixelData, units, static_cast<size_t>(words));
    for (int k = 0; k < width; ++k) {
      const uint16_t unit = units[k / 2];
      line[k] = table[(k & 1) ? unit >> 8 : unit & 0xFF];
    }

    // Data ready means the queue has run up to the read command: it is empty.
    e.out(port::kCurrentX, static_cast<uint16_t>(left));
    e.out(port::kCurrentY, static_cast<uint16_t>(y));
    e.out(port::kCommand, command::kWriteRow);
    e.WaitQueue(1);
    for (int k = 0; k < words; ++k) {
      const int a = 2 * k;
      units[k] = static_cast<uint16_t>(line[a] | (a + 1 < width ? line[a + 1] << 8 : 0));
    }
    e.ports().outsw(port::kPixelData, units, static_cast<size_t>(words));
  }

  setMixes(e, mix::kSourceForeground | mix::kReplace);
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
