#pragma once

#include <cstdint>

// The hardware pointer's state. Interrupt-time code (MOVECURSOR, CHECKCURSOR) reads and writes
// it, one reason the data segment is fixed in memory.
namespace orvane::driver {

namespace pointer_flags {
inline constexpr uint8_t kNullShape = 0x01;
// A pointer routine owns the cursor registers; interrupt-time code touches no hardware then.
inline constexpr uint8_t kBusy = 0x02;
}  // namespace pointer_flags

// The hardware pattern: 64 x 64 units, two planes of 64 rows of 8 bytes.
inline constexpr int kPointerFrame = 64;
inline constexpr int kPointerPlaneBytes = 512;

struct PointerState {
  int16_t cursorState;  // 0: no shape; 1: a shape; 2-5: CHECKCURSOR turns the cursor on again
  uint8_t cursorFlags;  // pointer_flags; other values are temporary
  uint8_t movePending;  // a position arrived while the busy flag was held
  int16_t cursorHotX, cursorHotY;
  int16_t cursorWidth, cursorHeight;
  int16_t cursorX, cursorY;                     // last position given to PlaceCursor, not clamped
  int16_t pendingX, pendingY;                   // the latest position recorded while busy
  uint8_t cursorImage[2 * kPointerPlaneBytes];  // AND plane, then XOR plane
};

}  // namespace orvane::driver
