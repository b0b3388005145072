#include "driver/blt/bitblt.h"

#include <cstring>

#include "driver/blt/blt_classify.h"
#include "driver/blt/blt_record.h"
#include "driver/blt/blt_state.h"
#include "driver/blt/engine_blt.h"
#include "driver/blt/memory_format.h"
#include "driver/blt/memory_path.h"
#include "driver/blt/planless_blt.h"
#include "driver/blt/rop3_table.h"
#include "driver/blt/temp_bitmap.h"
#include "driver/core/stack_reserve.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

constexpr uint32_t kSrcCopy = 0x00CC0020;

bool isSrcCopy(uint32_t rop) {
  // Bits 24-31 are not compared here; bitBlt has already refused a ROP that has any of them set.
  return ((rop >> 16) & 0xFF) == 0xCC && (rop & 0xFFFF) == (kSrcCopy & 0xFFFF);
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

// Steps after the stack reservation; the caller runs the exit step.
uint16_t bitBlt(Driver& d, BitBltRecord& r, FarPtr record) {
  if (d.ds.core.deviceEnabled != 1) return 0;
  if (r.rop & 0xFF000000u) return 0;
  r.rop3 = static_cast<uint8_t>(r.rop >> 16);
  r.ropWord = rop3::wordFor(r.rop3);
  const bool usesSource = r.ropWord & rop3::kUsesSource;
  r.bltClass =
      static_cast<uint8_t>((usesSource ? blt_class::kUsesSource : 0) |
                           ((r.ropWord & rop3::kUsesPattern) ? blt_class::kUsesPattern : 0));

  // Classification.
  if (r.lpDstDev == 0) return 0;
  if (usesSource && FarPtr::fromRaw(r.lpSrcDev).isNull()) return 0;
  classifyOperands(d, r);
  // Every memory operand is checked against its bits before any path runs, the engine's
  // transfers included, so that none reads or writes past the block GDI handed over.
  if (!(r.dst.flags & surface_flag::kScreen) &&
      !memoryOperandFits(d, FarPtr::fromRaw(r.lpDstDev), r.dst))
    return 0;
  if (usesSource && !(r.src.flags & surface_flag::kScreen) &&
      !memoryOperandFits(d, FarPtr::fromRaw(r.lpSrcDev), r.src))
    return 0;

  // Clipping: against the source, a memory destination against its own bitmap, so that
  // nothing is drawn outside the objects GDI passed, and the screen against what is visible.
  int dx = r.dstX, dy = r.dstY, sx = r.srcX, sy = r.srcY, w = r.width, h = r.height;
  if (usesSource) {
    clipAxis(sx, dx, w, r.src.width);
    clipAxis(sy, dy, h, r.src.height);
  }
  if (!(r.dst.flags & surface_flag::kScreen)) {
    clipAxis(dx, sx, w, r.dst.width);
    clipAxis(dy, sy, h, r.dst.height);
  } else {
    // The screen destination to the visible screen, the source moving with it: no engine
    // work is spent beyond it, and nothing lands in the off-screen memory beside or below it
    // (in drv32k, the plane of the visible pixels' high bytes).
    clipAxis(dx, sx, w, d.ds.core.screenWidth);
    clipAxis(dy, sy, h, d.ds.core.screenHeight);
  }
  if (w <= 0 || h <= 0) return 1;
  r.dstX = static_cast<int16_t>(dx);
  r.dstY = static_cast<int16_t>(dy);
  r.srcX = static_cast<int16_t>(sx);
  r.srcY = static_cast<int16_t>(sy);
  r.width = static_cast<int16_t>(w);
  r.height = static_cast<int16_t>(h);

  // Dispatch.
  const bool dstScreen = r.bltClass & blt_class::kDstScreen;
  const bool dstColor = r.bltClass & blt_class::kDstColor;
  if (!dstScreen && !dstColor && (r.bltClass & blt_class::kSrcColor)) {
    if (isSrcCopy(r.rop)) return engineStrips(d, r);
    // Reduce the colour source (a bitmap or the screen) to monochrome first, then combine
    // monochrome with monochrome: the engine would combine colours and reduce only the result.
    const FarPtr temp = makeTempMonoBitmap(d, r, r.width, r.height);
    if (temp.isNull()) return 0;
    EngineBltArgs a = argsOf(r);
    a.dstDev = temp;
    a.dstX = 0;
    a.dstY = 0;
    a.rop = kSrcCopy;
    if (EngineBlt(d, a) == EngineBltResult::kRefused) return 0;
    r.lpSrcDev = temp.raw();
    r.srcX = 0;
    r.srcY = 0;
    r.src = surfaceOf(d, temp);
    r.src.flags = 0;
    r.bltClass &= static_cast<uint8_t>(
        ~(blt_class::kSrcColor | blt_class::kSrcScreen | blt_class::kConverts));
    return RunMemoryPath(d, r, record);
  }
  const bool screen = r.bltClass & (blt_class::kDstScreen | blt_class::kSrcScreen);
  if (screen) return hasNoEnginePlan(r.rop3) ? PlanlessBlt(d, r, record) : engineStrips(d, r);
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
