#pragma once

#include <cstdint>

#include "driver/core/records.h"

// GDI's mapping from logical to device coordinates: the mapping mode, the window and viewport
// origins and extents, and GDI's rounding.
namespace orvane::gdi {

namespace map_mode {
inline constexpr int kText = 1;
inline constexpr int kLoMetric = 2;
inline constexpr int kHiMetric = 3;
inline constexpr int kLoEnglish = 4;
inline constexpr int kHiEnglish = 5;
inline constexpr int kTwips = 6;
inline constexpr int kIsotropic = 7;
inline constexpr int kAnisotropic = 8;
}  // namespace map_mode

// n / d rounded to the nearest integer, halves away from zero, as GDI's MulDiv rounds; d != 0.
int64_t roundedDiv(int64_t n, int64_t d);
// a * b / c with that rounding; c != 0.
int64_t mulDiv(int64_t a, int64_t b, int64_t c);

struct Pair {
  int32_t x = 0, y = 0;
  friend bool operator==(const Pair&, const Pair&) = default;
};

class Mapping {
 public:
  // The fixed modes take their extents from the device's GDIINFO (dpMLoWin, dpMLoVpt, ...).
  explicit Mapping(const driver::GDIINFO& info) : info_(info) {}

  int mode() const { return mode_; }
  // False, and nothing changed, for a mode outside 1-8.
  bool setMode(int mode);

  Pair windowOrg() const { return windowOrg_; }
  Pair windowExt() const { return windowExt_; }
  Pair viewportOrg() const { return viewportOrg_; }
  Pair viewportExt() const { return viewportExt_; }

  void setWindowOrg(int32_t x, int32_t y) { windowOrg_ = {x, y}; }
  void setViewportOrg(int32_t x, int32_t y) { viewportOrg_ = {x, y}; }
  void offsetWindowOrg(int32_t dx, int32_t dy);
  void offsetViewportOrg(int32_t dx, int32_t dy);
  // Only the scalable modes take extents: false, nothing changed, in the others and for a zero
  // extent. MM_ISOTROPIC then shrinks the viewport extent on one axis so that a logical unit
  // is as long on both.
  bool setWindowExt(int32_t x, int32_t y);
  bool setViewportExt(int32_t x, int32_t y);
  // The extent times num / denom on each axis (a zero denominator refuses the call).
  bool scaleWindowExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom);
  bool scaleViewportExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom);

  // Device = (logical - window origin) * viewport extent / window extent (rounded as above)
  // + viewport origin.
  int64_t toDeviceX(int64_t x) const;
  int64_t toDeviceY(int64_t y) const;
  // A length along an axis (a pen's width, a font's height): its magnitude in device units.
  int64_t lengthToDeviceX(int64_t w) const;
  int64_t lengthToDeviceY(int64_t h) const;
  // Device back to logical, for what GDI reports in logical units.
  int64_t toLogicalX(int64_t x) const;
  int64_t toLogicalY(int64_t y) const;
  // Whether logical y grows downwards on the device (the sign of the y scale).
  bool yDown() const { return (viewportExt_.y < 0) == (windowExt_.y < 0); }
  bool xRight() const { return (viewportExt_.x < 0) == (windowExt_.x < 0); }

 private:
  void fixIsotropic();
  bool scalable() const { return mode_ == map_mode::kIsotropic || mode_ == map_mode::kAnisotropic; }

  driver::GDIINFO info_;
  int mode_ = map_mode::kText;
  Pair windowOrg_{0, 0}, windowExt_{1, 1}, viewportOrg_{0, 0}, viewportExt_{1, 1};
};

}  // namespace orvane::gdi
