// The stretch's axis arithmetic against the per-pixel model, over random axes up to 32768 on
// either side: the span kept and the source each kept position shows, walked with the error
// terms.
#include "driver/blt/stretch_axis.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/reference/stretch_reference.h"

namespace orvane::driver {
namespace {

TEST(StretchAxis, EveryKeptPositionShowsTheModelsSource) {
  std::mt19937 rng(27);
  auto extent = [&](int max) {
    const int magnitude = std::uniform_int_distribution<int>(1, max)(rng);
    return (rng() & 1) ? -magnitude : magnitude;
  };
  for (int round = 0; round < 4000; ++round) {
    const int limit = round % 10 == 0 ? 32768 : 300;
    reference::StretchAxisCall c{};
    c.dstExtent = extent(round % 7 == 0 ? 32768 : limit);
    c.srcExtent = extent(round % 5 == 0 ? 32768 : limit);
    c.dst = std::uniform_int_distribution<int>(-400, 400)(rng);
    c.src = std::uniform_int_distribution<int>(-400, 400)(rng);
    c.srcLimit = std::uniform_int_distribution<int>(1, 500)(rng);
    c.clipLo = std::uniform_int_distribution<int>(-500, 500)(rng);
    c.clipHi = c.clipLo + std::uniform_int_distribution<int>(0, 900)(rng);
    SCOPED_TRACE(::testing::Message()
                 << "dst " << c.dst << "+" << c.dstExtent << " src " << c.src << "+" << c.srcExtent
                 << " of " << c.srcLimit << " clip " << c.clipLo << ".." << c.clipHi);
    StretchAxis a;
    a.D = std::abs(c.dstExtent);
    a.S = std::abs(c.srcExtent);
    a.mirrored = (c.dstExtent < 0) != (c.srcExtent < 0);
    const StretchSpan span = KeptSpan(a, c.src, c.srcLimit, c.dst, c.clipLo, c.clipHi);
    // Positions outside the span draw nothing, those inside the model's source.
    std::vector<int> shows(static_cast<size_t>(span.count()), -1);
    if (!span.empty())
      WalkStretch(a, span.u0, span.u1, [&](int32_t u, int32_t s) {
        const int32_t t = a.mirrored ? a.D - 1 - u : u;
        shows[static_cast<size_t>(t - span.t0)] = c.src + s;
        return true;
      });
    const int from = std::max(c.clipLo, c.dst) - 1, to = std::min(c.clipHi, c.dst + a.D) + 1;
    for (int x = from; x <= to; ++x) {
      const auto want = reference::stretchedSource(c, x);
      const int t = x - c.dst;
      const bool kept = t >= span.t0 && t < span.t1;
      ASSERT_EQ(kept, want.has_value()) << "at " << x;
      if (kept) {
        ASSERT_EQ(shows[static_cast<size_t>(t - span.t0)], *want) << "at " << x;
      }
    }
  }
}

}  // namespace
}  // namespace orvane::driver
