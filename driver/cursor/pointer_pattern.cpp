#include "driver/cursor/pointer_pattern.h"

#include <algorithm>
#include <cstring>

#include "driver/cursor/pointer_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint16_t kPatternRow = 1022;   // S3 builds: the first of the last two engine rows
constexpr uint16_t kHiColorRow = 511;    // drv32k: the last row of its 512-row grid
constexpr uint16_t kHiColorXorX = 1024;  // drv32k: the XOR plane's first column
constexpr int kRowBytes = kPointerFrame / 8;

// Each bit twice, the leftmost pixel in the high byte.
constexpr uint16_t doubleBits(uint8_t b) {
  uint16_t w = 0;
  for (int i = 0; i < 8; ++i)
    if (b & (0x80 >> i)) w = static_cast<uint16_t>(w | (0xC000 >> (2 * i)));
  return w;
}

// One plane's row from `src` (the shape's row, `rowBytes` long, `pixels` of it shown): AND
// planes start transparent (1s), XOR planes blank (0s), so only the shown bits are copied in.
void copyRow(uint8_t* dst, const uint8_t* src, int pixels, bool andPlane) {
  const int units = kHiColor ? 2 * pixels : pixels;
  for (int byte = 0; byte * 8 < units; ++byte) {
    uint8_t bits;
    if constexpr (kHiColor) {
      const uint16_t w = doubleBits(src[byte / 2]);
      bits = static_cast<uint8_t>((byte & 1) ? w : w >> 8);
    } else {
      bits = src[byte];
    }
    const int shown = std::min(8, units - byte * 8);
    const auto keep = static_cast<uint8_t>(0xFF00 >> shown);
    dst[byte] =
        andPlane ? static_cast<uint8_t>((bits & keep) | ~keep) : static_cast<uint8_t>(bits & keep);
  }
}

void startHostRectangle(Engine& e, uint16_t x, uint16_t y, uint16_t majorCount,
                        uint16_t minorCount) {
  e.WaitQueue(7);
  e.out(port::kCurrentX, x);
  e.out(port::kCurrentY, y);
  e.out(port::kMajorAxisCount, majorCount);
  e.out(port::kMultifunction, static_cast<uint16_t>(mf::kMinorAxisCount | minorCount));
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kForegroundMix, mix::kSourceHost | mix::kReplace);
  e.out(port::kCommand, command::kHostPixelsYMajor);
}

uint16_t wordAt(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

void BuildCursorImage(PointerState& p, const uint8_t* andMask, const uint8_t* xorMask, int width,
                      int height) {
  uint8_t* andPlane = p.cursorImage;
  uint8_t* xorPlane = p.cursorImage + kPointerPlaneBytes;
  std::memset(andPlane, 0xFF, kPointerPlaneBytes);
  std::memset(xorPlane, 0x00, kPointerPlaneBytes);
  const int rowBytes = (width + 7) / 8;
  const int rows = std::min(height, kPointerFrame);
  const int pixels = std::min(width, kHiColor ? kPointerFrame / 2 : kPointerFrame);
  for (int y = 0; y < rows; ++y) {
    copyRow(andPlane + y * kRowBytes, andMask + y * rowBytes, pixels, true);
    copyRow(xorPlane + y * kRowBytes, xorMask + y * rowBytes, pixels, false);
  }
}

uint16_t PatternAddress(const CoreState& core) {
  if constexpr (kHiColor) return 0x3FE;
  return core.videoMemory1MB ? 0x3FE : 0x1FF;
}

void UploadPattern(Driver& d) {
  const CoreState& core = d.ds.core;
  const uint8_t* image = d.ds.pointer.cursorImage;
  Engine& e = d.engine;
  uint16_t words[2 * kPointerPlaneBytes / 2];
  if constexpr (kHiColor) {
    e.SetEngineClip({0, 0, 2048, 1024});
    for (int plane = 0; plane < 2; ++plane) {
      const uint8_t* bytes = image + plane * kPointerPlaneBytes;
      for (int i = 0; i < kPointerPlaneBytes / 2; ++i) words[i] = wordAt(bytes + 2 * i);
      startHostRectangle(e, plane ? kHiColorXorX : 0, kHiColorRow, kPointerPlaneBytes - 1, 0);
      e.ports().outsw(port::kPixelData, words, kPointerPlaneBytes / 2);
    }
  } else {
    // At 4 bits per pixel the 1 KB is one row of the 2048-column grid with 1 MB, or two rows
    // of the 1024-column grid with 512 KB.
    const bool wideGrid = core.bitsPerPixel == 4 && core.videoMemory1MB;
    const bool twoRows = core.bitsPerPixel == 4 && !core.videoMemory1MB;
    e.SetEngineClip({0, 0, static_cast<int16_t>(wideGrid ? 2048 : 1024), 1024});
    // Pairs of one AND word and the XOR word at the same place.
    for (int i = 0; i < kPointerPlaneBytes / 2; ++i) {
      words[2 * i] = wordAt(image + 2 * i);
      words[2 * i + 1] = wordAt(image + kPointerPlaneBytes + 2 * i);
    }
    startHostRectangle(e, 0, kPatternRow, wideGrid ? 2047 : 1023, twoRows ? 1 : 0);
    e.ports().outsw(port::kPixelData, words, kPointerPlaneBytes);
  }
  e.SetEngineClip(core.engineClipRect);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
