/*
 * Builds bitmaps in global memory with a BITMAP header beside them, and reads or writes them by
 * pixel, by scan or whole. createMemoryBitmap chooses the layout and MemoryBitmap::scan turns a
 * row into an address; the accessors go through it, so segment crossings are handled in one place.
 * Callers holding just a far pointer to a header get the same pixel code through a temporary view.
 * Pixels of 16 bits are kept as two 8-bit planes within each scan.
 */
#include "gdi/memory_bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace orvane::gdi {

namespace {

constexpr uint32_t kSegmentBytes = 0x10000;

// The block is returned locked, with its address in at; freeMemoryBitmap undoes both steps.
uint16_t allocateLocked(Session& s, uint32_t bytes, api::FarPtr& at) {
  api::Kernel& k = s.machine().kernel();
  const uint16_t h = k.GlobalAlloc(api::kGlobalFixed, bytes);
  if (h == 0) throw std::runtime_error("GDI is out of memory");
  at = k.GlobalLock(h);
  return h;
}

}  // namespace

api::FarPtr MemoryBitmap::scan(int y) const {
  const api::FarPtr bits = api::FarPtr::fromRaw(bm.bmBits);
  if (bm.bmSegmentIndex == 0)
    return api::FarPtr(bits.selector(), static_cast<uint16_t>(y * scanBytes()));
  // Rows never straddle a segment. With 600-byte scans, 109 fit in each, so row 249 lies two
  // segments on, at offset 31 * 600 = 18600.
  const int perSegment = bm.bmScanSegment;
  return api::FarPtr(static_cast<uint16_t>(bits.selector() + (y / perSegment) * bm.bmSegmentIndex),
                     static_cast<uint16_t>((y % perSegment) * scanBytes()));
}

MemoryBitmap createMemoryBitmap(Session& s, int width, int height, int bitsPerPixel, uint8_t fill) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("a bitmap needs pixels");
  MemoryBitmap b;
  b.bitsPerPixel = bitsPerPixel;
  driver::BITMAP& bm = b.bm;
  const int planeBits = width * (bitsPerPixel == 16 ? 8 : bitsPerPixel);
  bm.bmWidth = static_cast<int16_t>(width);
  bm.bmHeight = static_cast<int16_t>(height);
  // Scans are padded to whole 16-bit words: 10 pixels of 4 bits are 40 bits, which take 6 bytes.
  bm.bmWidthBytes = static_cast<int16_t>((planeBits + 15) / 16 * 2);
  bm.bmPlanes = bitsPerPixel == 16 ? 2 : 1;
  bm.bmBitsPixel = static_cast<uint8_t>(bitsPerPixel == 16 ? 8 : bitsPerPixel);
  const auto scan = static_cast<uint32_t>(b.scanBytes());
  const uint32_t size = scan * static_cast<uint32_t>(height);
  bm.bmWidthPlanes = size;
  uint32_t bytes = size;
  // From 64 KB up, the bits are split so that each segment holds whole scans. For 250 scans of 600
  // bytes that means 109 per segment, 136 unused bytes at the end of a full one, and 3 segments.
  if (size >= kSegmentBytes) {
    const uint32_t perSegment = kSegmentBytes / scan;
    const uint32_t segments = (static_cast<uint32_t>(height) + perSegment - 1) / perSegment;
    bm.bmSegmentIndex = static_cast<int16_t>(s.machine().kernel().ahIncr());
    bm.bmScanSegment = static_cast<int16_t>(perSegment);
    bm.bmFillBytes = static_cast<int16_t>(kSegmentBytes % scan);
    // The last segment holds just the remaining scans: 2 * 65536 + 32 * 600 = 150272 bytes in the
    // example.
    bytes = (segments - 1) * kSegmentBytes + (height - (segments - 1) * perSegment) * scan;
  }
  api::FarPtr bits;
  b.bitsHandle = allocateLocked(s, bytes, bits);
  api::MemoryAccess& mem = s.machine().memory();
  // Filled a segment at a time, because successive 64 KB pieces are ahIncr selectors apart. The
  // unused segment ends are filled too.
  for (uint32_t done = 0; done < bytes;) {
    const uint32_t piece = std::min(bytes - done, kSegmentBytes);
    const api::FarPtr at(static_cast<uint16_t>(bits.selector() + (done / kSegmentBytes) *
                                                                     s.machine().kernel().ahIncr()),
                         0);
    std::memset(mem.span(at, piece), fill, piece);
    done += piece;
  }
  // The address has to be in place before the header is stored, as the copy in memory is what
  // bitmapHeader loads later.
  bm.bmBits = bits.raw();
  b.headerHandle = allocateLocked(s, sizeof bm, b.header);
  mem.store(b.header, bm);
  return b;
}

// Clearing the handles makes a second call harmless, but the addresses in b are left as they were
// and must not be used afterwards.
void freeMemoryBitmap(Session& s, MemoryBitmap& b) {
  api::Kernel& k = s.machine().kernel();
  for (uint16_t* h : {&b.bitsHandle, &b.headerHandle}) {
    if (*h == 0) continue;
    k.GlobalUnlock(*h);
    k.GlobalFree(*h);
    *h = 0;
  }
}

