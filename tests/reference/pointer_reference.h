#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

// The hardware pointer as the product's description lays it down, written from that alone:
// what the 1 KB pattern holds for a shape in each of its four forms, what the cursor registers
// hold for a hot-spot position, and what the monitor shows of the screen with the pointer over
// it. Nothing here knows how the driver goes about it.
namespace orvane::reference {

// The board as far as the pointer cares.
struct PointerDevice {
  int screenWidth = 1024, screenHeight = 768;
  int bitsPerPixel = 8;  // 4, 8, or 16 for the 32768-colour build
  bool oneMegabyte = true;

  bool hiColor() const { return bitsPerPixel == 16; }
  // Bytes per engine row: 1024 columns at 8 bits, 2048 at 4 bits with 1 MB and 1024 with
  // 512 KB; the 32768-colour mode has 2048 columns of 8-bit engine pixels.
  int stride() const {
    if (hiColor()) return 2048;
    if (bitsPerPixel == 8) return 1024;
    return oneMegabyte ? 1024 : 512;
  }
  uint16_t patternKilobytes() const { return oneMegabyte || hiColor() ? 0x3FE : 0x1FF; }
  uint32_t patternAddress() const { return patternKilobytes() * 1024u; }
  // Pixels the 64-unit frame holds across.
  int frameWidth() const { return hiColor() ? 32 : 64; }
  int hotXMax() const { return frameWidth() - 1; }
};

// A shape as GDI passes it: AND rows then XOR rows, each (width + 7) / 8 bytes, packed.
struct PointerMasks {
  int hotX = 0, hotY = 0, width = 0, height = 0;
  std::vector<uint8_t> andMask, xorMask;

  int rowBytes() const { return (width + 7) / 8; }
  // The shape's bits at pixel (x, y); outside it, and past the width in a row's last byte,
  // the pointer is transparent (AND 1, XOR 0).
  bool andBit(int x, int y) const { return inside(x, y) ? bit(andMask, x, y) : true; }
  bool xorBit(int x, int y) const { return inside(x, y) ? bit(xorMask, x, y) : false; }

 private:
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  bool bit(const std::vector<uint8_t>& m, int x, int y) const {
    return (m[static_cast<size_t>(y * rowBytes() + x / 8)] >> (7 - x % 8)) & 1;
  }
};

// The 1024 bytes of the pattern, as read from its address (in the 32768-colour form: 512 at
// the address, 512 from 1024 bytes further). The planes are 64 rows of 64 units, most
// significant bit leftmost; the S3 forms interleave them as (AND word, XOR word) pairs in
// plane order, the 32768-colour form keeps them apart and shows each pixel as two units.
inline std::array<uint8_t, 1024> pointerPattern(const PointerDevice& dev, const PointerMasks& s) {
  std::array<uint8_t, 512> andPlane{}, xorPlane{};
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u) {
      const int x = dev.hiColor() ? u / 2 : u;
      const int at = v * 8 + u / 8;
      const auto bit = static_cast<uint8_t>(0x80 >> (u % 8));
      if (s.andBit(x, v)) andPlane[static_cast<size_t>(at)] |= bit;
      if (s.xorBit(x, v)) xorPlane[static_cast<size_t>(at)] |= bit;
    }
  std::array<uint8_t, 1024> bytes{};
  for (int i = 0; i < 256; ++i) {
    if (dev.hiColor()) {
      for (int b = 0; b < 2; ++b) {
        bytes[static_cast<size_t>(2 * i + b)] = andPlane[static_cast<size_t>(2 * i + b)];
        bytes[static_cast<size_t>(512 + 2 * i + b)] = xorPlane[static_cast<size_t>(2 * i + b)];
      }
    } else {
      for (int b = 0; b < 2; ++b) {
        bytes[static_cast<size_t>(4 * i + b)] = andPlane[static_cast<size_t>(2 * i + b)];
        bytes[static_cast<size_t>(4 * i + 2 + b)] = xorPlane[static_cast<size_t>(2 * i + b)];
      }
    }
  }
  return bytes;
}

// CRTC registers 45h-4Fh of a pointer placed with its hot spot at (x, y).
struct PointerRegisters {
  std::array<uint8_t, 11> bytes{};  // 45h first
  uint8_t at(int index) const { return bytes[static_cast<size_t>(index - 0x45)]; }
  uint8_t& at(int index) { return bytes[static_cast<size_t>(index - 0x45)]; }
};

// Clamped to the screen (the top row is never used: y 0 or less is 1); near the left and top
// edges the frame stays on screen and the pattern is shifted inside it by the offsets. In the
// 32768-colour form the horizontal origin and offset count half-pixels.
inline PointerRegisters pointerRegisters(const PointerDevice& dev, int hotX, int hotY, int x,
                                         int y) {
  if (x <= 0) x = 0;
  if (x >= dev.screenWidth) x = dev.screenWidth - 1;
  if (y <= 0) y = 1;
  if (y >= dev.screenHeight) y = dev.screenHeight - 1;
  int originX = x - hotX, originY = y - hotY, offsetX = 0, offsetY = 0;
  if (originX < 0) offsetX = -originX, originX = 0;
  if (originY < 0) offsetY = -originY, originY = 0;
  if (dev.hiColor()) originX *= 2, offsetX *= 2;
  PointerRegisters r;
  r.at(0x45) = 0x03;
  r.at(0x46) = static_cast<uint8_t>(originX >> 8);
  r.at(0x47) = static_cast<uint8_t>(originX);
  r.at(0x48) = static_cast<uint8_t>(originY >> 8);
  r.at(0x49) = static_cast<uint8_t>(originY);
  r.at(0x4A) = 0xFF;
  r.at(0x4B) = 0x00;
  r.at(0x4C) = static_cast<uint8_t>(dev.patternKilobytes() >> 8);
  r.at(0x4D) = static_cast<uint8_t>(dev.patternKilobytes());
  r.at(0x4E) = static_cast<uint8_t>(offsetX);
  r.at(0x4F) = static_cast<uint8_t>(offsetY);
  return r;
}

