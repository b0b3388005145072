#pragma once

#include <cstdint>

#include "driver/core/records.h"
#include "gdi/session.h"

// Memory bitmaps as GDI makes them for an application, and GDI's own access to their bits.
namespace orvane::gdi {

// A zeroed memory bitmap of GDI's: monochrome, or in the device's own format (4 or 8 bits per
// pixel, or the 32768-colour build's two byte planes per scan). Scans are padded to whole
// words. A bitmap of 64 KB or more is huge: its scans are spread over consecutive segments
// so that none straddles a segment end, as the driver expects.
class MemoryBitmap {
 public:
  MemoryBitmap(Session& s, int width, int height, bool mono);

  // The BITMAP header's far pointer, as GDI passes it to the driver.
  api::FarPtr header() const { return header_; }
  const driver::BITMAP& record() const { return record_; }
  int width() const { return record_.bmWidth; }
  int height() const { return record_.bmHeight; }
  bool mono() const { return mono_; }
  int bitsPerPixel() const { return bitsPerPixel_; }  // 1, 4, 8 or 16
  // The largest pixel value this bitmap holds.
  uint32_t maxPixel() const;

  // Pixel (x, y) as the device keeps it: 0 or 1, a 4- or 8-bit index, a 5-5-5 value.
  uint32_t pixel(int x, int y) const;
  void setPixel(int x, int y, uint32_t value);

  // Gives the header and the bits back to the heap.
  void release();

 private:
  uint8_t* scan(int y) const;

  Session* session_;
  bool mono_;
  int bitsPerPixel_;
  int scanBytes_;
  driver::BITMAP record_{};
  api::FarPtr header_;
  api::FarPtr bits_;
};

}  // namespace orvane::gdi
