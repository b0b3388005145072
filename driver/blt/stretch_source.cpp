/*
 * Hands a stretch the low and high byte planes of one source row at a time. A memory bitmap is
 * viewed in place; a screen row is copied out of the banked window, one pass a plane. The idle
 * flag and remembered bank last between rows, so engineUsed must follow any drawing by the engine.
 */
#include "driver/blt/stretch_source.h"

#include <algorithm>
#include <cstring>

#include "driver/bitmaps/huge_bitmap.h"
#include "driver/bitmaps/huge_object.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint8_t kWindowBank = 0x35;
constexpr uint8_t kBankBits = 0x0F;

}  // namespace

StretchSource::StretchSource(Driver& d, const BITMAP& bitmap)
    : d_(d), screen_(false), bm_(bitmap), planeBytes_(static_cast<uint16_t>(bitmap.bmWidthBytes)) {}

StretchSource::StretchSource(Driver& d, uint16_t planeBytes)
    : d_(d), screen_(true), planeBytes_(planeBytes) {}

api::FarPtr StretchSource::scanAddress(int y) const {
  HostTransfer t{};
  ComputeHugeBookkeeping(bm_, y, t);
  return FirstScanAddress(bm_, t, 2 * planeBytes_);
}

void StretchSource::row(int y, int x, uint32_t bytes, uint8_t* lowBuffer, uint8_t* highBuffer,
                        const uint8_t*& low, const uint8_t*& high) {
  if (!screen_) {
    // One span covers both views, from the low run to the end of the high one: 650 bytes for 10
    // columns of 640-byte planes.
    const uint8_t* scan = d_.mem.span(scanAddress(y) + x, planeBytes_ + bytes);
    low = scan;
    high = scan + planeBytes_;
    return;
  }
  if (!idle_) {
    d_.engine.WaitIdle();
    idle_ = true;
  }
  const uint32_t linear = static_cast<uint32_t>(y) * 2 * planeBytes_ + static_cast<uint32_t>(x);
  readWindow(linear, bytes, lowBuffer);
  readWindow(linear + planeBytes_, bytes, highBuffer);
  low = lowBuffer;
  high = highBuffer;
}

void StretchSource::readWindow(uint32_t linear, uint32_t bytes, uint8_t* out) {
  const uint16_t window = d_.kernel.a000Selector();
  while (bytes > 0) {
    selectBank(static_cast<int>(linear >> 16));
    const uint32_t offset = linear & 0xFFFF;
    // A copy stops at the bank's end: with 64 KB segments, 20h bytes at 1FFF0h come as 10h from
    // bank 1, then 10h from bank 2 at offset 0.
    const uint32_t n = std::min(bytes, kSegmentBytes - offset);
    std::memcpy(out, d_.mem.span(api::FarPtr(window, static_cast<uint16_t>(offset)), n), n);
    out += n;
    linear += n;
    bytes -= n;
  }
}

// A read-modify-write of CRTC 35h, which sits behind the 38h lock: bits 4-7 are kept.
void StretchSource::selectBank(int bank) {
  // After engineUsed bank_ is -1, which equals no bank, so the register is written again.
  if (bank == bank_) return;
  Engine& e = d_.engine;
  e.UnlockS3();
  const uint8_t kept = e.readCrtc(kWindowBank) & static_cast<uint8_t>(~kBankBits);
  e.writeCrtc(kWindowBank, static_cast<uint8_t>(kept | (bank & kBankBits)));
  e.LockS3();
  bank_ = bank;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