// What the monitor is shown: video memory, the DAC (6-bit components) and its pixel mask, and
// the pointer (nothing when `pointer` is null).
struct MonitorInput {
  PointerDevice device;
  std::span<const uint8_t> videoMemory;
  std::array<std::array<uint8_t, 3>, 256> dac{};
  uint8_t pixelMask = 0xFF;
  const PointerRegisters* pointer = nullptr;
  const std::array<uint8_t, 1024>* pattern = nullptr;
};

// The screen pixel at (x, y): a colour index at 4 and 8 bits (left pixel of a byte in its high
// nibble), a 5-5-5 value in the 32768-colour form (low byte at column x, high byte 1024
// columns further).
inline uint16_t screenPixel(const MonitorInput& in, int x, int y) {
  const auto at = [&](size_t i) { return in.videoMemory[i % in.videoMemory.size()]; };
  const size_t row = static_cast<size_t>(y) * static_cast<size_t>(in.device.stride());
  switch (in.device.bitsPerPixel) {
    case 4: {
      const uint8_t b = at(row + static_cast<size_t>(x / 2));
      return (x & 1) ? (b & 0x0F) : (b >> 4);
    }
    case 8: return at(row + static_cast<size_t>(x));
    default:
      return static_cast<uint16_t>(
          (at(row + static_cast<size_t>(x)) | at(row + 1024 + static_cast<size_t>(x)) << 8) &
          0x7FFF);
  }
}

// 24-bit RGB, rows top first: each pixel through the DAC (nearest 8-bit intensity of the 6-bit
// components) or from its three 5-bit fields. Where the pointer's frame covers a pixel, AND 1 /
// XOR 0 leaves it, AND 0 shows the foreground (XOR 1, register 4Ah) or background (XOR 0, 4Bh)
// colour, kept to the depth's bits (in the 32768-colour form the byte stands in both halves of
// the pixel), and AND 1 / XOR 1 inverts the pixel's bits. The frame runs off the right and
// bottom edges.
inline std::vector<uint8_t> monitorFrame(const MonitorInput& in) {
  const PointerDevice& dev = in.device;
  const int w = dev.screenWidth, h = dev.screenHeight;
  const uint16_t depthMask =
      dev.hiColor() ? 0x7FFF : static_cast<uint16_t>((1 << dev.bitsPerPixel) - 1);
  std::vector<uint16_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y * w + x)] = screenPixel(in, x, y);

  if (in.pointer && in.pattern) {
    const PointerRegisters& r = *in.pointer;
    const std::array<uint8_t, 1024>& p = *in.pattern;
    const int originX = r.at(0x46) << 8 | r.at(0x47), originY = r.at(0x48) << 8 | r.at(0x49);
    const int offsetX = r.at(0x4E) & 0x3F, offsetY = r.at(0x4F) & 0x3F;
    const auto planeBits = [&](int u, int v) {
      const int at = v * 8 + u / 8;
      const int word = at / 2, half = at % 2;
      const size_t andAt =
          dev.hiColor() ? static_cast<size_t>(at) : static_cast<size_t>(4 * word + half);
      const size_t xorAt = dev.hiColor() ? static_cast<size_t>(512 + at) : andAt + 2;
      const auto bit = static_cast<uint8_t>(0x80 >> (u % 8));
      return std::array<bool, 2>{(p[andAt] & bit) != 0, (p[xorAt] & bit) != 0};
    };
    const auto cursorColor = [&](uint8_t c) {
      return dev.hiColor() ? static_cast<uint16_t>((c | c << 8) & 0x7FFF)
                           : static_cast<uint16_t>(c & depthMask);
    };
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int v = y - originY + offsetY;
        // In half-pixels, a screen pixel shows the unit over its left half.
        const int u = dev.hiColor() ? 2 * x - originX + offsetX : x - originX + offsetX;
        if (v < offsetY || v >= 64 || u < offsetX || u >= 64) continue;
        const auto [andBit, xorBit] = planeBits(u, v);
        uint16_t& px = pixels[static_cast<size_t>(y * w + x)];
        if (!andBit)
          px = cursorColor(xorBit ? r.at(0x4A) : r.at(0x4B));
        else if (xorBit)
          px = static_cast<uint16_t>(px ^ depthMask);
      }
  }

  const auto six = [](uint8_t c) {
    return static_cast<uint8_t>(std::lround((c & 0x3F) * 255.0 / 63.0));
  };
  const auto five = [](int c) {
    return static_cast<uint8_t>(std::lround((c & 0x1F) * 255.0 / 31.0));
  };
  std::vector<uint8_t> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const uint16_t px = pixels[i];
    if (dev.hiColor()) {
      rgb[3 * i] = five(px >> 10);
      rgb[3 * i + 1] = five(px >> 5);
      rgb[3 * i + 2] = five(px);
    } else {
      const auto& e = in.dac[static_cast<size_t>(px & in.pixelMask)];
      rgb[3 * i] = six(e[0]);
      rgb[3 * i + 1] = six(e[1]);
      rgb[3 * i + 2] = six(e[2]);
    }
  }
  return rgb;
}

}  // namespace orvane::reference