// The rows come back packed one after another, without the gaps at segment ends; writeBitmapBits
// takes the same form.
std::vector<uint8_t> readBitmapBits(Session& s, const MemoryBitmap& b) {
  const auto scan = static_cast<uint32_t>(b.scanBytes());
  std::vector<uint8_t> bits(scan * static_cast<size_t>(b.bm.bmHeight));
  for (int y = 0; y < b.bm.bmHeight; ++y)
    std::memcpy(bits.data() + y * scan, s.machine().memory().span(b.scan(y), scan), scan);
  return bits;
}

void writeBitmapBits(Session& s, const MemoryBitmap& b, const std::vector<uint8_t>& bits) {
  const auto scan = static_cast<uint32_t>(b.scanBytes());
  if (bits.size() != scan * static_cast<size_t>(b.bm.bmHeight))
    throw std::invalid_argument("bits of another size than the bitmap's");
  for (int y = 0; y < b.bm.bmHeight; ++y)
    std::memcpy(s.machine().memory().span(b.scan(y), scan), bits.data() + y * scan, scan);
}

namespace {

// Returns the start of the row, not of the pixel; x is passed for the bounds check alone.
uint8_t* scanBytesAt(Session& s, const MemoryBitmap& b, int x, int y) {
  if (x < 0 || y < 0 || x >= b.bm.bmWidth || y >= b.bm.bmHeight)
    throw std::out_of_range("pixel " + std::to_string(x) + "," + std::to_string(y) +
                            " is outside the bitmap");
  return s.machine().memory().span(b.scan(y), static_cast<uint32_t>(b.scanBytes()));
}

}  // namespace

uint32_t maxPixelOf(const MemoryBitmap& b) {
  // In 16-bit bitmaps the top bit is not available to a pixel value; 4 bits give a maximum of 15.
  return b.bitsPerPixel == 16 ? 0x7FFF : (1u << b.bitsPerPixel) - 1;
}

uint32_t bitmapPixel(Session& s, const MemoryBitmap& b, int x, int y) {
  const uint8_t* p = scanBytesAt(s, b, x, y);
  // The leftmost pixel sits in the highest bits: at 4 bits, x = 5 is the low half of byte 2. A
  // 16-bit pixel has its low byte in the first plane and its high byte bmWidthBytes further on.
  switch (b.bitsPerPixel) {
    case 1: return (p[x / 8] >> (7 - x % 8)) & 1;
    case 4: return (x & 1) ? p[x / 2] & 0x0F : p[x / 2] >> 4;
    case 8: return p[x];
    default: return static_cast<uint32_t>(p[x] | p[b.bm.bmWidthBytes + x] << 8);
  }
}

void setBitmapPixel(Session& s, const MemoryBitmap& b, int x, int y, uint32_t v) {
  // Besides rejecting bad values, this keeps the 4-bit case from spilling into the neighbouring
  // pixel.
  if (v > maxPixelOf(b)) throw std::out_of_range("a pixel value wider than the bitmap's pixels");
  uint8_t* p = scanBytesAt(s, b, x, y);
  switch (b.bitsPerPixel) {
    case 1: {
      const auto bit = static_cast<uint8_t>(0x80 >> (x % 8));
      p[x / 8] = static_cast<uint8_t>(v ? p[x / 8] | bit : p[x / 8] & ~bit);
      return;
    }
    case 4:
      p[x / 2] = (x & 1) ? static_cast<uint8_t>((p[x / 2] & 0xF0) | v)
                         : static_cast<uint8_t>((p[x / 2] & 0x0F) | v << 4);
      return;
    case 8: p[x] = static_cast<uint8_t>(v); return;
    default:
      p[x] = static_cast<uint8_t>(v);
      p[b.bm.bmWidthBytes + x] = static_cast<uint8_t>(v >> 8);
  }
}

namespace {

// A 1-, 4- or 8-bit bitmap seen through its header.
MemoryBitmap viewOf(const driver::BITMAP& bm, api::FarPtr header = {}) {
  MemoryBitmap b;
  b.header = header;
  b.bm = bm;
  // Reverses the split made in createMemoryBitmap, where two planes of 8 bits stand for 16.
  b.bitsPerPixel = bm.bmPlanes == 2 ? 16 : bm.bmBitsPixel;
  return b;
}

}  // namespace

driver::BITMAP bitmapHeader(Session& s, api::FarPtr bitmap) {
  return s.machine().memory().load<driver::BITMAP>(bitmap);
}

api::FarPtr bitmapScanAddress(const driver::BITMAP& bm, int y) {
  return viewOf(bm).scan(y);
}

uint8_t bitmapPixel(Session& s, api::FarPtr bitmap, int x, int y) {
  return static_cast<uint8_t>(bitmapPixel(s, viewOf(bitmapHeader(s, bitmap), bitmap), x, y));
}

void setBitmapPixel(Session& s, api::FarPtr bitmap, int x, int y, uint8_t value) {
  // The header is loaded afresh on each call and not written back; just the pixel's bytes change.
  setBitmapPixel(s, viewOf(bitmapHeader(s, bitmap), bitmap), x, y, value);
}

std::vector<uint8_t> bitmapScan(Session& s, api::FarPtr bitmap, int y) {
  const driver::BITMAP bm = bitmapHeader(s, bitmap);
  // The length is bmWidthBytes, a single plane's share of the scan.
  const auto n = static_cast<uint16_t>(bm.bmWidthBytes);
  const uint8_t* scan = s.machine().memory().span(bitmapScanAddress(bm, y), n);
  return {scan, scan + n};
}

}  // namespace orvane::gdi
