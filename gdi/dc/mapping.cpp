/*
 * Converts points and lengths between logical and device space, using one integer ratio of
 * viewport to window extent per axis. setMode picks the extents, the extent setters replace them
 * in the two scalable modes, and the conversions read whatever extents and origins are current.
 * Set the mode first: apart from MM_ANISOTROPIC, entering one overwrites the extents. The setters
 * refuse zero extents because the conversions divide by them.
 */
#include "gdi/dc/mapping.h"

#include <cstdlib>

namespace orvane::gdi {

namespace {

// GDI keeps origins and extents in 16 bits.
int32_t word(int64_t v) {
  // Clamps instead of wrapping: 40000 becomes 32767.
  return v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : static_cast<int32_t>(v);
}

// Zero counts as positive, so the result can be used as a factor.
int sign(int64_t v) {
  return v < 0 ? -1 : 1;
}

}  // namespace

int64_t roundedDiv(int64_t n, int64_t d) {
  // Half the divisor is added to the magnitudes, and the sign comes back afterwards: -7 / 2 gives
  // (7 + 1) / 2 = 4, so -4.
  const int64_t q = (std::llabs(n) + std::llabs(d) / 2) / std::llabs(d);
  return ((n < 0) != (d < 0)) ? -q : q;
}

int64_t mulDiv(int64_t a, int64_t b, int64_t c) {
  return roundedDiv(a * b, c);
}

bool Mapping::setMode(int mode) {
  auto set = [this](driver::POINT win, driver::POINT vpt) {
    windowExt_ = {win.x, win.y};
    viewportExt_ = {vpt.x, vpt.y};
  };
  switch (mode) {
    case map_mode::kText: set({1, 1}, {1, 1}); break;
    case map_mode::kLoMetric: set(info_.dpMLoWin, info_.dpMLoVpt); break;
    case map_mode::kHiMetric: set(info_.dpMHiWin, info_.dpMHiVpt); break;
    case map_mode::kLoEnglish: set(info_.dpELoWin, info_.dpELoVpt); break;
    case map_mode::kHiEnglish: set(info_.dpEHiWin, info_.dpEHiVpt); break;
    case map_mode::kTwips: set(info_.dpTwpWin, info_.dpTwpVpt); break;
    // Entering MM_ISOTROPIC starts from MM_LOMETRIC's extents; MM_ANISOTROPIC keeps the
    // current ones.
    case map_mode::kIsotropic: set(info_.dpMLoWin, info_.dpMLoVpt); break;
    case map_mode::kAnisotropic: break;
    default: return false;
  }
  // Reached only for a known mode. The origins stay as they were.
  mode_ = mode;
  return true;
}

void Mapping::offsetWindowOrg(int32_t dx, int32_t dy) {
  // The sum is formed in 64 bits, so it cannot overflow before word() clamps it.
  windowOrg_ = {word(int64_t{windowOrg_.x} + dx), word(int64_t{windowOrg_.y} + dy)};
}

void Mapping::offsetViewportOrg(int32_t dx, int32_t dy) {
  viewportOrg_ = {word(int64_t{viewportOrg_.x} + dx), word(int64_t{viewportOrg_.y} + dy)};
}

bool Mapping::setWindowExt(int32_t x, int32_t y) {
  if (!scalable() || x == 0 || y == 0) return false;
  windowExt_ = {word(x), word(y)};
  fixIsotropic();
  return true;
}

bool Mapping::setViewportExt(int32_t x, int32_t y) {
  if (!scalable() || x == 0 || y == 0) return false;
  viewportExt_ = {word(x), word(y)};
  fixIsotropic();
  return true;
}

bool Mapping::scaleWindowExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) {
  if (!scalable() || xDenom == 0 || yDenom == 0) return false;
  // An extent that rounds to 0 is refused by the setter: 1 * 1 / 3 gives 0, so the call returns
  // false and changes nothing.
  return setWindowExt(word(mulDiv(windowExt_.x, xNum, xDenom)),
                      word(mulDiv(windowExt_.y, yNum, yDenom)));
}

bool Mapping::scaleViewportExt(int32_t xNum, int32_t xDenom, int32_t yNum, int32_t yDenom) {
  if (!scalable() || xDenom == 0 || yDenom == 0) return false;
  return setViewportExt(word(mulDiv(viewportExt_.x, xNum, xDenom)),
                        word(mulDiv(viewportExt_.y, yNum, yDenom)));
}

// The axis with the larger scale gives way, so that the picture keeps its shape and fits.
void Mapping::fixIsotropic() {
  if (mode_ != map_mode::kIsotropic) return;
  const int64_t wx = std::llabs(windowExt_.x), wy = std::llabs(windowExt_.y);
  const int64_t vx = std::llabs(viewportExt_.x), vy = std::llabs(viewportExt_.y);
  // Compares vx / wx with vy / wy without dividing. Window 100 x 100 and viewport 200 x 100 give
  // 20000 > 10000, so the viewport's x becomes 100.
  if (vx * wy > vy * wx) {
    const int64_t nx = mulDiv(wx, vy, wy);
    // The sign survives, so a flipped axis stays flipped, and at least 1 remains because
    // toLogicalX divides by this extent.
    viewportExt_.x = word(sign(viewportExt_.x) * (nx == 0 ? 1 : nx));
  } else if (vx * wy < vy * wx) {
    const int64_t ny = mulDiv(wy, vx, wx);
    viewportExt_.y = word(sign(viewportExt_.y) * (ny == 0 ? 1 : ny));
  }
}

int64_t Mapping::toDeviceX(int64_t x) const {
  return mulDiv(x - windowOrg_.x, viewportExt_.x, windowExt_.x) + viewportOrg_.x;
}

int64_t Mapping::toDeviceY(int64_t y) const {
  return mulDiv(y - windowOrg_.y, viewportExt_.y, windowExt_.y) + viewportOrg_.y;
}

int64_t Mapping::lengthToDeviceX(int64_t w) const {
  // Origins play no part in a length.
  return std::llabs(mulDiv(w, viewportExt_.x, windowExt_.x));
}

int64_t Mapping::lengthToDeviceY(int64_t h) const {
  return std::llabs(mulDiv(h, viewportExt_.y, windowExt_.y));
}

int64_t Mapping::toLogicalX(int64_t x) const {
  // Rounding can keep a round trip from being exact: at viewport 50, window 100 and zero origins,
  // logical 1 goes to device 1 and back to 2.
  return mulDiv(x - viewportOrg_.x, windowExt_.x, viewportExt_.x) + windowOrg_.x;
}

int64_t Mapping::toLogicalY(int64_t y) const {
  return mulDiv(y - viewportOrg_.y, windowExt_.y, viewportExt_.y) + windowOrg_.y;
}

}  // namespace orvane::gdi
