#pragma once

#include <algorithm>
#include <cstdint>

#include "driver/core/driver.h"
#include "driver/text/font_view.h"

// The arguments of the EXTTEXTOUT call in progress, which every text routine works from.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kEtoOpaqueOption = 0x0002;
inline constexpr uint16_t kEtoClippedOption = 0x0004;
inline constexpr int16_t kOpaqueMode = 2;
inline constexpr uint32_t kTextRefused = 0x80000000u;

struct TextCall {
  api::FarPtr lpDevice;
  int16_t x, y;
  api::FarPtr lpClip;
  api::FarPtr lpString;
  int16_t count;
  api::FarPtr lpFont;
  api::FarPtr lpDrawMode;
  api::FarPtr lpXform;
  api::FarPtr lpWidths;
  api::FarPtr lpOpaque;
  uint16_t options;

  // EXTTEXTOUT's twelve arguments, or STRBLT's first nine (no widths, no opaque rectangle,
  // options 0).
  static TextCall read(api::FrameArgs& a, bool strBlt = false) {
    TextCall c{};
    c.lpDevice = a.farPtr();
    c.x = a.sword();
    c.y = a.sword();
    c.lpClip = a.farPtr();
    c.lpString = a.farPtr();
    c.count = a.sword();
    c.lpFont = a.farPtr();
    c.lpDrawMode = a.farPtr();
    c.lpXform = a.farPtr();
    if (strBlt) return c;
    c.lpWidths = a.farPtr();
    c.lpOpaque = a.farPtr();
    c.options = a.word();
    return c;
  }
};

// How many of `wanted` units of `unitBytes` lie inside p's segment from p on.
inline int unitsInSegment(api::MemoryAccess& mem, api::FarPtr p, int wanted, int unitBytes) {
  const auto limit = mem.segmentLimit(p.selector());
  if (!limit || p.offset() > *limit) return 0;
  const uint32_t room = (*limit - p.offset() + 1) / static_cast<uint32_t>(unitBytes);
  return static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(wanted), room));
}

// The string's codes and the given advances, each cut where its segment ends.
struct TextRun {
  const uint8_t* codes = nullptr;
  const uint8_t* widths = nullptr;  // little-endian 16-bit advances, or null
  int count = 0;

  int16_t advance(int i) const {
    return static_cast<int16_t>(widths[2 * i] | widths[2 * i + 1] << 8);
  }

  static TextRun of(api::MemoryAccess& mem, const TextCall& c, int count) {
    TextRun r;
    r.count = unitsInSegment(mem, c.lpString, count, 1);
    if (!c.lpWidths.isNull()) r.count = unitsInSegment(mem, c.lpWidths, r.count, 2);
    if (r.count <= 0) {
      r.count = 0;
      return r;
    }
    r.codes = mem.span(c.lpString, static_cast<uint32_t>(r.count));
    if (!c.lpWidths.isNull()) r.widths = mem.span(c.lpWidths, static_cast<uint32_t>(2 * r.count));
    return r;
  }
};

// A record GDI passed, read only when it lies wholly inside its segment.
template <typename T>
bool readRecord(api::MemoryAccess& mem, api::FarPtr p, T& out) {
  if (unitsInSegment(mem, p, 1, sizeof(T)) != 1) return false;
  out = mem.load<T>(p);
  return true;
}

// Left and top the larger, right and bottom the smaller.
inline RECT intersectRects(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}
inline bool isEmptyRect(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
