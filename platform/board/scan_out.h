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

// A 6-bit DAC component as the nearest 8-bit intensity.
constexpr uint8_t expandComponent6(uint8_t c) {
  return static_cast<uint8_t>(((c & 0x3F) * 255 + 31) / 63);
}
// A 5-bit component as the nearest 8-bit intensity.
constexpr uint8_t expandComponent5(uint8_t c) {
  return static_cast<uint8_t>(((c & 0x1F) * 255 + 15) / 31);
}

}  // namespace orvane::board
