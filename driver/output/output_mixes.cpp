/*
 * Prepares the engine's two mixes for a filled shape and runs the pattern fill with them:
 * LoadOutputMixes must come first, because FillWithPattern passes kKeepMixes instead of a mix of
 * its own.
 */
#include "driver/output/output_mixes.h"

#include "driver/blt/blt_state.h"
#include "driver/blt/engine_ops.h"
#include "driver/core/procedure_address.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

void LoadOutputMixes(Driver& d, int ropIndex, bool transparent, uint16_t source) {
  const uint8_t m = rop2MixTable[ropIndex & 0x0F];
  const uint8_t background = transparent ? mix::kLeave : m;
  // Waits for room for exactly the two register writes that follow.
  d.engine.WaitQueue(2);
  d.engine.out(port::kForegroundMix, static_cast<uint16_t>(m | source));
  d.engine.out(port::kBackgroundMix, static_cast<uint16_t>(background | mix::kSourceBackground));
  // Recorded without the source bits, which go only to the registers.
  d.ds.blt.outputForegroundMix = m;
  d.ds.blt.outputBackgroundMix = background;
}

void FillWithPattern(Driver& d, api::FarPtr brush, api::FarPtr drawMode, int x, int y, int width,
                     int height) {
  // Coordinates travel as 16-bit words, so they must lie within -32768 to 32767.
  const auto w = [](int v) { return static_cast<int16_t>(v); };
  d.platform.callFar(
      procedureAddress(d.ctx.cs, PatternFillFar),
      {brush, drawMode, w(x), w(y), w(width), w(height), w(x), w(y), uint16_t{kKeepMixes}});
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
