#pragma once

#include <array>
#include <cstdint>

namespace orvane::board {

// The CRT controller: VGA registers plus the S3 extensions 30h-4Fh. Register 38h = 48h opens
// 31h-3Ah, register 39h = A0h opens 40h-4Fh; the locks guard writes only.
class Crtc {
 public:
  struct Firmware {
    bool halfMegabyte = false;  // register 36h bit 5
    bool want256Colors = true;  // register 41h bit 4
  };

  explicit Crtc(Firmware firmware) : firmware_(firmware) { powerOn(); }

  void powerOn();
  // What a BIOS mode set leaves: locks closed, engine registers on, cursor off.
  void modeSet();

  uint8_t index() const { return index_; }
  void setIndex(uint8_t index) { index_ = index; }

  uint8_t read(uint8_t index) const;
  uint8_t readData() const { return read(index_); }
  // False when the register's lock is closed; the write is then lost.
  bool write(uint8_t index, uint8_t value);
  bool writeData(uint8_t value) { return write(index_, value); }
  bool locked(uint8_t index) const;

  // Hardware cursor, as the S3 registers hold it.
  bool cursorEnabled() const { return regs_[0x45] & 0x01; }
  int cursorX() const { return ((regs_[0x46] << 8) | regs_[0x47]) & 0x7FF; }
  int cursorY() const { return ((regs_[0x48] << 8) | regs_[0x49]) & 0x7FF; }
  uint8_t cursorForeground() const { return regs_[0x4A]; }
  uint8_t cursorBackground() const { return regs_[0x4B]; }
  uint32_t cursorAddress() const { return (((regs_[0x4C] & 0x0F) << 8) | regs_[0x4D]) * 1024u; }
  int cursorOffsetX() const { return regs_[0x4E] & 0x3F; }
  int cursorOffsetY() const { return regs_[0x4F] & 0x3F; }
  uint8_t windowBank() const { return regs_[0x35] & 0x0F; }

  // The firmware strapping is the board's own and is not taken from a saved one.
  template <typename Archive>
  void serialize(Archive& a) {
    a.value(index_);
    a.bytes(regs_.data(), regs_.size());
  }

 private:
  Firmware firmware_;
  uint8_t index_ = 0;
  std::array<uint8_t, 256> regs_{};
};

}  // namespace orvane::board
