#include <algorithm>
#include <cstring>

#include "driver/bitmaps/huge_bitmap.h"
#include "driver/blt/blt_state.h"
#include "driver/blt/engine_ops.h"
#include "driver/blt/op_support.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

constexpr int kBoundWrite = 0;
constexpr int kBoundRead = 1;

// Widest row the engine addresses: its counts have 11 bits.
constexpr int kMaxRowPixels = 2048;

bool isColor(const BITMAP& bm) {
  return (bm.bmBitsPixel & 1) == 0;
}

// One scan of a colour bitmap takes both byte planes in the 32768-colour build.
uint32_t scanBytes(const BITMAP& bm) {
  const uint32_t wb = static_cast<uint16_t>(bm.bmWidthBytes);
  return (kHiColor && isColor(bm)) ? 2 * wb : wb;
}

// ---- monochrome put: colour expansion ----

// Copies `count` bytes of a scan from byte `from` on, as zeros where they would run past the
// scan's `available` bytes: those bytes only ever land right of the right scissor.
void takeScanBytes(const uint8_t* scan, uint32_t available, uint32_t count, uint8_t* out) {
  const uint32_t real = std::min(count, available);
  std::memcpy(out, scan, real);
  std::memset(out + real, 0, count - real);
}

size_t bytesToWords(const uint8_t* bytes, uint32_t count, uint16_t* words) {
  std::memcpy(words, bytes, count & ~1u);
  if (count & 1) words[count / 2] = bytes[count - 1];
  return (count + 1) / 2;
}

struct MonoPut {
  int x, y, width, height;  // on the screen, limited to the bitmap
  int phase;                // source x mod 8: the engine starts that many pixels left of x
  uint32_t firstByte;       // byte of source x within a scan
};

void putMonoOneCommand(Driver& d, const BITMAP& bm, const MonoPut& p, FarPtr firstScan,
                       uint32_t n) {
  Engine& e = d.engine;
  const uint32_t wb = static_cast<uint16_t>(bm.bmWidthBytes);
  e.WaitQueue(5);
  // Whole scans per engine row: scan after scan, the stream is the bitmap as it lies.
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(8 * wb - 1));
  e.out(port::kMultifunction, mfValue(mf::kMinorAxisCount, p.height - 1));
  e.out(port::kCurrentX, static_cast<uint16_t>(p.x - p.phase));
  e.out(port::kCurrentY, static_cast<uint16_t>(p.y));
  e.out(port::kCommand, command::kHostMonoLowFirst);

  // From the rectangle's first byte to its last scan's n-th byte; what would lie past that
  // scan's end goes as zeros.
  const uint32_t total = wb * static_cast<uint32_t>(p.height) - (wb - n);
  const uint32_t inside = wb * static_cast<uint32_t>(p.height) - p.firstByte;
  const uint8_t* src =
      d.mem.span(firstScan + static_cast<int32_t>(p.firstByte), std::min(total, inside));
  constexpr uint32_t kChunkBytes = 4096;
  uint8_t bytes[kChunkBytes];
  uint16_t words[kChunkBytes / 2];
  for (uint32_t done = 0; done < total;) {
    const uint32_t count = std::min(total - done, kChunkBytes);
    const uint32_t real = done < inside ? std::min(count, inside - done) : 0;
    std::memcpy(bytes, src + done, real);
    std::memset(bytes + real, 0, count - real);
    d.ports().outsw(port::kPixelData, words, bytesToWords(bytes, count, words));
    done += count;
  }
}

void putMonoPerScan(Driver& d, const BITMAP& bm, const MonoPut& p, HostTransfer& t,
                    FarPtr firstScan, uint32_t n) {
  Engine& e = d.engine;
  const uint32_t wb = static_cast<uint16_t>(bm.bmWidthBytes);
  const uint32_t available = wb - std::min(wb, p.firstByte);
  uint8_t bytes[kMaxRowPixels / 8 + 4];
  uint16_t words[sizeof bytes / 2 + 1];
  ScanWalker scans(firstScan, wb, t.scansLeft, t.scansPerSegment,
                   static_cast<uint16_t>(bm.bmSegmentIndex));
  for (int r = 0; r < p.height; ++r) {
    e.WaitQueue(8);
    e.out(port::kCurrentX, static_cast<uint16_t>(p.x - p.phase));
    e.out(port::kCurrentY, static_cast<uint16_t>(p.y + r));
    e.out(port::kCommand, command::kHostMonoLowFirst);
    const uint8_t* scan =
        d.mem.span(scans.at() + static_cast<int32_t>(p.firstByte), std::min(n, available));
    takeScanBytes(scan, available, n, bytes);
    d.ports().outsw(port::kPixelData, words, bytesToWords(bytes, n, words));
    scans.next(r + 1 < p.height);
  }
}

