/*
 * Moves pixels between a DIB and a memory bitmap in either direction. The entry point checks the
 * BITMAP and the DIB header, then sends run-length data to its own routine and everything else to
 * convert. There the checks on tables, rows and DIB bytes come before the first store into the
 * caller's header. After them a ScanJob is filled once and one pair of routines serves the whole
 * call, the DIB cursor moving forward while the bitmap row number falls.
 */
#include "driver/membitmap/memory_dib_bits.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "driver/bitmaps/bitmap_rows.h"
#include "driver/bitmaps/dib_bits_args.h"
#include "driver/bitmaps/dib_format.h"
#include "driver/bitmaps/dib_pixels.h"
#include "driver/bitmaps/huge_object.h"
#include "driver/core/driver.h"
#include "driver/core/stack_reserve.h"
#include "driver/membitmap/dib_colors.h"
#include "driver/membitmap/dib_scans.h"
#include "driver/membitmap/run_length.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

bool isIdentity(const uint8_t* table) {
  for (int i = 0; i < kTableBytes; ++i)
    if (table[i] != i) return false;
  return true;
}

uint32_t convert(Driver& d, const DibBitsArgs& a, const BITMAP& bm, DibFormat f) {
  const bool mono = bm.bmBitsPixel == 1;
  const bool sixteen = d.ds.core.bitsPerPixel == 4;
  const int w = std::min<int>(f.width, bm.bmWidth);
  const int scans = std::min<int>(a.cScans, bm.bmHeight);

  // Scan s lands on row biHeight - 1 - s: a DIB taller than the bitmap lines up with the
  // bitmap's top, and every scan passed that falls outside the bitmap is skipped. cScans is
  // not cut to bmHeight first, which would drop scans that land inside.
  const int sFirst = std::max<int>(a.iStart, f.height - bm.bmHeight);
  const int sEnd = std::min<int>(a.iStart + a.cScans, f.height);
  // With biHeight 100, bmHeight 80, iStart 0 and cScans 50, sFirst is 20 and sEnd 50: 30 scans are
  // converted, onto rows 79 down to 50.
  const int converted = std::max(0, sEnd - sFirst);

  uint8_t table[kTableBytes];
  const uint8_t* wide = nullptr;
  GetTable getKind{};
  if (a.get) {
    getKind = GetTableKind(d.ds, f, mono);
    if (ReadsTranslate(getKind)) {
      const uint32_t bytes = getKind == GetTable::WideTranslate ? kWideTableBytes : kTableBytes;
      if (a.lpTranslate.isNull() || !SegmentHolds(d.mem, a.lpTranslate, bytes)) return 0;
    }
    if (!CoverGetPixels(d, f)) return 0;
  } else if (f.packed()) {
    if (!ColorTableInside(d, f, sixteen ? sizeof(RGBQUAD) : sizeof(uint16_t))) return 0;
  }

  // The 1024-byte table of a 24-bit get at 256 colours lives on the caller's stack.
  const bool wideOnStack = a.get && getKind == GetTable::WideTranslate;
  // Declared at function scope because wide points into this block until the last scan is
  // converted.
  StackReservation stackTable(d.platform, wideOnStack ? kWideTableBytes : 0);
  if (!stackTable.ok()) return 0;

  // The bitmap's rows the call converts must lie in their segments.
  if (converted > 0 && !BitmapRowsInside(d.mem, bm, f.height - sEnd, f.height - 1 - sFirst))
    return 0;
  // lpDIBits points at scan iStart, so the skipped scans before sFirst count towards the size,
  // while those from sEnd on are never touched and do not.
  const uint32_t dibBytes = static_cast<uint32_t>(sEnd - a.iStart) * f.scanBytes;
  if (!a.lpDIBits.isNull() && converted > 0 &&
      !ObjectHolds(d.mem, d.kernel.ahIncr(), a.lpDIBits, dibBytes))
    return 0;

  std::optional<TrueColor> trueColor;
  if (f.bitCount == 24) {
    trueColor.emplace(d, a.lpTranslate);
    if (!trueColor->ready()) return 0;
  }

  // Nothing has been written so far; from here on the call goes through.
  uint8_t reservedWide[kWideTableBytes];
  if (a.get) {
    // Counts the scans asked for, cut to bmHeight, not those converted: in the example above 50
    // scans, although only 30 are written.
    const uint32_t sizeImage = static_cast<uint32_t>(scans) * f.scanBytes;
    d.mem.store<uint32_t>(f.info + offsetof(BITMAPINFOHEADER, biSizeImage), sizeImage);
    WriteGetColorTable(d, f);
    // A get without a bits pointer still fills in biSizeImage and the colour table, yet returns 0.
    if (a.lpDIBits.isNull()) return 0;
    switch (getKind) {
      case GetTable::WideTranslate:
        wide = d.mem.span(stackTable.block(), kWideTableBytes);
        std::memcpy(d.mem.span(stackTable.block(), kWideTableBytes),
                    d.mem.span(a.lpTranslate, kWideTableBytes), kWideTableBytes);
        break;
      case GetTable::WideReserved:
        BuildReservedWideTable(d.ds, reservedWide);
        wide = reservedWide;
        break;
      case GetTable::MonoWide: break;
      default: BuildGetTable(d, f, mono, getKind, a.lpTranslate, table);
    }
  } else {
    if (a.lpDIBits.isNull()) return 0;
    if (f.packed()) BuildSetTable(d, f, mono, table);
  }

  ScanJob job{};
  job.width = w;
  job.bmWidth = bm.bmWidth;
  job.dibBits = f.bitCount;
  job.dibScanBytes = f.scanBytes;
  job.table = table;
  job.wide = wide;
  job.trueColor = trueColor ? &*trueColor : nullptr;
  // packed() must be tested first: a 24-bit set never fills table, so its bytes may not be read.
  job.identity = f.packed() && isIdentity(table);
  // A get from a colour bitmap into a packed DIB at 4 bits per pixel gives 2 + 4 + 8 = 14.
  const unsigned index = (mono ? kScanMono : 0) | (f.packed() ? kScanPacked : 0) |
                         (a.get ? kScanGet : 0) | (sixteen ? kScanSixteen : 0);
  const ScanRoutines& routines = ScanRoutinesAt(index);

  std::vector<uint8_t> gather;
  HugeCursor dib(a.lpDIBits, d.kernel.ahIncr());
  SegmentWindow window(d.mem, dibBytes);
  // Steps over the scans that fall outside the bitmap, so the cursor stands on sFirst when the
  // loop starts.
  dib.advance(static_cast<uint32_t>(sFirst - a.iStart) * f.scanBytes);
  BitmapRowsUp rows(d.mem, bm, f.height - sEnd);
  for (int s = sFirst; s < sEnd; ++s) {
    uint8_t* row = rows.row(f.height - 1 - s);
    if (dib.segmentRoom() >= f.scanBytes) {
      routines.plain(job, window.at(dib, f.scanBytes), row);
    } else {
      // Allocated at the first scan that crosses a segment and never resized again, so job.gather
      // stays valid for later ones.
      if (gather.empty()) {
        gather.resize(f.scanBytes);
        job.gather = gather.data();
      }
      routines.crossing(job, d.mem, dib, row);
    }
    dib.advance(f.scanBytes);
  }
  // The bitmap's full height, however few scans were converted, even none.
  return static_cast<uint16_t>(bm.bmHeight);
}

}  // namespace

uint32_t MEMORYDIBBITS(api::CallContext& ctx) {
  const DibBitsArgs a = ReadDibBitsArgs(ctx);
  Driver d(ctx);
  if (a.lpBitmap.isNull() || !SegmentHolds(d.mem, a.lpBitmap, sizeof(BITMAP))) return 0;
  const BITMAP bm = d.mem.load<BITMAP>(a.lpBitmap);
  // Only type 0, a bitmap in memory, is handled.
  if (bm.bmType != 0) return 0;
  const auto f = ReadDibFormat(d, a.lpBitmapInfo);
  if (!f || !InDeviceFormat(d.ds, bm)) return 0;
  // Must branch off before convert, which steps through the DIB by a fixed scanBytes that encoded
  // scans do not have.
  if (f->runLength()) return BitmapRunLength(d, a, bm, *f);
  return convert(d, a, bm, *f);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
