#pragma once

#include <cstdint>
#include <type_traits>

#include "driver/blt/blt_state.h"
#include "driver/builds/this_build.h"
#include "driver/color/color_state.h"
#include "driver/core/data_segment.h"
#include "driver/cursor/pointer_state.h"
#include "driver/cursor/save_screen_state.h"
#include "driver/hicolor/dib15_state.h"
#include "driver/membitmap/dib_state.h"
#include "driver/output/output_state.h"
#include "driver/text/text_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The data segment's composition: every room's part, placed by the loader in a segment of
// platform memory. Each room owns its part; entries reach them through DataSegment.
struct DataSegmentLayout {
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

static_assert(std::is_trivially_copyable_v<DataSegmentLayout> &&
              std::is_standard_layout_v<DataSegmentLayout>);
static_assert(sizeof(DataSegmentLayout) <= 0xFFFF, "a data segment holds 64 KB");

// The parts of a segment laid out here, for code that holds the whole segment.
inline DataSegment partsOf(DataSegmentLayout& layout) {
  return DataSegment::at(reinterpret_cast<uint8_t*>(&layout));
}

void initDataSegment(uint8_t* data, uint32_t size);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