void putMonoS3(Driver& d, const BITMAP& bm, const MonoPut& p, HostTransfer& t, FarPtr firstScan) {
  Engine& e = d.engine;
  const uint32_t wb = static_cast<uint16_t>(bm.bmWidthBytes);
  // Rounded up to whole bytes and words with room to spare; the scissors trim the excess.
  const int span = p.width + p.phase + 21;
  const auto n = static_cast<uint32_t>(span / 8);
  e.WaitQueue(1);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>((span & 0x7F8) - 1));
  // One command needs the whole scan within one engine row, and whole words a scan: the engine
  // starts each row on a new host word, so scans of an odd byte count go one at a time.
  if (t.scansPerSegment == 0 && 8 * wb <= kMaxRowPixels && wb % 2 == 0)
    putMonoOneCommand(d, bm, p, firstScan, n);
  else
    putMonoPerScan(d, bm, p, t, firstScan, n);
}

// The 32768-colour build expands each scan twice, a byte of bits per transfer: the low colour
// bytes at the start column, the high ones 1024 columns on.
void putMonoHiColor(Driver& d, const BITMAP& bm, const MonoPut& p, HostTransfer& t,
                    FarPtr firstScan, uint16_t textColor, uint16_t bkColor) {
  Engine& e = d.engine;
  const uint32_t wb = static_cast<uint16_t>(bm.bmWidthBytes);
  const auto n = static_cast<uint32_t>((p.width + p.phase + 7) / 8);
  ScanWalker scans(firstScan, wb, t.scansLeft, t.scansPerSegment,
                   static_cast<uint16_t>(bm.bmSegmentIndex));
  for (int r = 0; r < p.height; ++r) {
    const uint8_t* scan = d.mem.span(scans.at() + static_cast<int32_t>(p.firstByte), n);
    for (int pass = 0; pass < 2; ++pass) {
      const int shift = pass * kHighByteColumn;
      const int colorShift = pass * 8;
      e.WaitQueue(8);
      e.out(port::kMajorAxisCount, static_cast<uint16_t>(8 * n - 1));
      e.out(port::kBackgroundColor, static_cast<uint16_t>((textColor >> colorShift) & 0xFF));
      e.out(port::kForegroundColor, static_cast<uint16_t>((bkColor >> colorShift) & 0xFF));
      e.out(port::kMultifunction, mfValue(mf::kClipLeft, p.x + shift));
      e.out(port::kMultifunction, mfValue(mf::kClipRight, p.x + p.width - 1 + shift));
      e.out(port::kCurrentX, static_cast<uint16_t>(p.x - p.phase + shift));
      e.out(port::kCurrentY, static_cast<uint16_t>(p.y + r));
      e.out(port::kCommand, command::kHostMono8);
      d.ports().outsb(port::kPixelData, scan, n);
    }
    scans.next(r + 1 < p.height);
  }
}

// ---- monochrome get: colour reduction ----

// Stores w bits (1 where match[i]) into a scan from bit position bit0 of dst[0], most
// significant bit first; bits outside the run keep their values.
void storeBits(uint8_t* dst, int bit0, int w, const uint8_t* match) {
  int i = 0;
  int byte = 0;
  // First partial byte.
  if (bit0 != 0) {
    const int count = std::min(8 - bit0, w);
    uint8_t bits = 0, mask = 0;
    for (int k = 0; k < count; ++k) {
      const int shift = 7 - (bit0 + k);
      bits = static_cast<uint8_t>(bits | match[k] << shift);
      mask = static_cast<uint8_t>(mask | 1 << shift);
    }
    dst[0] = static_cast<uint8_t>((dst[0] & ~mask) | bits);
    i = count;
    byte = 1;
  }
  // Whole bytes.
  for (; w - i >= 8; i += 8, ++byte) {
    const uint8_t* m = match + i;
    dst[byte] = static_cast<uint8_t>(m[0] << 7 | m[1] << 6 | m[2] << 5 | m[3] << 4 | m[4] << 3 |
                                     m[5] << 2 | m[6] << 1 | m[7]);
  }
  // Last partial byte.
  if (i < w) {
    const int count = w - i;
    uint8_t bits = 0;
    for (int k = 0; k < count; ++k) bits = static_cast<uint8_t>(bits | match[i + k] << (7 - k));
    const auto mask = static_cast<uint8_t>(0xFF00 >> count);
    dst[byte] = static_cast<uint8_t>((dst[byte] & ~mask) | bits);
  }
}

