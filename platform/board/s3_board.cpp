// Placeholder until the engine lands: a board with memory, a console and a mode.
#include "platform/board/s3_board.h"

#include <vector>

namespace orvane::board {

struct S3Board::State {
  BoardSettings settings;
  std::vector<uint8_t> vram;
  TextConsole console;
  uint16_t mode = 3;
};

S3Board::S3Board(const BoardSettings& settings) : state_(new State{settings, {}, {}, 3}) {
  state_->vram.assign(settings.videoMemoryBytes, 0);
}
S3Board::~S3Board() { delete state_; }
bool S3Board::claims(uint16_t) const { return false; }
uint8_t S3Board::read8(uint16_t) { return 0xFF; }
uint16_t S3Board::read16(uint16_t) { return 0xFFFF; }
void S3Board::write8(uint16_t, uint8_t) {}
void S3Board::write16(uint16_t, uint16_t) {}
bool S3Board::setMode(uint16_t mode) {
  state_->mode = mode;
  return true;
}
uint16_t S3Board::mode() const { return state_->mode; }
TextConsole& S3Board::console() { return state_->console; }
std::span<uint8_t> S3Board::videoMemory() { return state_->vram; }
uint8_t S3Board::windowBank() const { return 0; }
const BoardSettings& S3Board::settings() const { return state_->settings; }

}  // namespace orvane::board
