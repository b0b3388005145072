/*
 * Builds temporary bitmaps from two global blocks, one for the header and one for the bits, and
 * releases them by handle. Locking waits until both allocations have succeeded, so a failure has
 * at most an unlocked header to free. The monochrome pair wraps the general one and keeps its
 * handles in the BITBLT record between the two calls.
 */
#include "driver/blt/temp_bitmap.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint32_t kSegmentBytes = 0x10000;

// Clearing the handle turns a second release into a no-op.
void release(api::Kernel& k, uint16_t& handle) {
  if (handle == 0) return;
  k.GlobalUnlock(handle);
  k.GlobalFree(handle);
  handle = 0;
}

}  // namespace

TempBitmap makeTempBitmap(Driver& d, int width, int height, uint8_t planes, uint8_t bitsPixel) {
  api::Kernel& k = d.kernel;
  TempBitmap t;
  const uint16_t header = k.GlobalAlloc(api::kGlobalMoveable, sizeof(BITMAP));
  if (header == 0) return t;
  BITMAP bm{};
  bm.bmWidth = static_cast<int16_t>(width);
  bm.bmHeight = static_cast<int16_t>(height);
  // Rounds the bits up to whole 16-bit words: 17 pixels of 1 bit take 4 bytes, 17 of 8 bits take
  // 18.
  const auto widthBytes = static_cast<uint16_t>(((width * bitsPixel + 15) & 0xFFF0) / 8);
  bm.bmWidthBytes = static_cast<int16_t>(widthBytes);
  bm.bmPlanes = planes;
  bm.bmBitsPixel = bitsPixel;
  const uint32_t scan = static_cast<uint32_t>(widthBytes) * planes;
  const uint32_t size = scan * static_cast<uint32_t>(height);
  bm.bmWidthPlanes = size;
  uint32_t bitsBytes = size;
  if (size >= kSegmentBytes) {
    // Whole scans per segment; the rest of each full segment is left free.
    bm.bmSegmentIndex = static_cast<int16_t>(k.ahIncr());
    bm.bmScanSegment = static_cast<int16_t>(kSegmentBytes / scan);
    bm.bmFillBytes = static_cast<int16_t>(kSegmentBytes % scan);
    // Adds the gap once for each full segment. Scans of 1000 bytes fit 65 to a segment with 536
    // bytes over, so 100 scans need 100000 + 536 bytes.
    bitsBytes += static_cast<uint32_t>(bm.bmFillBytes) *
                 static_cast<uint32_t>(height / static_cast<uint16_t>(bm.bmScanSegment));
  }
  const uint16_t bits = k.GlobalAlloc(api::kGlobalMoveable, bitsBytes);
  if (bits == 0) {
    k.GlobalFree(header);
    return t;
  }
  bm.bmBits = k.GlobalLock(bits).raw();
  t.header = k.GlobalLock(header);
  d.mem.store(t.header, bm);
  t.headerHandle = header;
  t.bitsHandle = bits;
  return t;
}

void freeTempBitmap(Driver& d, TempBitmap& t) {
  release(d.kernel, t.bitsHandle);
  release(d.kernel, t.headerHandle);
  t.header = {};
}

api::FarPtr makeTempMonoBitmap(Driver& d, BitBltRecord& rec, int width, int height) {
  const TempBitmap t = makeTempBitmap(d, width, height, 1, 1);
  rec.tempHeader = t.headerHandle;
  rec.tempBits = t.bitsHandle;
  return t.header;
}

void freeTempMonoBitmap(Driver& d, BitBltRecord& rec) {
  TempBitmap t{{}, rec.tempHeader, rec.tempBits};
  freeTempBitmap(d, t);
  // freeTempBitmap cleared only the local copy; without this the record would still name freed
  // blocks.
  rec.tempHeader = 0;
  rec.tempBits = 0;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
