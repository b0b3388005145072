/*
 * Works out what kind of operands a transfer has by reading their device headers into the record.
 * Each header becomes a surface, its flags become class bits, and comparing the two sides shows
 * whether colours must be converted. The ROP3's source and pattern bits must already be in the
 * record, because they decide whether the source is read.
 */
#include "driver/blt/blt_classify.h"

#include <cstring>

#include "driver/blt/engine_blt.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// The PDEVICE holds only the head of a BITMAP.
constexpr uint16_t kScreenHeaderBytes = 10;

uint8_t classOf(const BltSurface& s, uint8_t colorBit, uint8_t screenBit) {
  return static_cast<uint8_t>(((s.flags & surface_flag::kColor) ? colorBit : 0) |
                              ((s.flags & surface_flag::kScreen) ? screenBit : 0));
}

void captureConversionColors(Driver& d, BitBltRecord& r) {
  const FarPtr dm = FarPtr::fromRaw(r.lpDrawMode);
  // With no draw mode, set bits map to the highest colour value and clear bits to 0.
  if (dm.isNull()) {
    r.conversionBackground = kHiColor ? 0x7FFF : d.ds.core.maxColorIndex;
    r.conversionText = 0;
    return;
  }
  const DRAWMODE m = d.mem.load<DRAWMODE>(dm);
  r.conversionBackground = static_cast<uint16_t>(kHiColor ? m.bkColor & 0xFFFF : m.bkColor & 0xFF);
  r.conversionText = static_cast<uint16_t>(kHiColor ? m.TextColor & 0xFFFF : m.TextColor & 0xFF);
}

}  // namespace

BltSurface surfaceOf(Driver& d, FarPtr device) {
  BITMAP h{};
  std::memcpy(&h, d.mem.span(device, kScreenHeaderBytes), kScreenHeaderBytes);
  BltSurface s{};
  const bool screen = isScreenDevice(h.bmType);
  // Reloads the whole structure only once the type shows a memory bitmap, whose bits pointer and
  // segment layout lie beyond the head.
  if (!screen) h = d.mem.load<BITMAP>(device);
  s.width = h.bmWidth;
  s.height = h.bmHeight;
  s.widthBytes = h.bmWidthBytes;
  if (!screen) {
    s.bits = h.bmBits;
    s.segmentStep = h.bmSegmentIndex;
    s.scansPerSegment = h.bmScanSegment;
    s.fillBytes = h.bmFillBytes;
  }
  const bool mono = h.bmPlanes == 1 && h.bmBitsPixel == 1;
  s.flags = static_cast<uint8_t>((mono ? 0 : surface_flag::kColor) |
                                 (screen ? surface_flag::kScreen : 0));
  return s;
}

void classifyOperands(Driver& d, BitBltRecord& r) {
  // Drops operand bits left from an earlier classification, since the steps below only OR new ones
  // in.
  r.bltClass &= blt_class::kUsesSource | blt_class::kUsesPattern;
  const bool usesSource = r.bltClass & blt_class::kUsesSource;
  if (usesSource) {
    r.src = surfaceOf(d, FarPtr::fromRaw(r.lpSrcDev));
    r.bltClass |= classOf(r.src, blt_class::kSrcColor, blt_class::kSrcScreen);
  }
  r.dst = surfaceOf(d, FarPtr::fromRaw(r.lpDstDev));
  r.bltClass |= classOf(r.dst, blt_class::kDstColor, blt_class::kDstScreen);
  if (usesSource && ((r.src.flags ^ r.dst.flags) & surface_flag::kColor)) {
    r.bltClass |= blt_class::kConverts;
    captureConversionColors(d, r);
  }
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
