#pragma once

#include <cstdint>

#include "driver/bitmaps/dib_format.h"
#include "driver/core/driver.h"

// The one run-length routine behind both DIB entries: RLE8 and RLE4 streams decoded into a
// memory bitmap or onto the screen, and encoded from a memory bitmap through the scratch band.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// A rectangle in 32 bits, so that DIB extents added to 16-bit positions cannot wrap.
struct Area {
  int32_t left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
};

struct RunLengthCall {
  bool screen;         // the screen's PDEVICE, else a memory bitmap
  api::FarPtr device;  // as the entry was given it
  BITMAP bitmap;       // the memory bitmap's header
  bool get;
  int32_t x, y;           // the area's left column and top row
  int32_t width, height;  // in pixels
  Area clip;
  api::FarPtr drawMode;
  api::FarPtr stream;  // the encoded bits
  api::FarPtr translate;
  DibFormat dib;
};

struct RunLengthResult {
  bool accepted;   // false: the set-up refused the call, nothing was touched
  uint32_t bytes;  // a get's stream length, also stored in biSizeImage
};

RunLengthResult RunLengthDib(Driver& d, const RunLengthCall& call);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
