#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// The source rows of a stretch, two byte planes each: a memory bitmap in the 16-bit format
// (huge ones too), or the screen through the 64 KB video window at A000h. The screen is read
// as a two-plane scan of the PDEVICE's shape: the low byte of (x, y) at linear address
// y·2·bmWidthBytes + x and the high byte bmWidthBytes further, which is where the board keeps
// the engine's columns x and x + 1024; the bank is bits 0-3 of CRTC 35h.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

class StretchSource {
 public:
  // A memory bitmap; its header and the rows read have been checked.
  StretchSource(Driver& d, const BITMAP& bitmap);
  // The screen, `planeBytes` (the PDEVICE's bmWidthBytes) bytes a plane.
  StretchSource(Driver& d, uint16_t planeBytes);

  // Host views of `bytes` bytes from column x of row y, low plane and high plane. Memory rows
  // are seen in place; screen rows are copied out of the window into the buffers given.
  void row(int y, int x, uint32_t bytes, uint8_t* lowBuffer, uint8_t* highBuffer,
           const uint8_t*& low, const uint8_t*& high);

  // After the engine has been used: wait until it is idle before the window is read again,
  // and select the bank again (BITBLT may still be drawing, and may have moved it).
  void engineUsed() {
    idle_ = false;
    bank_ = -1;
  }

 private:
  api::FarPtr scanAddress(int y) const;
  void readWindow(uint32_t linear, uint32_t bytes, uint8_t* out);
  void selectBank(int bank);

  Driver& d_;
  bool screen_;
  BITMAP bm_{};
  uint32_t planeBytes_;
  bool idle_ = false;
  int bank_ = -1;  // the bank CRTC 35h holds, -1 when not known
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
