#pragma once

#include <cstdint>

#include "driver/core/records.h"

// The save-under store's bookkeeping. Its rows are borrowed from the top of the shared scratch
// band (CoreState::scratchTop, scratchRows); whether it still holds them is bit 0 of
// CoreState::scratchBandFlags, a byte it shares with the glyph cache.
namespace orvane::driver {

namespace ssb_state {
inline constexpr uint8_t kSaved = 0x80;
inline constexpr uint8_t kLost = 0x40;  // discarded, or taken by another user of the band
}  // namespace ssb_state

inline constexpr uint16_t kSsbOwnsRows = 0x01;  // in scratchBandFlags

struct SaveScreenState {
  uint8_t ssbState;
  uint16_t ssbTop;   // first scratch row of the saved area
  uint16_t ssbRows;  // rows taken from the band
  RECT ssbRect;
  uint8_t ssbBands;      // bands the area was cut into; 0: nothing restorable
  uint16_t ssbLastBand;  // rows of the last band, 0 for a full band
};

}  // namespace orvane::driver
