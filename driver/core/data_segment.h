#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "driver/blt/blt_state.h"
#include "driver/builds/this_build.h"
#include "driver/color/color_state.h"
#include "driver/core/records.h"
#include "driver/cursor/pointer_state.h"
#include "driver/cursor/save_screen_state.h"
#include "driver/hicolor/dib15_state.h"
#include "driver/membitmap/dib_state.h"
#include "driver/output/output_state.h"
#include "driver/text/text_state.h"
#include "platform/api/platform.h"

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

// The driver's one data segment, placed in platform memory when the module loads; far
// pointers into it are real far pointers. Each subsystem owns its own part.
struct DataSegment {
  CoreState core;
  SwitchState switching;
  ColorState color;
  TextState text;
  BltState blt;
  OutputState output;
  PointerState pointer;
  SaveScreenState saveScreen;
  DibState dib;
  HiColorDibState hicolorDib;  // used by the 32768-colour build only
};

static_assert(std::is_trivially_copyable_v<DataSegment> && std::is_standard_layout_v<DataSegment>);

void initDataSegment(uint8_t* data, uint32_t size);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
