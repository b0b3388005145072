#include "driver/blt/compiled_blt.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "driver/blt/memory_format.h"
#include "driver/blt/memory_rows.h"
#include "driver/blt/rop3_table.h"
#include "driver/core/stack_reserve.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;
using memory_rows::RowKernel;

// The GDI operation word's fields that select a fast loop.
constexpr uint16_t kOpGeneral = 0x001C;  // bits 2-4: 0 for the fast loops
constexpr uint16_t kOpKind = 0x0003;     // 0 move, 1 pattern copy, 2 constant fill
constexpr uint16_t kOpPlain = 0x0020;    // clear: the stored value is inverted

uint8_t mergeMasked(uint8_t now, uint8_t before, uint8_t mask) {
  return static_cast<uint8_t>((now & mask) | (before & ~mask));
}

ScanWindow windowOf(const BltSurface& s, PixelFormat f, int firstScan, int firstByte, int bytes) {
  ScanWindow w{};
  w.bits = s.bits;
  w.scanBytes = static_cast<uint16_t>(s.widthBytes * f.planes);
  w.segmentStep = static_cast<uint16_t>(s.segmentStep);
  w.scansPerSegment = static_cast<uint16_t>(s.scansPerSegment);
  w.firstScan = static_cast<int16_t>(firstScan);
  w.firstByte = static_cast<uint16_t>(firstByte);
  w.touchBytes = static_cast<uint16_t>((f.planes - 1) * s.widthBytes + bytes);
  return w;
}

// The fast loop the operation word asks for, when it is the one the ROP3 index means (a
// word that disagrees with its index gets the index's logic, so every path draws the same).
std::optional<uint16_t> fastLoopOf(const BitBltRecord& r, bool byteAligned) {
  const uint16_t word = static_cast<uint16_t>(r.rop);
  if (word & kOpGeneral) return std::nullopt;
  const bool plain = word & kOpPlain;
  switch (word & kOpKind) {
    case 0:
      if (r.rop3 == 0xCC && byteAligned) return row_kernel::kMove;
      return std::nullopt;
    case 1:
      if (r.rop3 == (plain ? 0xF0 : 0x0F)) return row_kernel::kFill;
      return std::nullopt;
    case 2:
      if (r.rop3 == (plain ? 0xFF : 0x00)) return row_kernel::kFill;
      return std::nullopt;
    default: return std::nullopt;
  }
}

RowKernel kernelOf(uint16_t kernel) {
  if (kernel == row_kernel::kMove) return memory_rows::moveRow;
  if (kernel == row_kernel::kFill) return memory_rows::fillRow;
  return memory_rows::logicKernel(static_cast<uint8_t>(kernel));
}

void setColours(SourceFetch& f, uint16_t background, uint16_t text, PixelFormat dst, int plane) {
  const int shift = 8 * plane;
  const uint8_t mask = dst.bits == 4 ? 0x0F : 0xFF;
  f.background = static_cast<uint8_t>((background >> shift) & mask);
  f.text = static_cast<uint8_t>((text >> shift) & mask);
}

}  // namespace

