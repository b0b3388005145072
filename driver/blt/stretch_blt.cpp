#include "driver/blt/stretch_blt.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "driver/bitmaps/bitmap_rows.h"
#include "driver/bitmaps/dib_format.h"
#include "driver/bitmaps/huge_object.h"
#include "driver/blt/bitblt.h"
#include "driver/blt/blt_state.h"
#include "driver/blt/engine_blt.h"
#include "driver/blt/stretch_axis.h"
#include "driver/blt/stretch_source.h"
#include "driver/core/procedure_address.h"
#include "driver/core/stack_reserve.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

using api::FarPtr;

// The routine's locals on the caller's stack: the row buffer, two planes of 640 bytes, and
// the rest of its frame.
constexpr uint16_t kLocalsBytes = 1402;
constexpr uint16_t kBandFlags = api::kGlobalMoveable | api::kGlobalDiscardable;
constexpr uint16_t kScreenHeaderBytes = 14;
// The screen's planes as the engine's grid holds them.
constexpr int kScreenPlaneColumns = 1024;
// The band holds this many bytes of rows, two for each pixel: R = 32767 div w rows.
constexpr int kBandPixels = 32767;

struct Args {
  FarPtr dstDev;
  int16_t dstX, dstY, dstWidth, dstHeight;
  FarPtr srcDev;
  int16_t srcX, srcY, srcWidth, srcHeight;
  uint32_t rop;
  FarPtr brush, drawMode, clip;
};

Args readArgs(api::CallContext& ctx) {
  api::FrameArgs f(ctx);
  Args a;
  a.dstDev = f.farPtr();
  a.dstX = f.sword();
  a.dstY = f.sword();
  a.dstWidth = f.sword();
  a.dstHeight = f.sword();
  a.srcDev = f.farPtr();
  a.srcX = f.sword();
  a.srcY = f.sword();
  a.srcWidth = f.sword();
  a.srcHeight = f.sword();
  a.rop = f.dword();
  a.brush = f.farPtr();
  a.drawMode = f.farPtr();
  a.clip = f.farPtr();
  return a;
}

struct Operand {
  bool screen = false;
  bool mono = false;
  BITMAP bm{};  // the whole header of a memory bitmap; the head of the PDEVICE
  int width = 0, height = 0;
};

// A device in one of the two formats: 1/1 monochrome or 2/8, the 16-bit format.
std::optional<Operand> operandOf(Driver& d, FarPtr device) {
  if (device.isNull() || !SegmentHolds(d.mem, device, kScreenHeaderBytes)) return std::nullopt;
  Operand o;
  std::memcpy(&o.bm, d.mem.span(device, kScreenHeaderBytes), kScreenHeaderBytes);
  o.screen = isScreenDevice(o.bm.bmType);
  if (!o.screen) {
    if (!SegmentHolds(d.mem, device, sizeof(BITMAP))) return std::nullopt;
    o.bm = d.mem.load<BITMAP>(device);
  }
  o.mono = o.bm.bmPlanes == 1 && o.bm.bmBitsPixel == 1;
  if (!o.mono && !(o.bm.bmPlanes == 2 && o.bm.bmBitsPixel == 8)) return std::nullopt;
  o.width = std::max<int>(o.bm.bmWidth, 0);
  o.height = std::max<int>(o.bm.bmHeight, 0);
  return o;
}

StretchAxis axisOf(int16_t dstExtent, int16_t srcExtent) {
  StretchAxis a;
  a.D = std::abs(int32_t{dstExtent});
  a.S = std::abs(int32_t{srcExtent});
  a.mirrored = (dstExtent < 0) != (srcExtent < 0);
  return a;
}

// The band buffer: moveable, discardable, locked for the call, freed on every way out.
class BandBuffer {
 public:
  explicit BandBuffer(api::Kernel& k) : k_(k) {
    handle_ = k.GlobalAlloc(kBandFlags, kStretchBandBytes);
    if (handle_ != 0) bits_ = k.GlobalLock(handle_);
  }
  ~BandBuffer() {
    if (handle_ == 0) return;
    if (!bits_.isNull()) k_.GlobalUnlock(handle_);
    k_.GlobalFree(handle_);
  }
  BandBuffer(const BandBuffer&) = delete;
  BandBuffer& operator=(const BandBuffer&) = delete;

  FarPtr bits() const { return bits_; }

 private:
  api::Kernel& k_;
  uint16_t handle_ = 0;
  FarPtr bits_;
};

