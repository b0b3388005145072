#pragma once

#include <cstdint>

#include "driver/bitmaps/huge_object.h"
#include "driver/membitmap/dib_colors.h"
#include "platform/api/memory_access.h"

// The scan routines of MEMORYDIBBITS: one DIB scan against one bitmap scan, chosen once per
// call from a table of sixteen by direction, DIB pixel size (packed or 24-bit), monochrome
// bitmap and depth. Each entry has a plain routine, for a DIB scan inside one segment, and a
// crossing routine for a scan that a 64 KB boundary cuts.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

struct ScanJob {
  int width;    // pixels converted per scan: min(biWidth, bmWidth)
  int bmWidth;  // pixels of the bitmap scan; a set keeps columns width ... bmWidth - 1
  int dibBits;  // 1, 4, 8 or 24
  uint32_t dibScanBytes;
  const uint8_t* table;  // the 256-byte scan translation table
  const uint8_t* wide;   // 24-bit gets: four bytes per device index (blue, green, red, -)
  TrueColor* trueColor;  // 24-bit sets
  bool identity;         // the table maps every value to itself
  uint8_t* gather;       // dibScanBytes of scratch for the crossing routines
};

// dib: the DIB scan (read on a set, written whole on a get); row: the bitmap scan's bytes.
using PlainScan = void (*)(const ScanJob&, uint8_t* dib, uint8_t* row);
// The same for a DIB scan that starts at `scan` and crosses a segment boundary.
using CrossingScan = void (*)(const ScanJob&, api::MemoryAccess&, const HugeCursor& scan,
                              uint8_t* row);

struct ScanRoutines {
  PlainScan plain;
  CrossingScan crossing;
};

// Bits of the routine index.
inline constexpr unsigned kScanMono = 1;
inline constexpr unsigned kScanPacked = 2;
inline constexpr unsigned kScanGet = 4;
inline constexpr unsigned kScanSixteen = 8;

const ScanRoutines& ScanRoutinesAt(unsigned index);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
