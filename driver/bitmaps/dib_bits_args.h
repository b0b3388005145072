#pragma once

#include <cstdint>

#include "driver/bitmaps/dib_format.h"
#include "driver/core/driver.h"

// What MEMORYDIBBITS and the 32768-colour build's DEVICEBITMAPBITS share: their arguments,
// and their run-length form.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

struct DibBitsArgs {
  api::FarPtr lpBitmap;
  uint16_t fGet;  // 0 set, 1 get
  bool get;       // fGet not 0
  uint16_t iStart;
  uint16_t cScans;
  api::FarPtr lpDIBits;
  api::FarPtr lpBitmapInfo;
  api::FarPtr lpDrawMode;
  api::FarPtr lpTranslate;
};

DibBitsArgs ReadDibBitsArgs(api::CallContext& ctx);

// A run-length DIB against a memory bitmap: the area from column 0 and row iStart, bmWidth
// wide and cScans high, the whole bitmap the clip; palette translation stays off while the
// encoder stages the bitmap through BITBLT. A set answers cScans, a get cScans when the
// stream is not empty; a refusal 0.
// membitmap/'s run-length code defines it (membitmap/bitmap_run_length.cpp).
uint32_t BitmapRunLength(Driver& d, const DibBitsArgs& a, const BITMAP& bm, const DibFormat& f);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
