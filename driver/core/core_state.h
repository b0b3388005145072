#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "driver/core/records.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Driver-wide state of the core.
struct CoreState {
  uint16_t screenWidth, screenHeight;
  uint16_t deviceEnabled;
  uint16_t stackAliasSelector;
  uint16_t codeAlias;
  uint8_t bitsPerPixel;
  uint8_t maxColorIndex;
  uint8_t reservedColorCount;
  uint8_t videoMemory1MB;
  uint8_t textRows;
  uint8_t bannerShown;
  uint8_t bindingDone;
  uint8_t dosMajor, dosMinor;
  uint16_t crtcIndexPort;  // as the depth decision found it (3D4h or 3B4h)
  RECT engineClipRect;
  uint16_t scratchTop, scratchRows;
  uint16_t scratchBandFlags;
  uint32_t boundRoutines[5];  // far pointers: screen write, screen read, pixel, scanline, polyline
  uint32_t extTextOutRoutine;
  // Texts handed to DOS and KERNEL by far pointer.
  char bannerProduct[72];
  char bannerNotice[160];
  char userModuleName[8];
};

// The screen-switch hook's state.
struct SwitchState {
  uint8_t switchFlags;  // bit 0: the INT 2Fh hook is installed
  uint8_t repaintDisabled;
  uint8_t repaintPending;
  uint32_t previousInt2F;  // far pointer
  uint32_t repaintProc;    // far pointer
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
