#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "driver/bitmaps/huge_object.h"
#include "platform/api/memory_access.h"

// Decoding RLE8 and RLE4 streams into spans: the pixels between two position codes, gathered
// whole before the destination sees them.
namespace orvane::driver {

// The stream's bytes, read in order across segments, up to a known end.
class StreamReader {
 public:
  StreamReader(api::MemoryAccess& mem, api::FarPtr start, uint16_t ahIncr, uint64_t available)
      : mem_(mem), cursor_(start, ahIncr), left_(available) {}

  bool byte(uint8_t& b) {
    if (at_ == end_ && !refill()) return false;
    b = *at_++;
    return true;
  }
  // n bytes, or false (nothing taken) when fewer are left.
  bool bytes(uint32_t n, uint8_t* out) {
    if (n > left_ + static_cast<uint64_t>(end_ - at_)) return false;
    for (uint32_t done = 0; done < n;) {
      if (at_ == end_ && !refill()) return false;
      const uint32_t k = std::min<uint32_t>(n - done, static_cast<uint32_t>(end_ - at_));
      std::memcpy(out + done, at_, k);
      at_ += k;
      done += k;
    }
    return true;
  }

 private:
  bool refill() {
    if (left_ == 0) return false;
    const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(left_, cursor_.segmentRoom()));
    at_ = mem_.span(cursor_.at(), n);
    end_ = at_ + n;
    cursor_.advance(n);
    left_ -= n;
    return true;
  }

  api::MemoryAccess& mem_;
  HugeCursor cursor_;
  uint64_t left_;
  const uint8_t* at_ = nullptr;
  const uint8_t* end_ = nullptr;
};

struct DecodeArea {
  int32_t x, y;                       // left column, top row
  int32_t width, height;              // in pixels
  int32_t visibleLeft, visibleRight;  // columns kept: pixels elsewhere are dropped
  int32_t rowTop, rowBottom;          // rows written (bottom exclusive); spans elsewhere dropped
};

// Decodes the stream bottom row first. Every pixel passes through `table` (device indices, or
// 16-bit pixel values in the 32768-colour build); each span goes to
// sink(row, column, values, count) once a position code, the end of bitmap or the end of the
// stream closes it. Decoding stops at the end of bitmap, at the stream's end, or once the row
// passes above the area; a code cut short by the end is dropped. `span` holds
// visibleRight - visibleLeft values.
template <typename Value, typename Sink>
void DecodeRunLength(StreamReader& in, bool rle4, const Value* table, const DecodeArea& a,
                     Value* span, Sink&& sink) {
  const int32_t end = a.x + a.width;
  int32_t col = a.x;
  int32_t row = a.y + a.height - 1;
  int count = 0;
  int32_t spanColumn = 0;

  // Room in the span for the visible part of n pixels from column col on: the place to put
  // them, the first of the n that is visible (first) and how many are (count); col moves on.
  int first = 0, visible = 0;
  auto take = [&](int n) -> Value* {
    const int32_t from = std::max(col, a.visibleLeft);
    const int32_t to = std::min(col + n, a.visibleRight);
    Value* at = nullptr;
    visible = 0;
    if (from < to) {
      if (count == 0) spanColumn = from;
      first = static_cast<int>(from - col);
      visible = static_cast<int>(to - from);
      at = span + count;
      count += visible;
    }
    col = std::min(col + n, end);
    return at;
  };
  auto flush = [&] {
    if (count > 0 && row >= a.rowTop && row < a.rowBottom) sink(row, spanColumn, span, count);
    count = 0;
  };

  uint8_t literal[256];
  for (;;) {
    uint8_t n, c;
    if (!in.byte(n) || !in.byte(c)) break;
    if (n > 0) {
      Value* at = take(n);
      if (!at) continue;
      if (rle4) {
        // Alternately the high and the low nibble, from the first visible pixel on.
        const Value pair[2] = {table[c >> 4], table[c & 0x0F]};
        for (int k = 0; k < visible; ++k) at[k] = pair[(first + k) & 1];
      } else {
        std::fill_n(at, visible, table[c]);
      }
      continue;
    }
    if (c == 0) {  // end of line
      flush();
      col = a.x;
      if (--row < a.y) return;
      continue;
    }
    if (c == 1) break;  // end of bitmap
    if (c == 2) {       // delta
      uint8_t dx, dy;
      if (!in.byte(dx) || !in.byte(dy)) break;
      flush();
      col = std::min(col + dx, end);
      row -= dy;
      if (row < a.y) return;
      continue;
    }
    // Absolute run of c pixels; its bytes come to an even count with one fill byte.
    const uint32_t bytes = rle4 ? (c + 1u) / 2 : c;
    if (!in.bytes(bytes, literal)) break;
    if (bytes & 1) {
      uint8_t fill;
      in.byte(fill);
    }
    Value* at = take(c);
    if (!at) continue;
    if (rle4) {
      for (int k = 0; k < visible; ++k) {
        const int i = first + k;
        at[k] = table[(i & 1) ? literal[i >> 1] & 0x0F : literal[i >> 1] >> 4];
      }
    } else {
      for (int k = 0; k < visible; ++k) at[k] = table[literal[first + k]];
    }
  }
  flush();
}

}  // namespace orvane::driver
