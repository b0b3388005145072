#include "driver/blt/engine_blt.h"

#include <algorithm>
#include <optional>

#include "driver/blt/blt_state.h"
#include "driver/blt/engine_ops.h"
#include "driver/blt/engine_rop_plan.h"
#include "driver/blt/piece_order.h"
#include "driver/blt/scratch_band.h"
#include "driver/color/color_state.h"
#include "driver/color/physical_objects.h"
#include "driver/color/translate.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

constexpr uint8_t kSrcCopyIndex = 0xCC;
constexpr uint16_t kSrcCopyWord = 0x0020;
constexpr uint8_t kReplace = 7;

// A plan as this call runs it: for a complement, with its final NOT dropped or an inversion
// added at the end.
struct Plan {
  std::array<uint8_t, kMaxPlanOps> ops{};
  int count = 0;
  uint8_t flags = 0;
  bool invertAtEnd = false;
};

std::optional<Plan> decodePlan(uint8_t index) {
  if (index == 0xFF) return Plan{kWhitenessPlan.ops, kWhitenessPlan.count, 0, false};
  const bool complement = index >= 0x80;
  const EnginePlan& entry = EngineRopPlan(complement ? static_cast<uint8_t>(0xFF - index) : index);
  if (entry.flags == 0) return std::nullopt;
  Plan p{entry.ops, entry.count, entry.flags, false};
  if (complement) {
    if (entry.flags & plan_flag::kLastNot)
      --p.count;
    else
      p.invertAtEnd = true;
  }
  return p;
}

bool isColorBitmap(const BITMAP& bm) {
  return !(bm.bmPlanes == 1 && bm.bmBitsPixel == 1);
}

struct Operand {
  FarPtr device;
  bool screen = false;
  BITMAP bm{};  // memory bitmaps only
};

// Reads what the call needs of a device header: its type (the PDEVICE holds only the head of
// a BITMAP), and the whole BITMAP of a memory bitmap.
Operand operandOf(Driver& d, FarPtr device) {
  Operand o;
  o.device = device;
  o.screen = isScreenDevice(d.mem.load<int16_t>(device));
  if (!o.screen) o.bm = d.mem.load<BITMAP>(device);
  return o;
}

struct Job {
  Plan plan;
  Operand dst, src;
  bool usesSource = false;
  FarPtr brush, drawMode;
  bool hollow = false;
  uint32_t rop = 0;
  int dstX = 0, dstY = 0, srcX = 0, srcY = 0, width = 0, height = 0;
  bool sameDevice = false;
};

// ---- single engine operations, through the working record ----

void setTarget(BltWork& w, int x, int y, int width, int height) {
  w.dstX = static_cast<int16_t>(x);
  w.dstY = static_cast<int16_t>(y);
  w.width = static_cast<int16_t>(width);
  w.height = static_cast<int16_t>(height);
}

void copyScreen(Driver& d, int sx, int sy, int dx, int dy, int w, int h, uint8_t m) {
  BltWork& work = d.ds.blt.work;
  setTarget(work, dx, dy, w, h);
  work.srcX = static_cast<int16_t>(sx);
  work.srcY = static_cast<int16_t>(sy);
  work.mix = m;
  CopyScreen(d);
}

void putBitmap(Driver& d, const BITMAP& bm, int sx, int sy, int dx, int dy, int w, int h,
               uint8_t m) {
  BltWork& work = d.ds.blt.work;
  work.src = bm;
  setTarget(work, dx, dy, w, h);
  work.srcX = static_cast<int16_t>(sx);
  work.srcY = static_cast<int16_t>(sy);
  work.mix = m;
  PutMemory(d);
}

void getBitmap(Driver& d, const BITMAP& bm, int sx, int sy, int dx, int dy, int w, int h) {
  BltWork& work = d.ds.blt.work;
  work.dst = bm;
  setTarget(work, dx, dy, w, h);
  work.srcX = static_cast<int16_t>(sx);
  work.srcY = static_cast<int16_t>(sy);
  GetMemory(d);
}

void invert(Driver& d, int x, int y, int w, int h) {
  setTarget(d.ds.blt.work, x, y, w, h);
  InvertTarget(d);
}

