/*
 * Takes one transfer from the far call's arguments to the routine that draws it. The entry point
 * copies the arguments into a record on the stack, and one function then decodes the ROP,
 * classifies the operands, clips and dispatches, each step relying on fields the earlier ones
 * filled. Clipped coordinates go back into the record, so all drawing paths see the same
 * rectangle. Once the stack is reserved, the exit step follows success and refusal alike.
 */
#include "driver/blt/bitblt.h"

#include <cstring>

#include "driver/blt/blt_record.h"
#include "driver/blt/engine_blt.h"
#include "driver/blt/memory_path.h"
#include "driver/blt/rop3_table.h"
#include "driver/blt/temp_mono_bitmap.h"
#include "driver/core/stack_reserve.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

constexpr uint32_t kSrcCopy = 0x00CC0020;
constexpr uint16_t kScreenHeaderBytes = 10;

bool isSrcCopy(uint32_t rop) {
  // Bits 24-31 are not compared here; bitBlt has already refused a ROP that has any of them set.
  return ((rop >> 16) & 0xFF) == 0xCC && (rop & 0xFFFF) == (kSrcCopy & 0xFFFF);
}

BltSurface surfaceOf(Driver& d, FarPtr device) {
  BITMAP h{};
  // The type word decides how much may be read, so only the ten-byte head is copied first. The
  // full BITMAP is loaded for memory bitmaps alone, and a screen surface keeps zero in its bits
  // and segment fields.
  std::memcpy(&h, d.mem.span(device, kScreenHeaderBytes), kScreenHeaderBytes);
  BltSurface s{};
  const bool screen = isScreenDevice(h.bmType);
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

uint8_t classOf(const BltSurface& s, uint8_t colorBit, uint8_t screenBit) {
  return static_cast<uint8_t>(((s.flags & surface_flag::kColor) ? colorBit : 0) |
                              ((s.flags & surface_flag::kScreen) ? screenBit : 0));
}

// Shortens [at, at + extent) to [0, limit), moving the other side by what is cut on the left.
void clipAxis(int& at, int& other, int& extent, int limit) {
  // With at = -3, other = 10 and extent = 20, this gives at = 0, other = 13 and extent = 17.
  if (at < 0) {
    extent += at;
    other -= at;
    at = 0;
  }
  // An operand wholly past the limit leaves a zero or negative extent, which the caller must test
  // before drawing.
  if (at + extent > limit) extent = limit - at;
}

EngineBltArgs argsOf(const BitBltRecord& r) {
  EngineBltArgs a;
  a.dstDev = FarPtr::fromRaw(r.lpDstDev);
  a.dstX = r.dstX;
  a.dstY = r.dstY;
  a.srcDev = FarPtr::fromRaw(r.lpSrcDev);
  a.srcX = r.srcX;
  a.srcY = r.srcY;
  a.width = r.width;
  a.height = r.height;
  a.rop = r.rop;
  a.brush = FarPtr::fromRaw(r.lpBrush);
  a.drawMode = FarPtr::fromRaw(r.lpDrawMode);
  return a;
}

// EngineBlt in vertical strips no wider than the screen, left to right; right to left when
// the source lies left of the destination on the same device, so no strip draws over source
// pixels a later strip still reads.
uint16_t engineStrips(Driver& d, const BitBltRecord& r) {
  constexpr int kStripWidth = kHiColor ? 1024 : kBuild.screenWidth;
  const bool sameDevice = (r.bltClass & blt_class::kUsesSource) && r.lpSrcDev == r.lpDstDev;
  const bool rightToLeft = sameDevice && r.srcX < r.dstX;
  // Rounds up: a width of 2500 in strips of 1024 gives 3 strips, of 1024, 1024 and 452 pixels.
  const int strips = (r.width + kStripWidth - 1) / kStripWidth;
  for (int k = 0; k < strips; ++k) {
    const int i = rightToLeft ? strips - 1 - k : k;
    EngineBltArgs a = argsOf(r);
    a.dstX = static_cast<int16_t>(r.dstX + i * kStripWidth);
    a.srcX = static_cast<int16_t>(r.srcX + i * kStripWidth);
    a.width = static_cast<int16_t>(std::min(kStripWidth, r.width - i * kStripWidth));
    // A refusal ends the loop and fails the whole call, but strips already drawn stay drawn.
    if (EngineBlt(d, a) == EngineBltResult::kRefused) return 0;
  }
  return 1;
}

// Without a draw mode, set monochrome bits take the highest colour value and clear bits take 0.
void captureConversionColors(Driver& d, BitBltRecord& r) {
  const FarPtr dm = FarPtr::fromRaw(r.lpDrawMode);
  if (dm.isNull()) {
    r.conversionBackground = kHiColor ? 0x7FFF : d.ds.core.maxColorIndex;
    r.conversionText = 0;
    return;
  }
  const DRAWMODE m = d.mem.load<DRAWMODE>(dm);
  r.conversionBackground = static_cast<uint16_t>(kHiColor ? m.bkColor & 0xFFFF : m.bkColor & 0xFF);
  r.conversionText = static_cast<uint16_t>(kHiColor ? m.TextColor & 0xFFFF : m.TextColor & 0xFF);
}

// Steps after the stack reservation; the caller runs the exit step.
uint16_t bitBlt(Driver& d, BitBltRecord& r, FarPtr record) {
  if (d.ds.core.deviceEnabled != 1) return 0;
  if (r.rop & 0xFF000000u) return 0;
  r.rop3 = static_cast<uint8_t>(r.rop >> 16);
  r.ropWord = rop3::wordFor(r.rop3);
  // The table word, not the source pointer, decides whether there is a source, so a pattern-only
  // ROP may come with a null one.
  const bool usesSource = r.ropWord & rop3::kUsesSource;
  r.bltClass =
      static_cast<uint8_t>((usesSource ? blt_class::kUsesSource : 0) |
                           ((r.ropWord & rop3::kUsesPattern) ? blt_class::kUsesPattern : 0));

  // Classification.
  if (r.lpDstDev == 0) return 0;
  if (usesSource) {
    if (FarPtr::fromRaw(r.lpSrcDev).isNull()) return 0;
    r.src = surfaceOf(d, FarPtr::fromRaw(r.lpSrcDev));
    r.bltClass |= classOf(r.src, blt_class::kSrcColor, blt_class::kSrcScreen);
  }
  r.dst = surfaceOf(d, FarPtr::fromRaw(r.lpDstDev));
  r.bltClass |= classOf(r.dst, blt_class::kDstColor, blt_class::kDstScreen);
  // The XOR is masked to the colour bit, so a screen and a memory bitmap that are both colour do
  // not count as a conversion.
  if (usesSource && ((r.src.flags ^ r.dst.flags) & surface_flag::kColor)) {
    r.bltClass |= blt_class::kConverts;
    captureConversionColors(d, r);
  }

  // Clipping: against the source, and a memory destination against its own bitmap, so that
  // nothing is drawn outside the objects GDI passed.
  int dx = r.dstX, dy = r.dstY, sx = r.srcX, sy = r.srcY, w = r.width, h = r.height;
  // The source is clipped first and may push the destination right; the destination cut then moves
  // the source by the same amount it takes off the width, so the source stays in bounds. For sx =
  // -10, dx = -15, w = 50, the first cut gives sx = 0, dx = -5, w = 40, the second dx = 0, sx = 5,
  // w = 35.
  if (usesSource) {
    clipAxis(sx, dx, w, r.src.width);
    clipAxis(sy, dy, h, r.src.height);
  }
  if (!(r.dst.flags & surface_flag::kScreen)) {
    clipAxis(dx, sx, w, r.dst.width);
    clipAxis(dy, sy, h, r.dst.height);
  }
  // An empty rectangle is success, not refusal.
  if (w <= 0 || h <= 0) return 1;
  r.dstX = static_cast<int16_t>(dx);
  r.dstY = static_cast<int16_t>(dy);
  r.srcX = static_cast<int16_t>(sx);
  r.srcY = static_cast<int16_t>(sy);
  r.width = static_cast<int16_t>(w);
  r.height = static_cast<int16_t>(h);

  // Dispatch.
  const bool screen = r.bltClass & (blt_class::kDstScreen | blt_class::kSrcScreen);
  const bool dstColor = r.bltClass & blt_class::kDstColor;
  // In the 32768-colour build, a colour destination in memory takes this route too.
  if (screen || (kHiColor && dstColor)) return engineStrips(d, r);
  if (!dstColor && (r.bltClass & blt_class::kSrcColor)) {
    // A plain copy needs only the colour conversion, which EngineBlt does in one step. Other ROPs
    // must combine the converted source with the destination's old bits, hence the temporary
    // below.
    if (isSrcCopy(r.rop)) return engineStrips(d, r);
    // Reduce the colour source to monochrome first, then combine monochrome with monochrome.
    const FarPtr temp = makeTempMonoBitmap(d, r, r.width, r.height);
    if (temp.isNull()) return 0;
    EngineBltArgs a = argsOf(r);
    a.dstDev = temp;
    a.dstX = 0;
    a.dstY = 0;
    a.rop = kSrcCopy;
    if (EngineBlt(d, a) == EngineBltResult::kRefused) return 0;
    // From here the record describes a monochrome memory source starting at 0, 0. The class bits
    // must change with the pointer, or the memory path would convert a second time.
    r.lpSrcDev = temp.raw();
    r.srcX = 0;
    r.srcY = 0;
    r.src = surfaceOf(d, temp);
    r.src.flags = 0;
    r.bltClass &= static_cast<uint8_t>(
        ~(blt_class::kSrcColor | blt_class::kSrcScreen | blt_class::kConverts));
  }
  return RunMemoryPath(d, r, record);
}

}  // namespace

