#pragma once

#include <algorithm>
#include <cstdint>

// One axis of a stretch: S source units shown on D destination units. Destination u of the
// unmirrored picture shows source floor(u·S/D) when stretching or equal and ceil(u·S/D) when
// shrinking, which is what the error terms walk; mirroring reverses the finished picture, and
// the source's edges and the clip then cut it.
namespace orvane::driver {

struct StretchAxis {
  int32_t S = 0, D = 0;  // absolute extents, 1-32768
  bool mirrored = false;

  bool shrinking() const { return S > D; }

  // The source offset (from the rectangle's first source unit) of unmirrored destination u.
  int32_t sourceOf(int32_t u) const {
    const int64_t p = int64_t{u} * S;
    return static_cast<int32_t>(shrinking() ? (p + D - 1) / D : p / D);
  }

  // The error term just before destination u is emitted.
  int32_t errorAt(int32_t u) const {
    const int64_t s = sourceOf(u);
    return static_cast<int32_t>(shrinking() ? int64_t{S} * (u + 1) - int64_t{D} * s
                                            : int64_t{D} * (s + 1) - int64_t{S} * u);
  }

  // The first unmirrored destination in [0, D] whose source offset is at least v (D when none).
  int32_t firstShowing(int64_t v) const {
    int32_t lo = 0, hi = D;
    while (lo < hi) {
      const int32_t mid = lo + (hi - lo) / 2;
      if (sourceOf(mid) >= v)
        hi = mid;
      else
        lo = mid + 1;
    }
    return lo;
  }
};

// What is drawn of an axis: finished-picture positions [t0, t1) (offsets from the destination
// start), and the unmirrored destinations [u0, u1) they show.
struct StretchSpan {
  int32_t t0 = 0, t1 = 0;
  int32_t u0 = 0, u1 = 0;
  bool empty() const { return t1 <= t0; }
  int32_t count() const { return t1 - t0; }
};

// Keeps the destinations whose source unit lies in [0, sourceLimit) (srcStart being where the
// rectangle starts in the source) and whose position lies in [clipLo, clipHi) (dstStart being
// where it starts in the destination).
inline StretchSpan KeptSpan(const StretchAxis& a, int32_t srcStart, int32_t sourceLimit,
                            int32_t dstStart, int32_t clipLo, int32_t clipHi) {
  // Unmirrored destinations whose source lies inside, then as positions of the finished picture.
  const int32_t inLo = a.firstShowing(-int64_t{srcStart});
  const int32_t inHi = a.firstShowing(int64_t{sourceLimit} - srcStart);
  int32_t t0 = a.mirrored ? a.D - inHi : inLo;
  int32_t t1 = a.mirrored ? a.D - inLo : inHi;
  t0 = std::max({t0, int32_t{0}, clipLo - dstStart});
  t1 = std::min({t1, a.D, clipHi - dstStart});
  StretchSpan s;
  if (t1 <= t0) return s;
  s.t0 = t0;
  s.t1 = t1;
  s.u0 = a.mirrored ? a.D - t1 : t0;
  s.u1 = a.mirrored ? a.D - t0 : t1;
  return s;
}

// Walks the unmirrored destinations [u0, u1) with the error terms, without a multiplication:
// f(u, source) for each, source being the offset it shows; f returns false to stop the walk.
template <typename F>
void WalkStretch(const StretchAxis& a, int32_t u0, int32_t u1, F f) {
  int32_t e = a.errorAt(u0);
  int32_t s = a.sourceOf(u0);
  if (a.shrinking()) {
    for (int32_t u = u0; u < u1; ++u) {
      if (!f(u, s)) return;
      // Skip the source units no destination shows.
      ++s;
      e -= a.D;
      while (e > 0) {
        ++s;
        e -= a.D;
      }
      e += a.S;
    }
  } else {
    for (int32_t u = u0; u < u1; ++u) {
      if (!f(u, s)) return;
      e -= a.S;
      if (e <= 0) {
        e += a.D;
        ++s;
      }
    }
  }
}

}  // namespace orvane::driver
