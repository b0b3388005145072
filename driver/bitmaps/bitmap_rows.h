#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/bitmaps/dib_format.h"
#include "driver/bitmaps/dib_pixels.h"
#include "driver/bitmaps/huge_object.h"
#include "platform/api/memory_access.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// A bitmap's scans, visited from a row upward (toward row 0), no row below `lowest`: one span
// for each run of scans that one segment holds, each scan's BitmapRowBytes at its start.
class BitmapRowsUp {
 public:
  BitmapRowsUp(api::MemoryAccess& mem, const BITMAP& bm, int lowest)
      : mem_(mem),
        bm_(bm),
        lowest_(lowest),
        rowBytes_(BitmapRowBytes(bm)),
        scanBytes_(BitmapScanBytes(bm)) {}

  uint8_t* row(int y) {
    if (y < first_ || y > last_) {
      const int perSegment = bm_.bmSegmentIndex ? static_cast<uint16_t>(bm_.bmScanSegment) : 0;
      first_ = std::max(perSegment ? y - y % perSegment : 0, lowest_);
      last_ = y;
      base_ = mem_.span(BitmapScanAddress(bm_, first_, scanBytes_),
                        static_cast<uint32_t>(last_ - first_) * scanBytes_ + rowBytes_);
    }
    return base_ + static_cast<uint32_t>(y - first_) * scanBytes_;
  }

 private:
  api::MemoryAccess& mem_;
  const BITMAP& bm_;
  int lowest_;
  uint32_t rowBytes_;
  uint32_t scanBytes_;
  int first_ = 1, last_ = 0;
  uint8_t* base_ = nullptr;
};

// Whether rows lo ... hi of the bitmap, each its BitmapRowBytes, lie inside their segments:
// one test for each run of rows one segment holds.
inline bool BitmapRowsInside(api::MemoryAccess& mem, const BITMAP& bm, int lo, int hi) {
  const uint32_t rowBytes = BitmapRowBytes(bm), scanBytes = BitmapScanBytes(bm);
  const int perSegment = bm.bmSegmentIndex ? static_cast<uint16_t>(bm.bmScanSegment) : 0;
  for (int y = lo; y <= hi;) {
    const int last = perSegment ? std::min(hi, y - y % perSegment + perSegment - 1) : hi;
    // The offset taken wide: in a bitmap of one segment it must not wrap.
    HostTransfer t{};
    ComputeHugeBookkeeping(bm, y, t);
    const api::FarPtr bits = api::FarPtr::fromRaw(bm.bmBits);
    const uint64_t offset = bits.offset() + uint64_t{t.firstScan} * scanBytes;
    if (!SegmentHolds(mem, static_cast<uint16_t>(bits.selector() + t.segmentStep), offset,
                      uint64_t{static_cast<uint32_t>(last - y)} * scanBytes + rowBytes))
      return false;
    y = last + 1;
  }
  return true;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
