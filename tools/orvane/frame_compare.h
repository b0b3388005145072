#pragma once

#include <cstdint>

#include "platform/board/frame.h"

// Where two pictures differ: for `orvane compare` and for the report page's crops.
namespace orvane::tools {

struct FrameDifference {
  bool sameSize = true;
  uint64_t pixels = 0;                       // pixels that differ
  int left = 0, top = 0, right = 0, bottom = 0;  // their bounding box, right and bottom exclusive
  bool equal() const { return sameSize && pixels == 0; }
};

// Pictures of different sizes differ everywhere: the box is the larger of the two.
FrameDifference differenceOf(const board::Frame& a, const board::Frame& b);

// `a` dimmed to a third of its brightness, with every pixel that differs from `b` in red; on
// the larger of the two sizes when they differ (what lies outside one picture differs).
board::Frame markDifferences(const board::Frame& a, const board::Frame& b);

// The pixels of (left, top)-(right, bottom) of a frame, cut to it.
board::Frame crop(const board::Frame& f, int left, int top, int right, int bottom);

}  // namespace orvane::tools
