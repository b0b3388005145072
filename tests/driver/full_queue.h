#pragma once

#include <cstdint>

#include "platform/board/s3_board.h"

namespace orvane::testkit {

// The hard start for a driver entry: the queue full of earlier work and no entry granted by
// the last status read, so every write of the entry must be paid for by its own waits. Fills
// the queue with writes of the write mask it already holds.
inline void fillEngineQueue(board::S3Board& b) {
  while (b.read16(0x9AE8) & 0x0200) {
  }
  const uint16_t mask = b.engineRegisters().writeMask;
  for (int i = 0; i < 8; ++i) b.write16(0xAAE8, mask);
}

}  // namespace orvane::testkit
