/*
 * Reports the scratch rows free after any reclaim, which may still be fewer than `rows`.
 */
#include "driver/blt/scratch_band.h"

#include "driver/cursor/save_screen.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint16_t scratchBandRows(Driver& d, int rows) {
  if (rows > d.ds.core.scratchRows) ReclaimSavedRows(d);
  return d.ds.core.scratchRows;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
