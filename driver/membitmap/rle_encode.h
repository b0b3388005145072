#pragma once

#include <cstdint>
#include <vector>

#include "driver/builds/this_build.h"

// The run-length encoders: rows of pixel values, bottom row first, into an RLE8 or RLE4
// stream. Each row ends with an end of line (0, 0); finish() adds the end of bitmap (0, 1).
namespace orvane::driver::inline ORVANE_BUILD_NAME {

class RleEncoder {
 public:
  explicit RleEncoder(bool rle4) : rle4_(rle4) {}

  // One row of values (RLE4: 0-15), left to right.
  void row(const uint8_t* pixels, int width);
  void finish();
  // Takes back the end of bitmap, so that the next band's rows follow on.
  void reopen();

  const std::vector<uint8_t>& bytes() const { return out_; }

 private:
  void row8(const uint8_t* p, int w);
  void row4(const uint8_t* p, int w);

  bool rle4_;
  std::vector<uint8_t> out_;
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