// A hollow brush performs only the plain fills (all zeros, all ones).
bool plainFill(uint8_t m) {
  return m == 1 || m == 2;
}
bool patternSkipped(const Job& job, uint8_t m) {
  return job.hollow && !plainFill(m);
}

void fill(Driver& d, const Job& job, int x, int y, int w, int h, int originX, int originY,
          uint8_t m) {
  BltWork& work = d.ds.blt.work;
  setTarget(work, x, y, w, h);
  work.lpBrush = job.brush.raw();
  work.lpDrawMode = job.drawMode.raw();
  work.patternOriginX = static_cast<int16_t>(originX);
  work.patternOriginY = static_cast<int16_t>(originY);
  work.mix = m;
  PatternFillWork(d);
}

// ---- plans ----

// Runs the plan on one piece. The target rectangle starts at (tx, ty); `upload` is where U
// holds the destination (memory destinations with a temporary).
void runOps(Driver& d, const Job& job, const Piece& p, int tx, int ty, int uploadX, int uploadY) {
  const int destX = job.dstX + p.x, destY = job.dstY + p.y;
  for (int i = 0; i < job.plan.count; ++i) {
    const uint8_t op = job.plan.ops[static_cast<size_t>(i)];
    const uint8_t m = engine_op::mixOf(op);
    if (op & engine_op::kInvert) {
      invert(d, tx, ty, p.w, p.h);
    } else if (op & engine_op::kSource) {
      const int sx = job.srcX + p.x, sy = job.srcY + p.y;
      if (job.src.screen)
        copyScreen(d, sx, sy, tx, ty, p.w, p.h, m);
      else
        putBitmap(d, job.src.bm, sx, sy, tx, ty, p.w, p.h, m);
    } else if (op & engine_op::kPattern) {
      // The origin is the destination position of the rows at hand, so that destination
      // pixel (x, y) takes pattern row y mod 8 and column x mod 8 wherever the target lies.
      if (!patternSkipped(job, m)) fill(d, job, tx, ty, p.w, p.h, destX, destY, m);
    } else if (op & engine_op::kDestination) {
      if (job.dst.screen)
        copyScreen(d, destX, destY, tx, ty, p.w, p.h, m);
      else
        copyScreen(d, uploadX, uploadY, tx, ty, p.w, p.h, m);
    }
  }
}

// Whether the first operation leaves nothing of the target, so it need not be loaded.
bool firstOpOverwrites(const Job& job) {
  const uint8_t op = job.plan.ops[0];
  if (engine_op::mixOf(op) != kReplace) return false;
  if (op & engine_op::kPattern) return !patternSkipped(job, kReplace);
  return (op & (engine_op::kSource | engine_op::kDestination)) != 0;
}

// Whether the plan reads the source only in its first operation, before it changes the
// target. Otherwise a source that overlaps the destination would be read after being drawn.
bool readsSourceFirstOnly(const Plan& plan) {
  for (int i = 1; i < plan.count; ++i)
    if (plan.ops[static_cast<size_t>(i)] & engine_op::kSource) return false;
  return true;
}

bool rectanglesOverlap(const Job& j) {
  return j.srcX < j.dstX + j.width && j.dstX < j.srcX + j.width && j.srcY < j.dstY + j.height &&
         j.dstY < j.srcY + j.height;
}

// Row bands top down, or bottom up when the source lies above the destination on the same
// device; column strips left to right, or right to left when the source lies to the left.
template <typename F>
void forEachPiece(const Job& job, int bandRows, int stripWidth, F f) {
  const bool ordered = job.sameDevice && job.usesSource;
  const bool bottomUp = ordered && job.srcY < job.dstY;
  const bool rightToLeft = ordered && job.srcX < job.dstX;
  driver::forEachPiece(job.width, job.height, bandRows, stripWidth, bottomUp, rightToLeft, f);
}