void compileBlt(Driver& d, const BitBltRecord& r, FarPtr buffer) {
  CompiledBltCode c{};
  const PixelFormat df = formatOf(d, r.dst);
  const bool usesSource = r.bltClass & blt_class::kUsesSource;
  const bool bottomUp = r.direction & blt_direction::kBottomToTop;
  const int w = r.width, h = r.height;

  // The destination's bytes in a scan and the bits of its edge bytes.
  const int32_t dstBit = df.bits * r.dstX, dstEnd = dstBit + df.bits * w;
  const int firstByte = dstBit >> 3;
  const int bytes = ((dstEnd - 1) >> 3) - firstByte + 1;
  uint8_t first = static_cast<uint8_t>(0xFF >> (dstBit & 7));
  const uint8_t last = (dstEnd & 7) ? static_cast<uint8_t>(0xFF00 >> (dstEnd & 7)) : 0xFF;
  if (bytes == 1) first &= last;
  c.firstMask = first;
  c.lastMask = bytes == 1 ? first : last;
  c.bytes = static_cast<uint16_t>(bytes);
  c.planes = df.planes;
  c.dstPlaneBytes = static_cast<uint16_t>(r.dst.widthBytes);
  c.scans = static_cast<uint16_t>(h);
  c.bottomUp = bottomUp;
  c.dst = windowOf(r.dst, df, bottomUp ? r.dstY + h - 1 : r.dstY, firstByte, bytes);

  // The source: where destination byte 0 takes its bits, and in which shape.
  bool byteAligned = false;
  if (usesSource) {
    const PixelFormat sf = formatOf(d, r.src);
    int32_t lo, hi, bit;
    uint8_t shape;
    if (sf.bits == df.bits) {
      lo = sf.bits * r.srcX;
      hi = lo + sf.bits * w;
      bit = lo - (dstBit & 7);
      shape = (bit & 7) ? fetch_shape::kShifted : fetch_shape::kDirect;
    } else {
      lo = r.srcX;
      hi = lo + w;
      bit = lo - (dstBit & 7) / df.bits;
      shape = df.bits == 8 ? fetch_shape::kExpand8 : fetch_shape::kExpand4;
    }
    byteAligned = shape == fetch_shape::kDirect;
    c.srcPlaneBytes = sf.planes == 2 ? static_cast<uint16_t>(r.src.widthBytes) : 0;
    c.src = windowOf(r.src, sf, bottomUp ? r.srcY + h - 1 : r.srcY, lo >> 3,
                     ((hi - 1) >> 3) - (lo >> 3) + 1);
    for (int plane = 0; plane < df.planes; ++plane) {
      SourceFetch& f = c.fetch[plane];
      f.shape = shape;
      f.firstBit = bit;
      f.validLo = lo;
      f.validHi = hi;
      setColours(f, r.conversionBackground, r.conversionText, df, plane);
    }
    // A source in the same scan left of the destination is staged before the row is drawn.
    const bool sameScan = r.lpSrcDev == r.lpDstDev && r.srcY == r.dstY;
    if (r.direction & blt_direction::kRightToLeft) c.rowFlags |= row_flag::kRightToLeft;
    if (sameScan && (r.direction & blt_direction::kRightToLeft)) c.rowFlags |= row_flag::kStage;
  }

  const std::optional<uint16_t> fast = fastLoopOf(r, byteAligned);
  c.kernel = fast ? *fast : r.rop3;
  if (c.kernel == 0xCC && !(c.rowFlags & row_flag::kStage)) c.rowFlags |= row_flag::kFetchOnly;
  c.patternRow = r.patternRow;
  if (r.bltClass & blt_class::kUsesPattern) {
    const uint8_t* pattern = d.mem.span(FarPtr::fromRaw(r.patternPointer), patternBytesFor(df));
    buildPatternLines(df, pattern, firstByte, c.lines);
  }
  if (c.kernel == row_kernel::kFill) {
    // The value the fill stores: the pattern or all ones, inverted when the word says so.
    const uint16_t word = static_cast<uint16_t>(r.rop);
    const bool fromPattern = (word & kOpKind) == 1;
    for (auto& plane : c.lines)
      for (auto& row : plane)
        for (uint8_t& v : row) {
          const uint8_t value = fromPattern ? v : uint8_t{0xFF};
          v = (word & kOpPlain) ? value : static_cast<uint8_t>(~value);
        }
  }
  d.mem.store(buffer, c);
}

