#pragma once

#include <cstdlib>
#include <optional>

// A stretch pixel by pixel, written from the product's description alone: each destination
// pixel of the unclipped picture shows one source pixel, found with the floor/ceil rule; the
// picture is mirrored as a whole; then pixels whose source lies off the source and pixels
// outside the clip are not drawn.
namespace orvane::reference {

// One axis of a call: where the rectangles start, their signed extents, the source's size and
// the clip's two edges (right or bottom exclusive).
struct StretchAxisCall {
  int dst, dstExtent;
  int src, srcExtent;
  int srcLimit;
  int clipLo, clipHi;
};

// The source coordinate destination coordinate x shows, or nothing where nothing is drawn.
inline std::optional<int> stretchedSource(const StretchAxisCall& c, int x) {
  const long D = std::labs(c.dstExtent), S = std::labs(c.srcExtent);
  if (D == 0 || S == 0) return std::nullopt;
  if (x < c.clipLo || x >= c.clipHi) return std::nullopt;
  const long t = x - c.dst;
  if (t < 0 || t >= D) return std::nullopt;
  // Mirrored when the two extents have opposite signs: the finished picture read backward.
  const bool mirrored = (c.dstExtent < 0) != (c.srcExtent < 0);
  const long u = mirrored ? D - 1 - t : t;
  // Stretching (or equal): the source unit under the destination's left edge, rounded down;
  // shrinking: rounded up.
  const long j = S > D ? (u * S + D - 1) / D : (u * S) / D;
  const long s = c.src + j;
  if (s < 0 || s >= c.srcLimit) return std::nullopt;
  return static_cast<int>(s);
}

}  // namespace orvane::reference