uint32_t bitRowBytes(int x, int w) {
  return static_cast<uint32_t>((x + w - 1) / 8 - x / 8 + 1);
}

void getMonoS3(Driver& d, const BltWork& work, HostTransfer& t, FarPtr firstScan) {
  Engine& e = d.engine;
  const BITMAP& bm = work.dst;
  const int w = std::min<int>(work.width, kMaxRowPixels);
  const uint8_t mask = d.ds.core.maxColorIndex;
  const auto key = static_cast<uint8_t>(work.bkColor & mask);
  const bool four = d.ds.core.bitsPerPixel == 4;
  // At 4 bits two pixels come per read. A first partial byte with an odd number of pixels
  // would split a read across two destination bytes: read one pixel more on the left instead.
  const int firstCount = std::min(8 - (work.dstX & 7), w);
  const int lead = (four && (firstCount & 1)) ? 1 : 0;
  const int readWidth = w + lead;

  e.WaitQueue(8);
  e.out(port::kReadMask, mask);
  e.out(port::kCurrentX, static_cast<uint16_t>(work.srcX - lead));
  e.out(port::kCurrentY, static_cast<uint16_t>(work.srcY));
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMultifunction, static_cast<uint16_t>((work.height - 1) & 0x7FF));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(readWidth - 1));
  e.out(port::kCommand, command::kReadPixels8YMajor);
  e.WaitReadData();

  uint8_t in[kMaxRowPixels + 2];
  uint8_t match[kMaxRowPixels + 2];
  const size_t reads = four ? static_cast<size_t>((readWidth + 1) / 2) : static_cast<size_t>(w);
  const uint32_t bytes = bitRowBytes(work.dstX, w);
  ScanWalker scans(firstScan, static_cast<uint16_t>(bm.bmWidthBytes), t.scansLeft,
                   t.scansPerSegment, static_cast<uint16_t>(bm.bmSegmentIndex));
  for (int r = 0; r < work.height; ++r) {
    d.ports().insb(port::kPixelData, in, reads);
    if (four) {
      for (size_t k = 0; k < reads; ++k) {
        match[2 * k] = static_cast<uint8_t>(((in[k] >> 4) & mask) == key);
        match[2 * k + 1] = static_cast<uint8_t>((in[k] & mask) == key);
      }
    } else {
      for (size_t k = 0; k < reads; ++k) match[k] = static_cast<uint8_t>((in[k] & mask) == key);
    }
    storeBits(d.mem.span(scans.at() + work.dstX / 8, bytes), work.dstX & 7, w, match + lead);
    scans.next(r + 1 < work.height);
  }
}

// Two 16-bit reads a scan, the low-byte row and the high-byte row, staged in the data segment.
void getMonoHiColor(Driver& d, const BltWork& work, HostTransfer& t, FarPtr firstScan) {
  Engine& e = d.engine;
  const BITMAP& bm = work.dst;
  const int w = std::min<int>(work.width, kHighByteColumn);
  const uint16_t key = work.bkColor;
  uint8_t* low = d.ds.blt.monoStaging;
  uint8_t* high = d.ds.blt.monoStaging + kHighByteColumn;
  const size_t words = static_cast<size_t>((w + 1) / 2);
  // Within the seven entries GetMemory waited for: one written there, four here.
  e.out(port::kReadMask, 0xFF);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(w - 1));
  uint8_t match[kHighByteColumn];
  const uint32_t bytes = bitRowBytes(work.dstX, w);
  ScanWalker scans(firstScan, static_cast<uint16_t>(bm.bmWidthBytes), t.scansLeft,
                   t.scansPerSegment, static_cast<uint16_t>(bm.bmSegmentIndex));
  for (int r = 0; r < work.height; ++r) {
    for (int pass = 0; pass < 2; ++pass) {
      e.WaitQueue(3);
      e.out(port::kCurrentX, static_cast<uint16_t>(work.srcX + pass * kHighByteColumn));
      e.out(port::kCurrentY, static_cast<uint16_t>(work.srcY + r));
      e.out(port::kCommand, command::kReadPixels);
      e.WaitReadData();
      d.ports().insw(port::kPixelData, reinterpret_cast<uint16_t*>(pass ? high : low), words);
    }
    // Bit 15 is no part of a colour.
    for (int k = 0; k < w; ++k)
      match[k] = static_cast<uint8_t>(((low[k] | high[k] << 8) & 0x7FFF) == key);
    storeBits(d.mem.span(scans.at() + work.dstX / 8, bytes), work.dstX & 7, w, match);
    scans.next(r + 1 < work.height);
  }
}

}  // namespace

