#include "gdi/memory_bitmap.h"

#include <stdexcept>
#include <string>

namespace orvane::gdi {

namespace {

constexpr uint32_t kSegmentBytes = 0x10000;

}  // namespace

MemoryBitmap::MemoryBitmap(Session& s, int width, int height, bool mono)
    : session_(&s), mono_(mono) {
  if (width < 1 || height < 1 || width > 0x7FFF || height > 0x7FFF)
    throw std::invalid_argument("a bitmap of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels");
  const driver::GDIINFO& info = s.gdiInfo();
  const bool twoPlanes = !mono && info.dpPlanes == 2;
  bitsPerPixel_ = mono ? 1 : twoPlanes ? 16 : info.dpBitsPixel;
  // Rows padded to words; in the two-plane format bmWidthBytes is one plane's width.
  const int planeBits = twoPlanes ? 8 : bitsPerPixel_;
  const int widthBytes = (width * planeBits + 15) / 16 * 2;
  scanBytes_ = twoPlanes ? 2 * widthBytes : widthBytes;

  record_.bmWidth = static_cast<int16_t>(width);
  record_.bmHeight = static_cast<int16_t>(height);
  record_.bmWidthBytes = static_cast<int16_t>(widthBytes);
  record_.bmPlanes = static_cast<uint8_t>(twoPlanes ? 2 : 1);
  record_.bmBitsPixel = static_cast<uint8_t>(mono ? 1 : planeBits);
  const uint32_t size = static_cast<uint32_t>(scanBytes_) * static_cast<uint32_t>(height);
  record_.bmWidthPlanes = size;
  uint32_t bytes = size;
  if (size >= kSegmentBytes) {
    const uint32_t perSegment = kSegmentBytes / static_cast<uint32_t>(scanBytes_);
    const uint32_t fill = kSegmentBytes % static_cast<uint32_t>(scanBytes_);
    record_.bmSegmentIndex = static_cast<int16_t>(s.machine().kernel().ahIncr());
    record_.bmScanSegment = static_cast<int16_t>(perSegment);
    record_.bmFillBytes = static_cast<int16_t>(fill);
    bytes += fill * (static_cast<uint32_t>(height) / perSegment);
  }
  bits_ = s.allocate(bytes);
  record_.bmBits = bits_.raw();
  header_ = s.allocate(sizeof record_);
  s.machine().memory().store(header_, record_);
}

uint32_t MemoryBitmap::maxPixel() const {
  return bitsPerPixel_ == 16 ? 0x7FFF : (1u << bitsPerPixel_) - 1;
}

uint8_t* MemoryBitmap::scan(int y) const {
  api::FarPtr at = bits_ + static_cast<int32_t>(y * scanBytes_);
  if (record_.bmSegmentIndex != 0) {
    const int perSegment = record_.bmScanSegment;
    at = api::FarPtr(
        static_cast<uint16_t>(bits_.selector() + (y / perSegment) * record_.bmSegmentIndex),
        static_cast<uint16_t>((y % perSegment) * scanBytes_));
  }
  return session_->machine().memory().span(at, static_cast<uint32_t>(scanBytes_));
}

uint32_t MemoryBitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height())
    throw std::out_of_range("pixel outside the bitmap");
  const uint8_t* s = scan(y);
  switch (bitsPerPixel_) {
    case 1: return (s[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x & 1) ? s[x / 2] & 0x0F : s[x / 2] >> 4;
    case 8: return s[x];
    default: return static_cast<uint32_t>(s[x] | s[record_.bmWidthBytes + x] << 8);
  }
}

void MemoryBitmap::setPixel(int x, int y, uint32_t v) {
  if (x < 0 || y < 0 || x >= width() || y >= height())
    throw std::out_of_range("pixel outside the bitmap");
  if (v > maxPixel()) throw std::out_of_range("pixel value too large for the bitmap");
  uint8_t* s = scan(y);
  switch (bitsPerPixel_) {
    case 1: {
      const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
      s[x / 8] = static_cast<uint8_t>(v ? s[x / 8] | bit : s[x / 8] & ~bit);
      return;
    }
    case 4:
      s[x / 2] = (x & 1) ? static_cast<uint8_t>((s[x / 2] & 0xF0) | v)
                         : static_cast<uint8_t>((s[x / 2] & 0x0F) | v << 4);
      return;
    case 8: s[x] = static_cast<uint8_t>(v); return;
    default:
      s[x] = static_cast<uint8_t>(v);
      s[record_.bmWidthBytes + x] = static_cast<uint8_t>(v >> 8);
  }
}

void MemoryBitmap::release() {
  api::Kernel& k = session_->machine().kernel();
  if (!header_.isNull()) k.GlobalFree(header_.selector());
  if (!bits_.isNull()) k.GlobalFree(bits_.selector());
  header_ = {};
  bits_ = {};
}

}  // namespace orvane::gdi
