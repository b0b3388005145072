/*
 * Converts scans between a caller's DIB and a memory bitmap of the device's format, in either
 * direction. The entry point checks the bitmap, hands run-length DIBs to their own routine and
 * sends the rest to a set or a get. Both clip the requested scans to the bitmap, check that the
 * two objects hold all the bytes involved, choose one conversion routine for the pixel formats and
 * run it scan by scan. Those checks must come before the walk, which tests no bounds itself.
 */
#include "driver/hicolor/device_bitmap_bits.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/bitmaps/bitmap_rows.h"
#include "driver/bitmaps/dib_bits_args.h"
#include "driver/bitmaps/dib_format.h"
#include "driver/bitmaps/huge_object.h"
#include "driver/core/driver.h"
#include "driver/hicolor/dib_colors15.h"
#include "driver/hicolor/dib_scans15.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// The scans a call converts: DIB scans [first, end) land on bitmap rows biHeight - 1 - s; the
// scans before `first` would land below the bitmap and are skipped.
struct Scans {
  // Includes the skipped scans, so a call can return a count larger than the rows it touched.
  int count;  // min(cScans, biHeight - iStart): the result
  int first, end;
};

// With biHeight 100, bmHeight 60, iStart 10 and cScans 200, count is 90, end 100 and first 40, so
// scans 40-99 land on rows 59-0. An iStart past the height gives count 0 and an empty range.
Scans scansOf(const DibBitsArgs& a, const DibFormat& f, const BITMAP& bm) {
  Scans s;
  s.count = std::max(0, std::min<int>(a.cScans, f.height - a.iStart));
  s.end = a.iStart + s.count;
  s.first = std::min(s.end, std::max<int>(a.iStart, f.height - bm.bmHeight));
  return s;
}

// Walks the scans, one DIB scan against one bitmap row each; a DIB scan that a 64 KB boundary
// cuts is gathered into one piece first (and, on a get, scattered back after).
template <typename F>
void forEachScan(Driver& d, const DibBitsArgs& a, const DibFormat& f, const BITMAP& bm,
                 const Scans& s, bool get, F convert) {
  // lpDIBits points at scan iStart, not scan 0, so sizes and offsets count from iStart.
  const uint32_t dibBytes = static_cast<uint32_t>(s.end - a.iStart) * f.scanBytes;
  HugeCursor dib(a.lpDIBits, d.kernel.ahIncr());
  SegmentWindow window(d.mem, dibBytes);
  dib.advance(static_cast<uint32_t>(s.first - a.iStart) * f.scanBytes);
  // The last scan, end - 1, lands on row biHeight - end, the smallest row index of the walk.
  BitmapRowsUp rows(d.mem, bm, f.height - s.end);
  std::vector<uint8_t> gather;
  for (int scan = s.first; scan < s.end; ++scan) {
    uint8_t* row = rows.row(f.height - 1 - scan);
    if (dib.segmentRoom() >= f.scanBytes) {
      convert(window.at(dib, f.scanBytes), row);
    } else {
      gather.resize(f.scanBytes);
      auto copy = [&](bool in) {
        dib.forEachPiece(d.mem, f.scanBytes, [&](uint8_t* p, uint32_t n, uint32_t at) {
          if (in)
            std::memcpy(gather.data() + at, p, n);
          else
            std::memcpy(p, gather.data() + at, n);
        });
      };
      // A get needs this too: convert may write only part of the scan when the bitmap is narrower,
      // and the bytes it leaves alone must go back unchanged.
      copy(true);
      convert(gather.data(), row);
      if (get) copy(false);
    }
    dib.advance(f.scanBytes);
  }
}

// Whether the DIB's scans and the bitmap's rows the call touches lie inside their objects.
bool objectsHold(Driver& d, const DibBitsArgs& a, const DibFormat& f, const BITMAP& bm,
                 const Scans& s) {
  // Every requested scan may fall below the bitmap; the row range would then be inverted, and
  // there is nothing to check.
  if (s.first == s.end) return true;
  const uint64_t dibBytes = uint64_t{static_cast<uint32_t>(s.end - a.iStart)} * f.scanBytes;
  return ObjectHolds(d.mem, d.kernel.ahIncr(), a.lpDIBits, dibBytes) &&
         BitmapRowsInside(d.mem, bm, f.height - s.end, f.height - 1 - s.first);
}

