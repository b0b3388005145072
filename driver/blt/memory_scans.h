#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// The scans of a memory bitmap as the memory-to-memory routines walk them, top down or bottom
// up: host pointers resolved one segment at a time, each span covering only the bytes the
// rows touch. Scan y of a huge bitmap is scan y mod bmScanSegment of segment y div
// bmScanSegment, so stepping never touches the fill bytes after a segment's last scan, and a
// segment is resolved only while rows remain in it: no selector past the bitmap is loaded.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// Where an operand's scans are and which of their bytes a call touches.
#pragma pack(push, 1)
struct ScanWindow {
  uint32_t bits;         // far pointer to the bitmap's bits
  uint16_t scanBytes;    // from one scan to the next
  uint16_t segmentStep;  // selector step between 64 KB segments; 0: one segment
  uint16_t scansPerSegment;
  int16_t firstScan;    // y of the first scan processed
  uint16_t firstByte;   // of each scan, the first byte touched
  uint16_t touchBytes;  // and how many
};
#pragma pack(pop)

class MemoryScans {
 public:
  MemoryScans(Driver& d, const ScanWindow& w, int rows, bool bottomUp)
      : d_(d), w_(w), y_(w.firstScan), left_(rows), step_(bottomUp ? -1 : 1) {
    resolve();
  }

  // Byte 0 of the current scan.
  uint8_t* scan() const { return scan_; }

  // Scans from the current one to the end of its segment, in processing order; they follow
  // each other in memory.
  int segmentLeft() const { return segmentLeft_; }

  // On by k scans (k at most segmentLeft()); nothing after the last.
  void advance(int k) {
    left_ -= k;
    if (left_ <= 0) return;
    y_ += k * step_;
    segmentLeft_ -= k;
    if (segmentLeft_ == 0) {
      resolve();
      return;
    }
    scan_ += k * step_ * static_cast<int>(w_.scanBytes);
  }
  void next() { advance(1); }

 private:
  void resolve() {
    const int perSegment = w_.segmentStep ? w_.scansPerSegment : 0x7FFF;
    const int segment = w_.segmentStep ? y_ / perSegment : 0;
    const int inSegment = w_.segmentStep ? y_ % perSegment : y_;
    const int count =
        step_ < 0 ? std::min(left_, inSegment + 1) : std::min(left_, perSegment - inSegment);
    const int lowest = step_ < 0 ? inSegment - count + 1 : inSegment;
    const api::FarPtr bits = api::FarPtr::fromRaw(w_.bits);
    const auto selector = static_cast<uint16_t>(bits.selector() + segment * w_.segmentStep);
    const uint32_t offset = bits.offset() + static_cast<uint32_t>(lowest) * w_.scanBytes;
    const uint32_t length = static_cast<uint32_t>(count - 1) * w_.scanBytes + w_.touchBytes;
    uint8_t* first =
        d_.mem.span(api::FarPtr(selector, static_cast<uint16_t>(offset + w_.firstByte)), length);
    scan_ = first - w_.firstByte +
            static_cast<ptrdiff_t>(inSegment - lowest) * static_cast<ptrdiff_t>(w_.scanBytes);
    segmentLeft_ = count;
  }

  Driver& d_;
  ScanWindow w_;
  int y_;
  int left_;
  int step_;
  int segmentLeft_ = 0;
  uint8_t* scan_ = nullptr;
};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
