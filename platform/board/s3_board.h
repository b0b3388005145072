#pragma once

#include <cstdint>
#include <span>

#include "platform/board/io_device.h"
#include "platform/board/text_console.h"

namespace orvane::board {

// Firmware settings, fixed when the board is made.
struct BoardSettings {
  uint32_t videoMemoryBytes = 1u << 20;  // 1 MB or 512 KB (CRTC 36h bit 5 set for 512 KB)
  bool want256Colors = true;             // CRTC 41h bit 4
  bool colorAddressing = true;           // miscellaneous output bit 0: CRTC at 3D4h, else 3B4h
  bool strict = true;                    // a protocol violation raises at the offending access
};

// The emulated S3 86C911 board: engine, CRT controller, DAC, video memory, scan-out.
class S3Board : public IoDevice {
 public:
  explicit S3Board(const BoardSettings& settings = {});
  ~S3Board() override;

  bool claims(uint16_t port) const override;
  uint8_t read8(uint16_t port) override;
  uint16_t read16(uint16_t port) override;
  void write8(uint16_t port, uint8_t value) override;
  void write16(uint16_t port, uint16_t value) override;

  // Video BIOS side: set a mode (201h-206h, 301h, 3); false for a mode the board lacks.
  bool setMode(uint16_t mode);
  uint16_t mode() const;
  TextConsole& console();

  // Video memory as linear bytes, and the 64 KB bank the A000h window shows (CRTC 35h).
  std::span<uint8_t> videoMemory();
  uint8_t windowBank() const;

  const BoardSettings& settings() const;

 private:
  struct State;
  State* state_;
};

}  // namespace orvane::board
