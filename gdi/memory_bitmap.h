#pragma once

#include <cstdint>
#include <vector>

#include "driver/core/records.h"
#include "gdi/session.h"

// Memory bitmaps as GDI creates them for the driver: scans padded to 16 bits; 64 KB or more of
// bits make a huge bitmap, whose scans never straddle a segment (bmScanSegment whole scans per
// 64 KB segment, the bmFillBytes after them left free).
namespace orvane::gdi {

struct MemoryBitmap {
  api::FarPtr header;  // GDI's BITMAP record
  driver::BITMAP bm{};
  int bitsPerPixel = 8;  // 1, 4, 8, or 16 (the 32768-colour format: two byte planes a scan)
  uint16_t headerHandle = 0, bitsHandle = 0;

  int scanBytes() const { return static_cast<uint16_t>(bm.bmWidthBytes) * (bitsPerPixel == 16 ? 2 : 1); }
  // Scan y, where the huge-bitmap rule puts it.
  api::FarPtr scan(int y) const;
};

// A bitmap of width x height pixels, its bits filled with `fill`. Its bits block ends with
// its last scan, so a read past the bitmap faults.
MemoryBitmap createMemoryBitmap(Session& s, int width, int height, int bitsPerPixel,
                                uint8_t fill = 0);
void freeMemoryBitmap(Session& s, MemoryBitmap& b);

// All scans, one after another (scanBytes() each), and back.
std::vector<uint8_t> readBitmapBits(Session& s, const MemoryBitmap& b);
void writeBitmapBits(Session& s, const MemoryBitmap& b, const std::vector<uint8_t>& bits);

// One pixel as the device keeps it: 0 or 1, a 4- or 8-bit index, a 5-5-5 value (the low byte
// in the scan's first plane, the high byte bmWidthBytes further on). Out of the bitmap, or a
// value wider than its pixels, throws std::out_of_range.
uint32_t maxPixelOf(const MemoryBitmap& b);
uint32_t bitmapPixel(Session& s, const MemoryBitmap& b, int x, int y);
void setBitmapPixel(Session& s, const MemoryBitmap& b, int x, int y, uint32_t value);

// The same by the header's far pointer, for 1-, 4- and 8-bit bitmaps: the header, a pixel, the
// bmWidthBytes bytes of scan y, and where scan y lies.
driver::BITMAP bitmapHeader(Session& s, api::FarPtr bitmap);
uint8_t bitmapPixel(Session& s, api::FarPtr bitmap, int x, int y);
void setBitmapPixel(Session& s, api::FarPtr bitmap, int x, int y, uint8_t value);
std::vector<uint8_t> bitmapScan(Session& s, api::FarPtr bitmap, int y);
api::FarPtr bitmapScanAddress(const driver::BITMAP& bm, int y);

}  // namespace orvane::gdi
