#pragma once

#include <cstdint>

#include "driver/core/records.h"

// The DIB code's part of the data segment: what it hands other modules and entries by far
// pointer.
namespace orvane::driver {

struct DibState {
  // GetModuleHandle's argument when the 24-bit paths fetch GDI's colour routine.
  char gdiModuleName[4] = {'G', 'D', 'I', 0};
  // The drawing mode a monochrome bitmap is staged with before it is encoded: black text,
  // white background, whatever the caller's drawing mode says.
  DRAWMODE monoStagingDrawMode;
  // The screen as the destination of that staging.
  BITMAP screenDevice;
};

}  // namespace orvane::driver
