#include "driver/core/engine.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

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
  if (rect.left > rect.right - 1 || rect.top > rect.bottom - 1) return false;
  WaitQueue(4);
  out(port::kMultifunction, static_cast<uint16_t>(mf::kClipLeft | (rect.left & 0x0FFF)));
  out(port::kMultifunction, static_cast<uint16_t>(mf::kClipTop | (rect.top & 0x0FFF)));
  out(port::kMultifunction, static_cast<uint16_t>(mf::kClipRight | ((rect.right - 1) & 0x0FFF)));
  out(port::kMultifunction, static_cast<uint16_t>(mf::kClipBottom | ((rect.bottom - 1) & 0x0FFF)));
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

}  // namespace orvane::driver::ORVANE_BUILD_NAME
