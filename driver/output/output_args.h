#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "driver/core/driver.h"
#include "driver/core/records.h"

// OUTPUT's argument list, which the memory routines bound for scanlines and polylines receive
// unchanged, and the records it points at.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// lpDestDev, style, count, lpPoints, lpPPen, lpPBrush, lpDrawMode, lpClipRect.
inline constexpr uint16_t kOutputArgBytes = 28;

// Output styles.
namespace output_style {
inline constexpr int16_t kScanlines = 4;
inline constexpr int16_t kRectangle = 6;
inline constexpr int16_t kPolyline = 18;
inline constexpr int16_t kAlternatePolygon = 22;
inline constexpr int16_t kBeginScanGroup = 80;
inline constexpr int16_t kEndScanGroup = 81;
}  // namespace output_style

struct OutputArgs {
  api::FarPtr dest;
  int16_t style;
  int16_t count;
  api::FarPtr points, pen, brush, drawMode, clip;
};

inline OutputArgs readOutputArgs(const api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  OutputArgs a;
  a.dest = args.farPtr();
  a.style = args.sword();
  a.count = args.sword();
  a.points = args.farPtr();
  a.pen = args.farPtr();
  a.brush = args.farPtr();
  a.drawMode = args.farPtr();
  a.clip = args.farPtr();
  return a;
}

// The points of a call, read where GDI put them; never more than `count` of them.
class PointList {
 public:
  PointList() = default;
  PointList(const uint8_t* bytes, int count) : bytes_(bytes), count_(count) {}

  int count() const { return count_; }
  POINT operator[](int i) const {
    POINT p;
    std::memcpy(&p, bytes_ + 4 * i, sizeof p);
    return p;
  }

 private:
  const uint8_t* bytes_ = nullptr;
  int count_ = 0;
};

// The first `count` points at lpPoints, or nothing when they do not lie in one live segment
// (or count is not positive).
inline std::optional<PointList> LoadPoints(Driver& d, api::FarPtr lpPoints, int count) {
  if (count <= 0 || lpPoints.isNull()) return {};
  const std::optional<uint32_t> limit = d.mem.segmentLimit(lpPoints.selector());
  const uint32_t bytes = 4u * static_cast<uint32_t>(count);
  if (!limit || lpPoints.offset() + uint64_t{bytes} - 1 > *limit) return {};
  return PointList(d.mem.span(lpPoints, bytes), count);
}

inline std::optional<RECT> LoadClip(Driver& d, api::FarPtr lpClip) {
  if (lpClip.isNull()) return {};
  return d.mem.load<RECT>(lpClip);
}

// The DRAWMODE's Rop2 as an index of the sixteen operations: (Rop2 - 1) AND 0Fh.
inline int rop2Index(int16_t rop2) {
  return (rop2 - 1) & 0x0F;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
