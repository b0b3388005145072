#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "driver/core/core_state.h"

// The parts of the data segment: each room defines its own, in its own state header; code
// that reads a part includes that header. The segment is laid out by the module that
// assembles the rooms (module/data_segment_layout.h).
namespace orvane::driver {
struct ColorState;
struct TextState;
struct BltState;
struct OutputState;
struct PointerState;
struct SaveScreenState;
struct DibState;
}  // namespace orvane::driver

namespace orvane::driver::inline ORVANE_BUILD_NAME {

struct HiColorDibState;

// Where each part lies in the segment, and its size; defined by the module's layout.
struct SegmentMap {
  uint32_t bytes;
  uint16_t core, switching, color, text, blt, output, pointer, saveScreen, dib, hicolorDib;
};
extern const SegmentMap kSegmentMap;

// The driver's one data segment as an entry reaches it (through the DS the platform passes):
// a reference to each part, so that far pointers into it are real far pointers and no room
// needs to know the parts above it.
struct DataSegment {
  uint8_t* base;
  CoreState& core;
  SwitchState& switching;
  ColorState& color;
  TextState& text;
  BltState& blt;
  OutputState& output;
  PointerState& pointer;
  SaveScreenState& saveScreen;
  DibState& dib;
  HiColorDibState& hicolorDib;  // used by the 32768-colour build only

  // The segment whose first byte is at `base`.
  static DataSegment at(uint8_t* base) {
    const SegmentMap& m = kSegmentMap;
    return {base,
            part<CoreState>(base, m.core),
            part<SwitchState>(base, m.switching),
            part<ColorState>(base, m.color),
            part<TextState>(base, m.text),
            part<BltState>(base, m.blt),
            part<OutputState>(base, m.output),
            part<PointerState>(base, m.pointer),
            part<SaveScreenState>(base, m.saveScreen),
            part<DibState>(base, m.dib),
            part<HiColorDibState>(base, m.hicolorDib)};
  }

 private:
  template <typename Part>
  static Part& part(uint8_t* base, uint16_t offset) {
    return *reinterpret_cast<Part*>(base + offset);
  }
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
