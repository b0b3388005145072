/*
 * Allocates a monochrome bitmap's header and bits, lays out the scans, and keeps both handles in
 * the BITBLT record for the later release. The record is written only once everything has
 * succeeded, so a failed call leaves its handles as they were. The release acts on any nonzero
 * handle, which means they must be zero whenever nothing is held.
 */
#include "driver/blt/temp_mono_bitmap.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint32_t kSegmentBytes = 0x10000;

}  // namespace

api::FarPtr makeTempMonoBitmap(Driver& d, BitBltRecord& rec, int width, int height) {
  api::Kernel& k = d.kernel;
  const uint16_t header = k.GlobalAlloc(api::kGlobalMoveable, sizeof(BITMAP));
  if (header == 0) return {};
  BITMAP bm{};
  bm.bmWidth = static_cast<int16_t>(width);
  bm.bmHeight = static_cast<int16_t>(height);
  // Pads to whole 16-bit words: 100 pixels become 112 bits, or 14 bytes.
  const auto widthBytes = static_cast<uint16_t>(((width + 15) & 0xFFF0) / 8);
  bm.bmWidthBytes = static_cast<int16_t>(widthBytes);
  bm.bmPlanes = 1;
  bm.bmBitsPixel = 1;
  const uint32_t size = static_cast<uint32_t>(widthBytes) * static_cast<uint32_t>(height);
  bm.bmWidthPlanes = size;
  uint32_t bitsBytes = size;
  if (size >= kSegmentBytes) {
    // Whole scans per segment; the rest of each full segment is left free.
    bm.bmSegmentIndex = static_cast<int16_t>(k.ahIncr());
    bm.bmScanSegment = static_cast<int16_t>(kSegmentBytes / widthBytes);
    bm.bmFillBytes = static_cast<int16_t>(kSegmentBytes % widthBytes);
    // 800 pixels make 100-byte scans, 655 to a segment with 36 bytes over; 1000 scans fill one
    // segment and so need 100036 bytes.
    bitsBytes += static_cast<uint32_t>(bm.bmFillBytes) *
                 static_cast<uint32_t>(height / static_cast<uint16_t>(bm.bmScanSegment));
  }
  const uint16_t bits = k.GlobalAlloc(api::kGlobalMoveable, bitsBytes);
  if (bits == 0) {
    k.GlobalFree(header);
    return {};
  }
  bm.bmBits = k.GlobalLock(bits).raw();
  const api::FarPtr at = k.GlobalLock(header);
  d.mem.store(at, bm);
  rec.tempHeader = header;
  rec.tempBits = bits;
  return at;
}

void freeTempMonoBitmap(Driver& d, BitBltRecord& rec) {
  api::Kernel& k = d.kernel;
  // Testing and clearing each handle lets this run twice without freeing a block again.
  if (rec.tempBits != 0) {
    k.GlobalUnlock(rec.tempBits);
    k.GlobalFree(rec.tempBits);
    rec.tempBits = 0;
  }
  if (rec.tempHeader != 0) {
    k.GlobalUnlock(rec.tempHeader);
    k.GlobalFree(rec.tempHeader);
    rec.tempHeader = 0;
  }
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
