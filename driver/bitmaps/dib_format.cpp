/*
 * Turns a caller's DIB header into a checked DibFormat and answers the questions asked before
 * pixels move. ReadDibFormat copies the header first and derives width, colours and scan length
 * from that copy once the rules pass. ColorTableInside and ColorTableAt build on its result, in
 * that order, while InDeviceFormat judges the memory bitmap on its own.
 */
#include "driver/bitmaps/dib_format.h"

#include "driver/bitmaps/huge_object.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

std::optional<DibFormat> ReadDibFormat(Driver& d, api::FarPtr lpBitmapInfo) {
  if (lpBitmapInfo.isNull() || !SegmentHolds(d.mem, lpBitmapInfo, sizeof(BITMAPINFOHEADER)))
    return std::nullopt;
  DibFormat f{};
  f.header = d.mem.load<BITMAPINFOHEADER>(lpBitmapInfo);
  const BITMAPINFOHEADER& h = f.header;
  f.info = lpBitmapInfo;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return std::nullopt;
  if (h.biWidth < 1 || h.biWidth > kMaxDibExtent || h.biHeight < 1 || h.biHeight > kMaxDibExtent)
    return std::nullopt;
  if (h.biPlanes != 1) return std::nullopt;
  switch (h.biBitCount) {
    case 1:
    case 4:
    case 8:
    case 24: break;
    default: return std::nullopt;
  }
  if (h.biCompression > kBiRle4) return std::nullopt;
  if (h.biCompression == kBiRle8 && h.biBitCount != 8) return std::nullopt;
  if (h.biCompression == kBiRle4 && h.biBitCount != 4) return std::nullopt;

  f.width = h.biWidth;
  f.height = h.biHeight;
  f.bitCount = h.biBitCount;
  f.compression = h.biCompression;
  f.colors = f.bitCount == 24 ? 1 : 1 << f.bitCount;
  f.tableEntries = f.bitCount == 24 ? 0 : f.colors;
  // For 8 bits, biClrUsed 20 gives 20 entries, while 0 or 300 leaves 256. For 24 bits the count is
  // already 0, so the test cannot pass.
  if (h.biClrUsed > 0 && h.biClrUsed < static_cast<uint32_t>(f.tableEntries))
    f.tableEntries = static_cast<int>(h.biClrUsed);
  f.scanBytes = DibScanBytes(f.width, f.bitCount);
  return f;
}

// The offset is summed in 64 bits, so a huge biSize cannot wrap back into the segment. A 24-bit
// DIB has no entries, and zero bytes count as inside.
bool ColorTableInside(Driver& d, const DibFormat& f, uint32_t entryBytes) {
  return SegmentHolds(d.mem, f.info.selector(), uint64_t{f.info.offset()} + f.header.biSize,
                      uint64_t{static_cast<uint32_t>(f.tableEntries)} * entryBytes);
}

api::FarPtr ColorTableAt(const DibFormat& f) {
  return api::FarPtr(f.info.selector(), static_cast<uint16_t>(f.info.offset() + f.header.biSize));
}

bool InDeviceFormat(const DataSegment& ds, const BITMAP& bm) {
  if (bm.bmWidth < 1 || bm.bmHeight < 1) return false;
  if constexpr (kHiColor) {
    if (!IsMonoBitmap(bm) && bm.bmWidthBytes < bm.bmWidth) return false;
  } else {
    if (bm.bmPlanes != 1) return false;
    if (bm.bmBitsPixel != 1 && bm.bmBitsPixel != ds.core.bitsPerPixel) return false;
  }
  // A header whose scans cannot hold its width, or huge without scans per segment, is no
  // bitmap GDI made.
  if (BitmapScanBytes(bm) < BitmapRowBytes(bm)) return false;
  // Scans of 100 bytes pass with 655 a segment (65500 bytes) and fail with 656 (65600), which
  // keeps scan offsets within a segment below 64 KB.
  return bm.bmSegmentIndex == 0 ||
         (bm.bmScanSegment > 0 &&
          static_cast<uint32_t>(bm.bmScanSegment) * BitmapScanBytes(bm) <= kSegmentBytes);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
