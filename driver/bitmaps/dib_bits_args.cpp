/*
 * Pulls the bitmap-bits call's arguments off the frame one after another; the order of the reads
 * decides which field receives which argument.
 */
#include "driver/bitmaps/dib_bits_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

DibBitsArgs ReadDibBitsArgs(api::CallContext& ctx) {
  api::FrameArgs a(ctx);
  DibBitsArgs r;
  r.lpBitmap = a.farPtr();
  r.fGet = a.word();
  r.get = r.fGet != 0;
  r.iStart = a.word();
  r.cScans = a.word();
  r.lpDIBits = a.farPtr();
  r.lpBitmapInfo = a.farPtr();
  r.lpDrawMode = a.farPtr();
  r.lpTranslate = a.farPtr();
  return r;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
