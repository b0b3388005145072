/*
 * Paces writes to the accelerator by polling its status port, and programs its clip and CRTC
 * registers. out() itself does not wait, so a caller reserves queue entries with WaitQueue before
 * a burst, as SetEngineClip does for its four writes.
 */
#include "driver/core/engine.h"

#include <algorithm>

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The bit tested is 8 - n, and it stays set while fewer than n entries are free: n = 4 tests 0x10,
// n = 8 tests 0x01. n = 0 would test 0x100, which is kDataReady.
void Engine::WaitQueue(int n) {
  const uint16_t bit = static_cast<uint16_t>(1u << (8 - n));
  while (ports_.in16(port::kStatus) & bit) {
  }
}

void Engine::WaitIdle() {
  while (ports_.in16(port::kStatus) & status::kBusy) {
  }
}

void Engine::WaitReadData() {
  while (!(ports_.in16(port::kStatus) & status::kDataReady)) {
  }
}

bool Engine::SetEngineClip(const RECT& rect) {
  // The registers hold 12 bits: a negative edge or one past the grid would wrap around.
  const int left = std::max<int>(rect.left, 0);
  const int top = std::max<int>(rect.top, 0);
  const int right = std::min<int>(rect.right, grid_.width);
  const int bottom = std::min<int>(rect.bottom, grid_.height);
  // Tested before WaitQueue, so an empty rectangle costs no wait. {-5, 0, 100, 50} passes and is
  // written as 0, 0, 99, 49.
  if (left > right - 1 || top > bottom - 1) return false;
  WaitQueue(4);
  out(port::kMultifunction, static_cast<uint16_t>(mf::kClipLeft | left));
  out(port::kMultifunction, static_cast<uint16_t>(mf::kClipTop | top));
  out(port::kMultifunction, static_cast<uint16_t>(mf::kClipRight | (right - 1)));
  out(port::kMultifunction, static_cast<uint16_t>(mf::kClipBottom | (bottom - 1)));
  return true;
}

void Engine::writeCrtc(uint8_t index, uint8_t value, uint16_t indexPort) {
  ports_.out8(indexPort, index);
  ports_.out8(static_cast<uint16_t>(indexPort + 1), value);
}

uint8_t Engine::readCrtc(uint8_t index, uint16_t indexPort) {
  ports_.out8(indexPort, index);
  return ports_.in8(static_cast<uint16_t>(indexPort + 1));
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
