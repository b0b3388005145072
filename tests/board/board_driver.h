#pragma once

#include <cstdint>
#include <vector>

#include "platform/board/s3_board.h"

namespace orvane::board::testkit {

// Drives the board the way a careful driver does: every register write after a wait for a
// free queue entry, reads of pixel data only after the status has shown data ready.
class BoardDriver {
 public:
  static constexpr uint16_t kStatus = 0x9AE8;

  explicit BoardDriver(S3Board& board) : board_(board) {}

  S3Board& board() { return board_; }

  uint16_t in16(uint16_t port) { return board_.read16(port); }
  uint8_t in8(uint16_t port) { return board_.read8(port); }
  void out16(uint16_t port, uint16_t v) { board_.write16(port, v); }
  void out8(uint16_t port, uint8_t v) { board_.write8(port, v); }

  void waitQueue(int n) {
    while (board_.read16(kStatus) & (1u << (8 - n))) {
    }
  }
  void waitIdle() {
    while (board_.read16(kStatus) & 0x0200) {
    }
  }
  void waitReadData() {
    while (!(board_.read16(kStatus) & 0x0100)) {
    }
  }

  // One engine register write, preceded by its wait.
  void reg(uint16_t port, uint16_t v) {
    waitQueue(1);
    out16(port, v);
  }
  void multifunction(int index, uint16_t value) {
    reg(0xBEE8, static_cast<uint16_t>((index << 12) | (value & 0x0FFF)));
  }
  // Inclusive scissors.
  void clip(int left, int top, int right, int bottom) {
    multifunction(2, static_cast<uint16_t>(left));
    multifunction(1, static_cast<uint16_t>(top));
    multifunction(4, static_cast<uint16_t>(right));
    multifunction(3, static_cast<uint16_t>(bottom));
  }
  void rect(int x, int y, int width, int height) {
    reg(0x86E8, static_cast<uint16_t>(x));
    reg(0x82E8, static_cast<uint16_t>(y));
    reg(0x96E8, static_cast<uint16_t>(width - 1));
    multifunction(0, static_cast<uint16_t>(height - 1));
  }
  void command(uint16_t word) { reg(0x9AE8, word); }

  void solidFill(int x, int y, int width, int height, uint8_t color, uint16_t mix = 0x27) {
    reg(0xA6E8, color);
    reg(0xBAE8, mix);
    multifunction(0xA, 0x000);
    rect(x, y, width, height);
    command(0x40B3);
  }

  void sendWords(const std::vector<uint16_t>& words) {
    board_.writeString16(0xE2E8, words.data(), words.size());
  }
  void sendBytes(const std::vector<uint8_t>& bytes) {
    board_.writeString8(0xE2E8, bytes.data(), bytes.size());
  }
  std::vector<uint16_t> readWords(size_t n) {
    waitReadData();
    std::vector<uint16_t> out(n);
    board_.readString16(0xE2E8, out.data(), n);
    return out;
  }

 private:
  S3Board& board_;
};

// A board in one of the video BIOS modes, strict as every test runs it.
inline BoardSettings strictSettings(uint32_t memory = 1u << 20) {
  BoardSettings s;
  s.videoMemoryBytes = memory;
  s.strict = true;
  return s;
}

}  // namespace orvane::board::testkit