void runCompiledBlt(Driver& d, FarPtr code) {
  const CompiledBltCode c = d.mem.load<CompiledBltCode>(code);
  // Everything the loop reads, out of the record: the routine's stores through byte pointers
  // would otherwise make the compiler read it again after each one.
  const uint8_t shape = c.fetch[0].shape;
  const bool withSource = shape != fetch_shape::kNone;
  const RowKernel kernel = kernelOf(c.kernel);
  const bool wholeRow = c.kernel >= row_kernel::kMove;
  size_t n = c.bytes;
  int planes = c.planes;
  const int scans = c.scans;
  const uint8_t firstMask = c.firstMask, lastMask = c.lastMask, rowFlags = c.rowFlags;
  const bool masked = firstMask != 0xFF || lastMask != 0xFF;
  const uint16_t firstByte = c.dst.firstByte, dstPlane = c.dstPlaneBytes,
                 srcPlane = c.srcPlaneBytes;
  const uint16_t stride = c.dst.scanBytes;
  SourceFetch fetch[2] = {c.fetch[0], c.fetch[1]};
  const int rowStep = c.bottomUp ? 7 : 1;
  int row = c.patternRow & 7;

  const bool readsPattern = c.kernel == row_kernel::kFill ||
                            (!wholeRow && rop3::readsPattern(static_cast<uint8_t>(c.kernel)));
  // Whether every pattern row of a plane is the line `a`.
  auto sameLines = [&](int plane, const uint8_t* a) {
    for (int r = 0; r < 8; ++r)
      if (std::memcmp(c.lines[plane][r], a, 16) != 0) return false;
    return true;
  };
  // The two byte planes of a scan that the rectangle covers whole lie side by side; where they
  // take the same pattern line and the source's planes lie as the destination's, they are one
  // row of twice the bytes.
  if (planes == 2 && n == dstPlane && !masked &&
      (!readsPattern || (sameLines(0, c.lines[0][0]) && sameLines(1, c.lines[0][0]))) &&
      (!withSource || (shape == fetch_shape::kDirect && srcPlane == dstPlane &&
                       (fetch[0].firstBit >> 3) == 0 && c.src.scanBytes == stride))) {
    planes = 1;
    n *= 2;
    fetch[0].validHi += 8 * static_cast<int32_t>(dstPlane);
  }

  // Scans that cover their whole width, in one format, top down, with one pattern line for
  // all rows, follow each other in memory in both bitmaps: a run of them in one segment is done
  // as one long scan (the source bits run on from scan to scan as the destination bytes do).
  const bool oneLine = !readsPattern || sameLines(0, c.lines[0][0]);
  const bool runs = planes == 1 && !c.bottomUp && !(rowFlags & row_flag::kStage) && oneLine &&
                    n == stride && shape <= fetch_shape::kShifted &&
                    (!withSource || c.src.scanBytes == stride);
  constexpr int kMaxRun = 256;
  uint8_t edges[2][kMaxRun];

  MemoryScans dst(d, c.dst, scans, c.bottomUp);
  // A fill of whole scans with one value in each plane (a solid brush, or constants, in the
  // two planes of 16-bit pixels): the two byte values down each segment's scans.
  const auto uniform = [&](int plane) {
    return sameLines(plane, c.lines[plane][0]) &&
           std::memcmp(c.lines[plane][0], c.lines[plane][0] + 1, 15) == 0;
  };
  if (c.kernel == row_kernel::kFill && planes == 2 && n == dstPlane && !masked && !c.bottomUp &&
      uniform(0) && uniform(1)) {
    const uint8_t low = c.lines[0][0][0], high = c.lines[1][0][0];
    for (int scan = 0; scan < scans;) {
      const int k = std::min(dst.segmentLeft(), scans - scan);
      memory_rows::fillPlaneScans(dst.scan() + firstByte, stride, k, n, dstPlane, low, high);
      scan += k;
      dst.advance(k);
    }
    return;
  }
  std::optional<MemoryScans> src;
  if (withSource) src.emplace(d, c.src, scans, c.bottomUp);
  for (int scan = 0; scan < scans;) {
    int k = 1;
    if (runs) {
      k = std::min({dst.segmentLeft(), scans - scan, kMaxRun});
      if (withSource) k = std::min(k, src->segmentLeft());
    }
    const size_t length = static_cast<size_t>(k - 1) * stride + n;
    uint8_t* dstScan = dst.scan() + firstByte;
    const uint8_t* srcScan = withSource ? src->scan() : nullptr;
    for (int plane = 0; plane < planes; ++plane) {
      uint8_t* dp = dstScan + plane * dstPlane;
      const uint8_t* sp = withSource ? srcScan + plane * srcPlane : nullptr;
      const uint8_t* line = c.lines[plane][row];
      if (masked)
        for (int i = 0; i < k; ++i) {
          edges[0][i] = dp[i * stride];
          edges[1][i] = dp[i * stride + n - 1];
        }
      SourceFetch f = fetch[plane];
      f.validHi += (k - 1) * 8 * stride;
      if (wholeRow)
        kernel(dp, sp ? sp + (f.firstBit >> 3) : nullptr, line, length);
      else
        CombineRow(kernel, dp, sp, f, line, length, rowFlags);
      if (masked)
        for (int i = 0; i < k; ++i) {
          uint8_t* at = dp + i * stride;
          at[0] = mergeMasked(at[0], edges[0][i], firstMask);
          if (n > 1) at[n - 1] = mergeMasked(at[n - 1], edges[1][i], lastMask);
        }
    }
    row = (row + k * rowStep) & 7;
    scan += k;
    dst.advance(k);
    if (withSource) src->advance(k);
  }
}

uint16_t CompiledBlt(Driver& d, BitBltRecord& rec) {
  const StackReservation reservation(d.platform, kCompiledBltStackBytes);
  if (!reservation.ok()) return 0;
  // The upper part of the reservation is the code buffer; the part below it stays free.
  const FarPtr buffer = reservation.block() + kCompiledBltCallBytes;
  api::Stack& stack = d.platform.stack();
  stack.setSp(buffer.offset());
  const uint16_t alias = d.kernel.PrestoChangoSelector(stack.ss(), d.ds.core.stackAliasSelector);
  if (alias == 0) return 0;
  compileBlt(d, rec, buffer);
  runCompiledBlt(d, FarPtr(alias, buffer.offset()));
  return 1;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
