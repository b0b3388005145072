#pragma once

#include <cstdint>

#include "driver/bitmaps/transfer_request.h"
#include "driver/core/records.h"
#include "platform/api/far_ptr.h"

// Where the scans of a memory bitmap lie. A scan never straddles a segment; scan y of a huge
// bitmap is scan y mod bmScanSegment of segment y div bmScanSegment.
namespace orvane::driver {

// The huge-bitmap position of scan y, into the request's bookkeeping fields.
inline void ComputeHugeBookkeeping(const BITMAP& bm, int y, HostTransfer& t) {
  if (bm.bmSegmentIndex == 0) {
    t.firstScan = static_cast<uint16_t>(y);
    t.segmentStep = 0;
    t.scansLeft = 0;
    t.scansPerSegment = 0;
    return;
  }
  const int perSegment = static_cast<uint16_t>(bm.bmScanSegment);
  t.firstScan = static_cast<uint16_t>(y % perSegment);
  t.segmentStep =
      static_cast<uint16_t>((y / perSegment) * static_cast<uint16_t>(bm.bmSegmentIndex));
  t.scansLeft = static_cast<uint16_t>(perSegment - t.firstScan);
  t.scansPerSegment = static_cast<uint16_t>(perSegment);
}

// Column 0 of the scan the bookkeeping points at; scanBytes is the length of one scan.
inline api::FarPtr FirstScanAddress(const BITMAP& bm, const HostTransfer& t, uint32_t scanBytes) {
  const api::FarPtr bits = api::FarPtr::fromRaw(bm.bmBits);
  return api::FarPtr(static_cast<uint16_t>(bits.selector() + t.segmentStep),
                     static_cast<uint16_t>(bits.offset() + t.firstScan * scanBytes));
}

// Steps from scan to scan. Scans left is counted down after every row; at the end of a segment
// of a huge bitmap it goes on at the start of the next segment, but only while rows remain, so
// no selector past the bitmap is ever formed, let alone loaded.
class ScanWalker {
 public:
  ScanWalker(api::FarPtr first, uint32_t scanBytes, uint16_t& scansLeft, uint16_t scansPerSegment,
             uint16_t selectorStep)
      : scan_(first),
        scanBytes_(scanBytes),
        scansLeft_(scansLeft),
        perSegment_(scansPerSegment),
        selectorStep_(selectorStep) {}

  api::FarPtr at() const { return scan_; }

  // After a row; rowsRemain says whether another one follows.
  void next(bool rowsRemain) {
    if (perSegment_ != 0 && --scansLeft_ == 0) {
      if (!rowsRemain) return;
      scansLeft_ = perSegment_;
      scan_ = api::FarPtr(static_cast<uint16_t>(scan_.selector() + selectorStep_), 0);
      return;
    }
    if (rowsRemain) scan_ = scan_ + static_cast<int32_t>(scanBytes_);
  }

 private:
  api::FarPtr scan_;
  uint32_t scanBytes_;
  uint16_t& scansLeft_;
  uint16_t perSegment_;
  uint16_t selectorStep_;
};

}  // namespace orvane::driver
