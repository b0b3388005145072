#include "driver/membitmap/rle_encode.h"

#include <cstddef>

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr int kMaxRun = 255;
constexpr int kMaxAbsoluteRle8 = 254;  // pixels emitted before the pending one closes the run

enum class Mode { Start, OnePixel, Run, Absolute };

// Writes the count of a closed absolute run into its placeholder and completes its bytes to
// an even number.
void closeAbsolute(std::vector<uint8_t>& o, size_t countAt, int pixels, size_t bytes) {
  o[countAt] = static_cast<uint8_t>(pixels);
  if (bytes & 1) o.push_back(0);
}

}  // namespace

void RleEncoder::row(const uint8_t* pixels, int width) {
  if (rle4_)
    row4(pixels, width);
  else
    row8(pixels, width);
  out_.push_back(0);
  out_.push_back(0);
}

void RleEncoder::finish() {
  out_.push_back(0);
  out_.push_back(1);
}

void RleEncoder::reopen() {
  if (out_.size() >= 2) out_.resize(out_.size() - 2);
}

// Runs of one colour; a pixel that differs from a one-pixel run opens an absolute run when
// another pixel follows it. The absolute run emits each pixel once the next one is seen, and
// gives its last pixel to an encoded run of two when that pixel repeats after more than two
// pixels were emitted.
void RleEncoder::row8(const uint8_t* p, int w) {
  std::vector<uint8_t>& o = out_;
  Mode mode = Mode::Start;
  uint8_t color = 0;
  int length = 0;
  size_t countAt = 0;
  int emitted = 0;
  uint8_t pending = 0;
  for (int i = 0; i < w;) {
    const uint8_t q = p[i++];
    switch (mode) {
      case Mode::Start:
      case Mode::OnePixel:
        color = q;
        length = 1;
        mode = Mode::Run;
        break;
      case Mode::Run:
        if (q == color) {
          if (++length == kMaxRun) {
            o.push_back(kMaxRun);
            o.push_back(color);
            mode = Mode::Start;
          }
        } else if (length == 1 && i < w) {
          o.push_back(0);
          countAt = o.size();
          o.push_back(0);
          o.push_back(color);
          emitted = 1;
          pending = q;
          mode = Mode::Absolute;
        } else {
          o.push_back(static_cast<uint8_t>(length));
          o.push_back(color);
          color = q;
          length = 1;
        }
        break;
      case Mode::Absolute:
        if (q == pending && emitted > 2) {
          closeAbsolute(o, countAt, emitted, static_cast<size_t>(emitted));
          color = q;
          length = 2;
          mode = Mode::Run;
        } else {
          o.push_back(pending);
          pending = q;
          if (++emitted == kMaxAbsoluteRle8) {
            o.push_back(pending);
            closeAbsolute(o, countAt, kMaxRun, kMaxRun);
            mode = Mode::Start;
          }
        }
        break;
    }
  }
  if (mode == Mode::Run) {
    o.push_back(static_cast<uint8_t>(length));
    o.push_back(color);
  } else if (mode == Mode::Absolute) {
    o.push_back(pending);
    closeAbsolute(o, countAt, emitted + 1, static_cast<size_t>(emitted + 1));
  }
}

// Runs of two alternating colours, kept as their first two pixels; a run of exactly two that
// the next pixel breaks becomes an absolute run of three. The absolute run packs its pixels
// two a byte as they complete and gives its last two pixels to an encoded run of three when
// the next pixel repeats the one two places back, once it holds five or more.
void RleEncoder::row4(const uint8_t* p, int w) {
  std::vector<uint8_t>& o = out_;
  Mode mode = Mode::Start;
  uint8_t first = 0, second = 0;
  int length = 0;
  size_t countAt = 0;
  int count = 0;                     // pixels in the absolute run
  uint8_t half = 0;                  // its last pixel while the count is odd
  uint8_t twoBack = 0, oneBack = 0;  // its last two pixels
  auto pair = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a << 4 | (b & 0x0F)); };
  for (int i = 0; i < w;) {
    const uint8_t q = static_cast<uint8_t>(p[i++] & 0x0F);
    switch (mode) {
      case Mode::Start:
        first = q;
        length = 1;
        mode = Mode::OnePixel;
        break;
      case Mode::OnePixel:
        second = q;
        length = 2;
        mode = Mode::Run;
        break;
      case Mode::Run:
        if (q == ((length & 1) ? second : first)) {
          if (++length == kMaxRun) {
            o.push_back(kMaxRun);
            o.push_back(pair(first, second));
            mode = Mode::Start;
          }
        } else if (length == 2) {
          o.push_back(0);
          countAt = o.size();
          o.push_back(0);
          o.push_back(pair(first, second));
          count = 3;
          half = q;
          twoBack = second;
          oneBack = q;
          mode = Mode::Absolute;
        } else {
          o.push_back(static_cast<uint8_t>(length));
          o.push_back(pair(first, second));
          first = q;
          length = 1;
          mode = Mode::OnePixel;
        }
        break;
      case Mode::Absolute:
        if (q == twoBack && count >= 5) {
          // Two pixels short: with an even count its last whole byte held them both.
          const int kept = count - 2;
          if (!(count & 1)) o.pop_back();
          const size_t bytes = static_cast<size_t>(kept + 1) / 2;
          closeAbsolute(o, countAt, kept, bytes);
          first = twoBack;
          second = oneBack;
          length = 3;
          mode = Mode::Run;
        } else {
          if (count & 1)
            o.push_back(pair(half, q));
          else
            half = q;
          ++count;
          twoBack = oneBack;
          oneBack = q;
          if (count == kMaxRun) {
            o.push_back(pair(half, 0));
            closeAbsolute(o, countAt, kMaxRun, (kMaxRun + 1) / 2);
            mode = Mode::Start;
          }
        }
        break;
    }
  }
  switch (mode) {
    case Mode::OnePixel:
      o.push_back(1);
      o.push_back(pair(first, 0));
      break;
    case Mode::Run:
      o.push_back(static_cast<uint8_t>(length));
      o.push_back(pair(first, second));
      break;
    case Mode::Absolute:
      if (count & 1) o.push_back(pair(half, 0));
      closeAbsolute(o, countAt, count, static_cast<size_t>(count + 1) / 2);
      break;
    case Mode::Start: break;
  }
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