// The DRAWMODE colours monochrome bitmaps are expanded to and reduced from: byte 0 of each in
// the S3 builds, the pixel value in the 32768-colour build. Without a DRAWMODE set bits are
// white and clear bits black.
void captureColors(Driver& d, const Job& job) {
  BltWork& w = d.ds.blt.work;
  if (job.drawMode.isNull()) {
    w.bkColor = kHiColor ? 0x7FFF : d.ds.core.maxColorIndex;
    w.textColor = 0;
    return;
  }
  const uint8_t* dm = d.mem.span(job.drawMode, sizeof(DRAWMODE));
  const uint8_t* bk = dm + offsetof(DRAWMODE, bkColor);
  const uint8_t* text = dm + offsetof(DRAWMODE, TextColor);
  w.bkColor = kHiColor ? static_cast<uint16_t>(bk[0] | bk[1] << 8) : bk[0];
  w.textColor = kHiColor ? static_cast<uint16_t>(text[0] | text[1] << 8) : text[0];
}

bool screenDestination(Driver& d, Job& job) {
  if constexpr (!kHiColor) {
    if (d.ds.color.translationFlags & kXlatActive) {
      job.brush = TranslateBrush(d, job.brush);
      job.drawMode = TranslateDrawMode(d, job.drawMode);
    }
  }
  captureColors(d, job);
  const bool viaTemporary = (job.plan.flags & plan_flag::kScratch) ||
                            (job.sameDevice && job.usesSource && rectanglesOverlap(job) &&
                             !readsSourceFirstOnly(job.plan));
  if (!viaTemporary) {
    const Piece whole{0, 0, job.width, job.height};
    runOps(d, job, whole, job.dstX, job.dstY, 0, 0);
    if (job.plan.invertAtEnd) invert(d, job.dstX, job.dstY, job.width, job.height);
    return true;
  }
  const uint16_t bandRows = scratchBandRows(d, job.height);
  if (bandRows == 0) return false;
  const ScratchLayout layout = scratchLayout(false, true);
  const bool loadTarget = !firstOpOverwrites(job);
  forEachPiece(job, bandRows, layout.stripWidth, [&](const Piece& p) {
    const int tx = layout.workX, ty = d.ds.core.scratchTop;
    const int dx = job.dstX + p.x, dy = job.dstY + p.y;
    if (loadTarget) copyScreen(d, dx, dy, tx, ty, p.w, p.h, kReplace);
    runOps(d, job, p, tx, ty, 0, 0);
    if (job.plan.invertAtEnd) invert(d, tx, ty, p.w, p.h);
    copyScreen(d, tx, ty, dx, dy, p.w, p.h, kReplace);
  });
  return true;
}

bool memoryDestination(Driver& d, Job& job) {
  captureColors(d, job);
  const BITMAP& dst = job.dst.bm;
  if (job.usesSource && job.src.screen && ((job.rop >> 16) & 0xFF) == kSrcCopyIndex &&
      (job.rop & 0xFFFF) == kSrcCopyWord) {
    getBitmap(d, dst, job.srcX, job.srcY, job.dstX, job.dstY, job.width, job.height);
    return true;
  }
  const bool withTemporary = job.plan.flags & plan_flag::kScratch;
  const uint16_t bandRows = scratchBandRows(d, job.height);
  if (bandRows == 0) return false;
  const ScratchLayout layout = scratchLayout(true, withTemporary);
  const bool loadTarget = !firstOpOverwrites(job);
  forEachPiece(job, bandRows, layout.stripWidth, [&](const Piece& p) {
    const int top = d.ds.core.scratchTop;
    const int wx = layout.workX, ux = layout.uploadX;
    const int dx = job.dstX + p.x, dy = job.dstY + p.y;
    if (withTemporary) {
      putBitmap(d, dst, dx, dy, ux, top, p.w, p.h, kReplace);
      if (loadTarget) copyScreen(d, ux, top, wx, top, p.w, p.h, kReplace);
    } else if (loadTarget) {
      putBitmap(d, dst, dx, dy, wx, top, p.w, p.h, kReplace);
    }
    runOps(d, job, p, wx, top, ux, top);
    if (job.plan.invertAtEnd) invert(d, wx, top, p.w, p.h);
    getBitmap(d, dst, wx, top, dx, dy, p.w, p.h);
  });
  return true;
}

