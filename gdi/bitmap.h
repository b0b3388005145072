#pragma once

#include <cstdint>
#include <vector>

#include "driver/core/records.h"
#include "gdi/session.h"

// Memory bitmaps as GDI creates them for CreateBitmap and CreateCompatibleBitmap.
namespace orvane::gdi {

// Scans are word-aligned. A bitmap of 64 KB or more is huge: its scans never straddle a
// segment, bmScanSegment of them to a segment and bmFillBytes left over at each segment's
// end, the segments __AHINCR selectors apart. The bits are zero and sit in a block exactly
// as long as the scans need, so any access past them faults.
api::FarPtr createMemoryBitmap(Session& s, int width, int height, int bitsPixel);

driver::BITMAP bitmapHeader(Session& s, api::FarPtr bitmap);

// Pixel values in the bitmap's own format (0/1, 0-15 or 0-255), by the huge rule.
uint8_t bitmapPixel(Session& s, api::FarPtr bitmap, int x, int y);
void setBitmapPixel(Session& s, api::FarPtr bitmap, int x, int y, uint8_t value);
// The bytes of scan y, bmWidthBytes of them.
std::vector<uint8_t> bitmapScan(Session& s, api::FarPtr bitmap, int y);

// Scan y's far pointer by the huge rule.
api::FarPtr bitmapScanAddress(const driver::BITMAP& bm, int y);

}  // namespace orvane::gdi
