/*
 * Keeps the controller as 256 plain bytes and applies the locks and the two fixed registers at
 * access time: write asks locked first, while read ignores the locks.
 */
#include "platform/board/crtc.h"

namespace orvane::board {

namespace {
constexpr uint8_t kChipId = 0x81;  // 86C911
constexpr uint8_t kLock1 = 0x38, kLock1Key = 0x48;
constexpr uint8_t kLock2 = 0x39, kLock2Key = 0xA0;
}  // namespace

void Crtc::powerOn() {
  regs_.fill(0);
  index_ = 0;
  regs_[0x41] = firmware_.want256Colors ? 0x10 : 0x00;
  modeSet();
}

void Crtc::modeSet() {
  // Zero equals neither key, so this closes both ranges; the array is written directly and passes
  // no lock.
  regs_[kLock1] = 0;
  regs_[kLock2] = 0;
  regs_[0x40] |= 0x01;
  regs_[0x45] &= static_cast<uint8_t>(~0x01);
}

uint8_t Crtc::read(uint8_t index) const {
  switch (index) {
    case 0x30: return kChipId;
    case 0x36: return static_cast<uint8_t>(0x0E | (firmware_.halfMegabyte ? 0x20 : 0x00));
    default: return regs_[index];
  }
}

bool Crtc::locked(uint8_t index) const {
  // The two key registers are exempt, otherwise a closed lock could not be opened again.
  if (index >= 0x31 && index <= 0x3A && index != kLock1 && index != kLock2)
    return regs_[kLock1] != kLock1Key;
  if (index >= 0x40 && index <= 0x4F) return regs_[kLock2] != kLock2Key;
  return false;
}

bool Crtc::write(uint8_t index, uint8_t value) {
  if (locked(index)) return false;
  // The chip id and the memory-size strapping cannot be changed.
  if (index == 0x30 || index == 0x36) return true;
  regs_[index] = value;
  return true;
}

}  // namespace orvane::board