// Limits the rectangle to the memory bitmaps taking part, moving the other side with it.
void clipToBitmaps(Job& j) {
  auto clipAxis = [](int& at, int& other, int& extent, int limit) {
    if (at < 0) {
      other -= at;
      extent += at;
      at = 0;
    }
    extent = std::min(extent, limit - at);
  };
  if (!j.dst.screen) {
    clipAxis(j.dstX, j.srcX, j.width, j.dst.bm.bmWidth);
    clipAxis(j.dstY, j.srcY, j.height, j.dst.bm.bmHeight);
  }
  if (j.usesSource && !j.src.screen) {
    clipAxis(j.srcX, j.dstX, j.width, j.src.bm.bmWidth);
    clipAxis(j.srcY, j.dstY, j.height, j.src.bm.bmHeight);
  }
}

// Whether a bitmap's pixels cross the screen in a colour transfer that the palette
// translation applies to.
bool translatesWith(Driver& d, const Operand& memory) {
  return !memory.screen && isColorBitmap(memory.bm) &&
         memory.bm.bmBitsPixel >= d.ds.core.bitsPerPixel;
}

}  // namespace

EngineBltResult EngineBlt(Driver& d, const EngineBltArgs& a) {
  const auto index = static_cast<uint8_t>(a.rop >> 16);
  const std::optional<Plan> plan = decodePlan(index);
  if (!plan) return EngineBltResult::kRefused;
  if (plan->count == 0) return EngineBltResult::kUnchanged;
  if (a.dstDev.isNull()) return EngineBltResult::kRefused;

  Job job;
  job.plan = *plan;
  job.rop = a.rop;
  job.brush = a.brush;
  job.drawMode = a.drawMode;
  for (int i = 0; i < job.plan.count; ++i)
    job.usesSource |= (job.plan.ops[static_cast<size_t>(i)] & engine_op::kSource) != 0;
  // A pattern operation other than the plain fills needs a brush.
  for (int i = 0; i < job.plan.count; ++i) {
    const uint8_t op = job.plan.ops[static_cast<size_t>(i)];
    if ((op & engine_op::kPattern) && !plainFill(engine_op::mixOf(op)) && a.brush.isNull())
      return EngineBltResult::kRefused;
  }
  if (job.usesSource && a.srcDev.isNull()) return EngineBltResult::kRefused;
  if (!a.brush.isNull()) job.hollow = (*d.mem.span(a.brush, 1) & 0x0F) == kBrushHollow;

  job.dst = operandOf(d, a.dstDev);
  if (job.usesSource) job.src = operandOf(d, a.srcDev);
  job.sameDevice =
      job.usesSource && ((job.dst.screen && job.src.screen) || a.dstDev.raw() == a.srcDev.raw());
  job.dstX = a.dstX;
  job.dstY = a.dstY;
  job.srcX = a.srcX;
  job.srcY = a.srcY;
  job.width = a.width;
  job.height = a.height;
  clipToBitmaps(job);
  if (job.width <= 0 || job.height <= 0) return EngineBltResult::kDrawn;

  BltWork& w = d.ds.blt.work;
  w.lpDstDev = a.dstDev.raw();
  w.lpSrcDev = a.srcDev.raw();
  w.dst = job.dst.bm;
  w.src = job.src.bm;
  uint8_t& xlat = d.ds.color.translationFlags;
  const bool crosses = job.usesSource && ((job.dst.screen && translatesWith(d, job.src)) ||
                                          (job.src.screen && translatesWith(d, job.dst)));
  w.translateOnTransfer = (xlat & kXlatActive) && (xlat & kXlatTransfers) && crosses;
  xlat |= kXlatTransfers;

  const bool drawn = job.dst.screen ? screenDestination(d, job) : memoryDestination(d, job);
  return drawn ? EngineBltResult::kDrawn : EngineBltResult::kRefused;
}

EngineBltArgs readBltArgs(api::FrameArgs& args) {
  EngineBltArgs a;
  a.dstDev = args.farPtr();
  a.dstX = args.sword();
  a.dstY = args.sword();
  a.srcDev = args.farPtr();
  a.srcX = args.sword();
  a.srcY = args.sword();
  a.width = args.sword();
  a.height = args.sword();
  a.rop = args.dword();
  a.brush = args.farPtr();
  a.drawMode = args.farPtr();
  return a;
}

uint32_t EngineBltFar(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const EngineBltArgs a = readBltArgs(args);
  Driver d(ctx);
  return EngineBlt(d, a) == EngineBltResult::kDrawn ? 1 : 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