void PutMemory(Driver& d) {
  BltWork& work = d.ds.blt.work;
  const BITMAP& bm = work.src;
  const int width = std::min<int>(work.width, bm.bmWidth - work.srcX);
  const int height = std::min<int>(work.height, bm.bmHeight - work.srcY);
  if (width <= 0 || height <= 0) return;
  HostTransfer& t = work.transfer;
  ComputeHugeBookkeeping(bm, work.srcY, t);

  Engine& e = d.engine;
  e.WaitIdle();
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kHostDataSelects);
  e.out(port::kMultifunction, mf::kMinorAxisCount);

  if (isColor(bm)) {
    t.screenX = work.dstX;
    t.screenY = work.dstY;
    t.memoryX = work.srcX;
    t.width = static_cast<int16_t>(width);
    t.height = static_cast<int16_t>(height);
    t.translate = work.translateOnTransfer & 1;
    d.platform.callFar(FarPtr::fromRaw(d.ds.core.boundRoutines[kBoundWrite]),
                       {uint16_t{work.mix}, d.far(&work.src), d.far(&t)});
    return;
  }

  const MonoPut p{work.dstX, work.dstY,     width,
                  height,    work.srcX & 7, static_cast<uint32_t>(work.srcX / 8)};
  const FarPtr firstScan = FirstScanAddress(bm, t, scanBytes(bm));
  const auto m = static_cast<uint16_t>(work.mix & 0x0F);
  // Within the eight entries the idle wait freed: two written above, at most six here.
  if constexpr (!kHiColor) {
    // A set bit takes the foreground mix: the background colour; a clear bit the text colour.
    e.out(port::kBackgroundColor, static_cast<uint16_t>(work.textColor & 0xFF));
    e.out(port::kForegroundColor, static_cast<uint16_t>(work.bkColor & 0xFF));
  }
  e.out(port::kBackgroundMix, static_cast<uint16_t>(m | mix::kSourceBackground));
  e.out(port::kForegroundMix, static_cast<uint16_t>(m | mix::kSourceForeground));
  if constexpr (kHiColor) {
    putMonoHiColor(d, bm, p, t, firstScan, work.textColor, work.bkColor);
  } else {
    e.out(port::kMultifunction, mfValue(mf::kClipLeft, p.x));
    e.out(port::kMultifunction, mfValue(mf::kClipRight, p.x + p.width - 1));
    putMonoS3(d, bm, p, t, firstScan);
  }
  restoreClipColumns(d);
}

void GetMemory(Driver& d) {
  BltWork& work = d.ds.blt.work;
  if (work.width <= 0 || work.height <= 0) return;
  const BITMAP& bm = work.dst;
  HostTransfer& t = work.transfer;
  Engine& e = d.engine;
  e.WaitQueue(7);
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  ComputeHugeBookkeeping(bm, work.dstY, t);
  const FarPtr firstScan = FirstScanAddress(bm, t, scanBytes(bm));

  if (isColor(bm)) {
    t.screenX = work.srcX;
    t.screenY = work.srcY;
    t.memoryX = work.dstX;
    t.width = work.width;
    t.height = work.height;
    t.translate = work.translateOnTransfer & 1;
    d.platform.callFar(FarPtr::fromRaw(d.ds.core.boundRoutines[kBoundRead]),
                       {firstScan, static_cast<uint16_t>(bm.bmWidthBytes), d.far(&t)});
    return;
  }
  if constexpr (kHiColor)
    getMonoHiColor(d, work, t, firstScan);
  else
    getMonoS3(d, work, t, firstScan);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