uint16_t stretch(Driver& d, const Args& a) {
  if (a.dstWidth == 0 || a.dstHeight == 0 || a.srcWidth == 0 || a.srcHeight == 0) return 0;
  const StretchAxis h = axisOf(a.dstWidth, a.srcWidth);
  const StretchAxis v = axisOf(a.dstHeight, a.srcHeight);

  // Classification.
  const std::optional<Operand> dst = operandOf(d, a.dstDev);
  const std::optional<Operand> src = operandOf(d, a.srcDev);
  if (!dst || !src || src->mono) return kStretchRefused;
  if (!src->screen && !InDeviceFormat(d.ds, src->bm)) return kStretchRefused;
  if ((dst->screen || src->screen) && d.ds.core.deviceEnabled != 1) return 0;

  // Clipping: the clip rectangle (the whole destination without one), held to the
  // destination, and the source's edges.
  RECT clip{0, 0, static_cast<int16_t>(dst->width), static_cast<int16_t>(dst->height)};
  if (!a.clip.isNull()) {
    if (!SegmentHolds(d.mem, a.clip, sizeof(RECT))) return kStretchRefused;
    const RECT c = d.mem.load<RECT>(a.clip);
    clip = {std::max(c.left, clip.left), std::max(c.top, clip.top), std::min(c.right, clip.right),
            std::min(c.bottom, clip.bottom)};
  }
  const int srcWidth = src->screen ? std::min<int>(src->width, kScreenPlaneColumns) : src->width;
  const StretchSpan across = KeptSpan(h, a.srcX, srcWidth, a.dstX, clip.left, clip.right);
  const StretchSpan down = KeptSpan(v, a.srcY, src->height, a.dstY, clip.top, clip.bottom);
  if (across.empty() || down.empty() || across.count() > kMaxStretchWidth) return kStretchRefused;
  const int w = across.count();

  // The source bytes the call reads: these columns of the rows from firstRow to lastRow.
  const int firstColumn = a.srcX + h.sourceOf(across.u0);
  const int columns = a.srcX + h.sourceOf(across.u1 - 1) - firstColumn + 1;
  const int firstRow = a.srcY + v.sourceOf(down.u0);
  const int lastRow = a.srcY + v.sourceOf(down.u1 - 1);
  if (!src->screen && !BitmapRowsInside(d.mem, src->bm, firstRow, lastRow)) return kStretchRefused;
  const uint16_t planeBytes = static_cast<uint16_t>(src->bm.bmWidthBytes);
  StretchSource source = src->screen ? StretchSource(d, planeBytes) : StretchSource(d, src->bm);

  const StackReservation frame(d.platform, kLocalsBytes);
  if (!frame.ok()) return kStretchRefused;
  const BandBuffer band(d.kernel);
  if (band.bits().isNull()) return kStretchRefused;

  BITMAP& header = d.ds.blt.stretchBand;
  const int bandRows = kBandPixels / w;
  header = BITMAP{};
  header.bmWidth = static_cast<int16_t>(w);
  header.bmHeight = static_cast<int16_t>(bandRows);
  header.bmWidthBytes = static_cast<int16_t>(w);
  header.bmPlanes = 2;
  header.bmBitsPixel = 8;
  header.bmBits = band.bits().raw();
  header.bmWidthPlanes = static_cast<uint32_t>(2 * w * bandRows);

  // Each destination column's source byte, from the first column read: the horizontal error
  // terms walked once, the row written backward when mirrored.
  std::array<uint16_t, kMaxStretchWidth> columnOf{};
  WalkStretch(h, across.u0, across.u1, [&](int32_t u, int32_t s) {
    const int32_t at = h.mirrored ? across.u1 - 1 - u : u - across.u0;
    columnOf[static_cast<size_t>(at)] = static_cast<uint16_t>(a.srcX + s - firstColumn);
    return true;
  });

  uint8_t* rowBuffer = d.mem.span(frame.block(), static_cast<uint32_t>(2 * w));
  uint8_t* bandBytes = d.mem.span(band.bits(), static_cast<uint32_t>(2 * w * bandRows));
  std::array<uint8_t, kScreenPlaneColumns> lowCopy, highCopy;
  auto build = [&](int y) {
    const uint8_t *low, *high;
    source.row(y, firstColumn, static_cast<uint32_t>(columns), lowCopy.data(), highCopy.data(), low,
               high);
    for (int i = 0; i < w; ++i) {
      rowBuffer[i] = low[columnOf[static_cast<size_t>(i)]];
      rowBuffer[w + i] = high[columnOf[static_cast<size_t>(i)]];
    }
  };

  const FarPtr bitBlt = procedureAddress(d.ctx.cs, BITBLT);
  const FarPtr bandDevice = d.far(&header);
  int filled = 0;
  int32_t bandFirst = 0;  // the unmirrored destination of the band's first row
  bool refused = false;
  auto flush = [&] {
    // Mirrored, the first rows produced land at the bottom: destination y plus the rows still
    // to come.
    const int32_t top = v.mirrored ? v.D - bandFirst - filled : bandFirst;
    const uint32_t drawn = d.platform.callFar(
        bitBlt, {a.dstDev, static_cast<int16_t>(a.dstX + across.t0),
                 static_cast<int16_t>(a.dstY + top), bandDevice, int16_t{0},
                 static_cast<int16_t>(v.mirrored ? bandRows - filled : 0), static_cast<int16_t>(w),
                 static_cast<int16_t>(filled), api::CallArg::dword(a.rop), a.brush, a.drawMode});
    refused = (drawn & 0xFFFF) == 0;
    filled = 0;
    source.engineUsed();
  };

  int32_t built = -1;
  WalkStretch(v, down.u0, down.u1, [&](int32_t u, int32_t s) {
    if (s != built) {
      build(a.srcY + s);
      built = s;
    }
    if (filled == 0) bandFirst = u;
    const int slot = v.mirrored ? bandRows - 1 - filled : filled;
    std::memcpy(bandBytes + static_cast<size_t>(slot) * 2 * w, rowBuffer,
                static_cast<size_t>(2 * w));
    ++filled;
    if (filled == bandRows || u == down.u1 - 1) flush();
    return !refused;
  });
  return refused ? kStretchRefused : 0;
}

}  // namespace

uint32_t STRETCHBLT(api::CallContext& ctx) {
  const Args a = readArgs(ctx);
  Driver d(ctx);
  return stretch(d, a);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