uint32_t BITBLT(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const EngineBltArgs a = readBltArgs(args);
  Driver d(ctx);
  const StackReservation frame(d.platform, kBitBltRecordBytes);
  if (!frame.ok()) return 0;
  BitBltRecord& r =
      *reinterpret_cast<BitBltRecord*>(d.mem.span(frame.block(), sizeof(BitBltRecord)));
  // Clearing the record sets the temporary bitmap's handles to 0, meaning none, so the exit step
  // can run even when bitBlt returns early.
  r = BitBltRecord{};
  r.lpDstDev = a.dstDev.raw();
  r.dstX = a.dstX;
  r.dstY = a.dstY;
  r.lpSrcDev = a.srcDev.raw();
  r.srcX = a.srcX;
  r.srcY = a.srcY;
  r.width = a.width;
  r.height = a.height;
  r.rop = a.rop;
  r.lpBrush = a.brush.raw();
  r.lpDrawMode = a.drawMode.raw();
  r.expandOpCache = d.ds.blt.expandOpCache;

  const uint16_t result = bitBlt(d, r, frame.block());

  // Exit.
  d.ds.blt.expandOpCache = r.expandOpCache;
  // Must come after the transfer, since the memory path may still read the temporary as its
  // source.
  freeTempMonoBitmap(d, r);
  return result;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
