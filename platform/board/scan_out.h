#pragma once

#include "platform/board/crtc.h"
#include "platform/board/dac.h"
#include "platform/board/frame.h"
#include "platform/board/modes.h"
#include "platform/board/text_console.h"
#include "platform/board/video_memory.h"

namespace orvane::board {

struct ScanOutSource {
  const ModeInfo& mode;
  bool enhancedDisplay;  // advanced function control bit 0: the engine's screen, not VGA text
  const VideoMemory& vram;
  const Dac& dac;
  const Crtc& crtc;
  const TextConsole& console;
};

// The visible screen: through the pixel mask and the DAC at 4 and 8 bits per pixel, 5-5-5 in
// the 32768-colour mode, the hardware cursor on top; the console in text mode.
Frame renderFrame(const ScanOutSource& source);

// The size of the frame the monitor shows now.
struct FrameSize {
  int width = 0, height = 0;
  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};
FrameSize frameSize(const ScanOutSource& source);
bool showsText(const ScanOutSource& source);

// Rows [y0, y1) of the same frame as 32-bit words 0x00RRGGBB (what a host texture of
// "XRGB8888" takes), row y at out + (y - y0) * pitch words. The rows lie in the frame.
void renderRows(const ScanOutSource& source, int y0, int y1, uint32_t* out, size_t pitch);

// The screen rows [first, last) the hardware cursor's frame covers now; empty when no cursor
// is shown.
struct RowRange {
  int first = 0, last = 0;
  bool empty() const { return last <= first; }
  friend bool operator==(const RowRange&, const RowRange&) = default;
};
RowRange cursorRows(const ScanOutSource& source);

// A 6-bit DAC component as the nearest 8-bit intensity.
constexpr uint8_t expandComponent6(uint8_t c) {
  return static_cast<uint8_t>(((c & 0x3F) * 255 + 31) / 63);
}
// A 5-bit component as the nearest 8-bit intensity.
constexpr uint8_t expandComponent5(uint8_t c) {
  return static_cast<uint8_t>(((c & 0x1F) * 255 + 15) / 31);
}

}  // namespace orvane::board
