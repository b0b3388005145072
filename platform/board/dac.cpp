/*
 * Stores and returns colours one component at a time. Writes gather in pending_ and reach the
 * table only with the third component, so a half-written entry keeps its old colour, while reads
 * come straight from the table. Each direction has its own index and component counter.
 */
#include "platform/board/dac.h"

namespace orvane::board {

namespace {
// Flips every other bit, so a corrupted component never equals what was written.
constexpr uint8_t kCorruption = 0x2A;
}  // namespace

void Dac::loadDefaultPalette() {
  // The sixteen text colours, then a 6x6x6 cube and a grey ramp; the driver loads its own.
  static constexpr uint8_t kText[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                           {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                           {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                           {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) entries_[i] = {kText[i][0], kText[i][1], kText[i][2]};
  int i = 16;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries_[i++] = {static_cast<uint8_t>(r * 63 / 5), static_cast<uint8_t>(g * 63 / 5),
                         static_cast<uint8_t>(b * 63 / 5)};
  // The cube fills entries 16 to 231, which leaves 24 greys: k runs from 0 to 23 and the last
  // level is 63.
  for (int k = 0; i < 256; ++i, ++k) {
    const auto level = static_cast<uint8_t>(k * 63 / 23);
    entries_[i] = {level, level, level};
  }
  mask_ = 0xFF;
  writeIndex_ = readIndex_ = 0;
  writeComponent_ = readComponent_ = 0;
  readMode_ = false;
}

void Dac::writeData(uint8_t value) {
  uint8_t component = value & 0x3F;
  if (faults_ > 0) {
    --faults_;
    // The pattern fits in six bits, so the result is still a valid component: 0 is stored as 42.
    component ^= kCorruption;
  }
  pending_[writeComponent_++] = component;
  if (writeComponent_ == 3) {
    entries_[writeIndex_] = {pending_[0], pending_[1], pending_[2]};
    // The index is eight bits wide, so entry 255 is followed by entry 0.
    ++writeIndex_;
    writeComponent_ = 0;
  }
}

uint8_t Dac::readData() {
  const DacEntry& e = entries_[readIndex_];
  const uint8_t component = readComponent_ == 0 ? e.red : readComponent_ == 1 ? e.green : e.blue;
  if (++readComponent_ == 3) {
    ++readIndex_;
    readComponent_ = 0;
  }
  return component;
}

}  // namespace orvane::board
