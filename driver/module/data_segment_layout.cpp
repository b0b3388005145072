/*
 * Records the size of the composed data segment and the byte offset of each part, computed from
 * the structure so they follow its layout.
 */
#include "driver/module/data_segment_layout.h"

#include <cstddef>

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Filled by position, so the order must follow SegmentMap's members.
const SegmentMap kSegmentMap = {
    sizeof(DataSegmentLayout),
    offsetof(DataSegmentLayout, core),
    offsetof(DataSegmentLayout, switching),
    offsetof(DataSegmentLayout, color),
    offsetof(DataSegmentLayout, text),
    offsetof(DataSegmentLayout, blt),
    offsetof(DataSegmentLayout, output),
    offsetof(DataSegmentLayout, pointer),
    offsetof(DataSegmentLayout, saveScreen),
    offsetof(DataSegmentLayout, dib),
    offsetof(DataSegmentLayout, hicolorDib),
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
