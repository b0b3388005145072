#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// How EngineBlt uses the scratch band: rows scratchTop .. scratchTop + scratchRows - 1 of video
// memory off the visible screen (in the 32768-colour build, columns 640-1023 of rows 64-502
// beside the screen, with their high-byte twins 1024 columns on).
//   screen destination, plan with a temporary:  T at workX, up to stripWidth columns
//   memory destination, plan with a temporary:  U (the destination) at uploadX, W at workX
//   memory destination, other plans:            W at workX
namespace orvane::driver::inline ORVANE_BUILD_NAME {

struct ScratchLayout {
  int16_t workX;       // T or W
  int16_t uploadX;     // U; meaningless without it
  int16_t stripWidth;  // widest column strip the layout holds
};

constexpr ScratchLayout scratchLayout(bool memoryDestination, bool withTemporary) {
  if constexpr (kHiColor) {
    if (memoryDestination && withTemporary) return {832, 640, 192};
    return {640, 640, static_cast<int16_t>(withTemporary ? 192 : 384)};
  }
  if (memoryDestination && withTemporary) return {512, 0, 512};
  return {0, 0, 1024};
}

// The height of the row bands a rectangle of `rows` rows is processed in. When it needs more
// rows than are free and a saved screen area holds some, they are taken back first (its
// restore then fails). 0 when the band has no rows at all.
uint16_t scratchBandRows(Driver& d, int rows);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
