#include "driver/bitmaps/dib_bits_args.h"
#include "driver/color/color_state.h"
#include "driver/membitmap/run_length.h"

// The run-length form of MEMORYDIBBITS and of drv32k's DEVICEBITMAPBITS, which both reach
// through its declaration in bitmaps/.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint32_t BitmapRunLength(Driver& d, const DibBitsArgs& a, const BITMAP& bm, const DibFormat& f) {
  RunLengthCall call{};
  call.screen = false;
  call.device = a.lpBitmap;
  call.bitmap = bm;
  call.get = a.get;
  call.x = 0;
  call.y = a.iStart;
  call.width = bm.bmWidth;
  call.height = a.cScans;
  call.clip = {0, 0, bm.bmWidth, bm.bmHeight};
  call.drawMode = a.lpDrawMode;
  call.stream = a.lpDIBits;
  call.translate = a.lpTranslate;
  call.dib = f;
  uint8_t& flags = d.ds.color.translationFlags;
  const uint8_t saved = flags;
  flags = static_cast<uint8_t>(flags & ~kXlatActive);
  const RunLengthResult r = RunLengthDib(d, call);
  flags = saved;
  if (!r.accepted) return 0;
  if (a.get && r.bytes == 0) return 0;
  return a.cScans;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