uint32_t set(Driver& d, const DibBitsArgs& a, const DibFormat& f, const BITMAP& bm) {
  const Scans s = scansOf(a, f, bm);
  if (s.count == 0) return 0;
  if (f.packed() && !ColorTableInside(d, f, sizeof(RGBQUAD))) return 0;
  if (!objectsHold(d, a, f, bm, s)) return 0;
  SetTables15& tables = d.ds.hicolorDib.privateStack.tables;
  // A 24-bit DIB has no table to build, and its scan routines never read the tables.
  if (f.packed()) BuildSetTables15(d, f, tables);
  const Scan15 job{std::min<int>(f.width, bm.bmWidth), bm.bmWidth,
                   static_cast<uint16_t>(bm.bmWidthBytes), &tables};
  const SetScan15 routine = SetScanRoutine15(f.bitCount, IsMonoBitmap(bm));
  forEachScan(d, a, f, bm, s, false, [&](uint8_t* dib, uint8_t* row) { routine(job, dib, row); });
  // The cast keeps the high word of the result 0.
  return static_cast<uint16_t>(s.count);
}

uint32_t get(Driver& d, const DibBitsArgs& a, const DibFormat& f, const BITMAP& bm) {
  const bool mono = IsMonoBitmap(bm);
  const Scans s = scansOf(a, f, bm);
  // The size of the whole image, however few scans are asked for: 32-byte scans and height 20 give
  // 640.
  const uint32_t sizeImage = f.scanBytes * static_cast<uint32_t>(f.height);
  const FarPtr sizeField = f.info + offsetof(BITMAPINFOHEADER, biSizeImage);
  if (s.count == 0) {
    // No scan, no colour table: only the size.
    d.mem.store<uint32_t>(sizeField, sizeImage);
    return 0;
  }
  const int entries = ReadBackEntries(f.bitCount);
  if (!SegmentHolds(d.mem, f.info.selector(), uint64_t{f.info.offset()} + f.header.biSize,
                    uint64_t{static_cast<uint32_t>(entries)} * sizeof(RGBQUAD)))
    return 0;
  if (!objectsHold(d, a, f, bm, s)) return 0;
  // Written only once both objects have passed, so a refused get leaves the caller's colour table
  // alone.
  WriteReadBackTable(d, f, mono);
  const Scan15 job{std::min<int>(f.width, bm.bmWidth), bm.bmWidth,
                   static_cast<uint16_t>(bm.bmWidthBytes), nullptr};
  const GetScan15 routine = GetScanRoutine15(f.bitCount, mono);
  forEachScan(d, a, f, bm, s, true, [&](uint8_t* dib, uint8_t* row) { routine(job, row, dib); });
  d.mem.store<uint32_t>(sizeField, sizeImage);
  return static_cast<uint16_t>(s.count);
}

// A get starts by clearing biClrUsed and biSizeImage, whatever follows.
void clearGetFields(Driver& d, FarPtr info) {
  if (info.isNull() || !SegmentHolds(d.mem, info, sizeof(BITMAPINFOHEADER))) return;
  d.mem.store<uint32_t>(info + offsetof(BITMAPINFOHEADER, biClrUsed), 0);
  d.mem.store<uint32_t>(info + offsetof(BITMAPINFOHEADER, biSizeImage), 0);
}

}  // namespace

uint32_t DEVICEBITMAPBITS(api::CallContext& ctx) {
  const DibBitsArgs a = ReadDibBitsArgs(ctx);
  Driver d(ctx);
  if (a.fGet > 1) return 0;
  if (a.lpBitmap.isNull() || !SegmentHolds(d.mem, a.lpBitmap, sizeof(BITMAP))) return 0;
  const BITMAP bm = d.mem.load<BITMAP>(a.lpBitmap);
  if (bm.bmType != 0 || !InDeviceFormat(d.ds, bm)) return 0;
  if (!a.lpBitmapInfo.isNull() && SegmentHolds(d.mem, a.lpBitmapInfo, sizeof(BITMAPINFOHEADER))) {
    const uint32_t compression = d.mem.load<BITMAPINFOHEADER>(a.lpBitmapInfo).biCompression;
    if (compression == kBiRle8 || compression == kBiRle4) {
      const auto f = ReadDibFormat(d, a.lpBitmapInfo);
      return f ? BitmapRunLength(d, a, bm, *f) : 0;
    }
  }
  if (a.lpDIBits.isNull()) return 0;
  // Must precede ReadDibFormat, which then reads the header with biClrUsed already 0.
  if (a.get) clearGetFields(d, a.lpBitmapInfo);
  const auto f = ReadDibFormat(d, a.lpBitmapInfo);
  if (!f) return 0;
  return a.get ? get(d, a, *f, bm) : set(d, a, *f, bm);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
