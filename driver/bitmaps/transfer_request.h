#pragma once

#include <cstdint>

// The host-transfer request the bound screen-write and screen-read routines read: blt/'s
// operations fill it, the huge-bitmap walk (huge_bitmap.h) keeps its bookkeeping.
namespace orvane::driver {

#pragma pack(push, 1)

// What the bound transfer routines move: a rectangle between a memory bitmap and video memory,
// with the huge-bitmap position of its first row. The routines count scansLeft down in place.
struct HostTransfer {
  // The screen rectangle's corner: the destination of a write, the source of a read.
  int16_t screenX;
  int16_t screenY;
  int16_t memoryX;           // in pixels
  int16_t width;             // at least 1
  int16_t height;            // at least 1
  uint16_t firstScan;        // scan of the first row within its segment
  uint16_t segmentStep;      // selector distance from bmBits to the first row's segment
  uint16_t scansLeft;        // rows from the first row to its segment's end; 0: one segment
  uint16_t scansPerSegment;  // bmScanSegment of a huge bitmap, else 0
  uint8_t translate;         // bit 0: through the palette translation tables
};
static_assert(sizeof(HostTransfer) == 19);

#pragma pack(pop)

}  // namespace orvane::driver
