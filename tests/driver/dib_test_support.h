#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "driver/core/records.h"
#include "gdi/dib.h"
#include "gdi/memory_bitmap.h"
#include "gdi/session.h"
#include "tests/driver/device_matrix.h"
#include "tests/reference/blt_reference.h"
#include "tests/reference/dib_reference.h"

// What the DIB tests share: the devices of the matrix, records placed in
// blocks exactly as long as they are (so a read or write past them faults), and the entries
// called with the arguments GDI pushes.
namespace orvane::dibtest {

using api::FarPtr;

using DibDevice = devices::Device;
using devices::deviceName;

inline system::MachineConfig configOf(const DibDevice& d) {
  return d.config();
}

inline constexpr uint16_t kSet = 0;
inline constexpr uint16_t kGet = 1;

class DibTest : public ::testing::TestWithParam<DibDevice> {
 protected:
  DibTest() : s(GetParam().build, configOf(GetParam())) {}

  int bpp() const { return GetParam().bpp; }
  bool sixteen() const { return bpp() == 4; }
  api::MemoryAccess& mem() { return s.machine().memory(); }
  board::S3Board& board() { return s.machine().board(); }

  // A block exactly as long as the bytes; with `offset`, the bytes start that far into a
  // block of their own (huge past 64 KB).
  FarPtr place(const std::vector<uint8_t>& bytes, uint32_t offset = 0) {
    if (bytes.empty() && offset == 0) return {};
    const FarPtr base = s.allocate(offset + static_cast<uint32_t>(bytes.size()));
    const FarPtr at = gdi::hugeOffset(s, base, offset);
    write(at, bytes);
    return at;
  }
  // Segment by segment, as a huge block lies.
  template <typename F>
  void pieces(FarPtr at, uint32_t n, F f) {
    for (uint32_t done = 0; done < n;) {
      const FarPtr p = gdi::hugeOffset(s, at, done);
      const uint32_t k = std::min<uint32_t>(n - done, 0x10000u - p.offset());
      f(mem().span(p, k), done, k);
      done += k;
    }
  }
  void write(FarPtr at, const std::vector<uint8_t>& bytes) {
    pieces(at, static_cast<uint32_t>(bytes.size()),
           [&](uint8_t* p, uint32_t done, uint32_t k) { std::memcpy(p, bytes.data() + done, k); });
  }
  std::vector<uint8_t> read(FarPtr at, uint32_t n) {
    std::vector<uint8_t> v(n);
    pieces(at, n,
           [&](uint8_t* p, uint32_t done, uint32_t k) { std::memcpy(v.data() + done, p, k); });
    return v;
  }

  // A header of 40 bytes and its colour table, exactly as long.
  FarPtr info(int width, int height, int bits, const std::vector<uint8_t>& table = {},
              uint32_t compression = driver::kBiRgb, uint32_t clrUsed = 0) {
    driver::BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bits);
    h.biCompression = compression;
    h.biClrUsed = clrUsed;
    std::vector<uint8_t> bytes(40 + table.size());
    std::memcpy(bytes.data(), &h, 40);
    std::copy(table.begin(), table.end(), bytes.begin() + 40);
    return place(bytes);
  }
  driver::BITMAPINFOHEADER header(FarPtr info) {
    return mem().load<driver::BITMAPINFOHEADER>(info);
  }

  uint16_t memoryDibBits(FarPtr bitmap, uint16_t get, uint16_t start, uint16_t count, FarPtr bits,
                         FarPtr info, FarPtr translate = {}, FarPtr drawMode = {}) {
    return static_cast<uint16_t>(s.call(
        gdi::ordinal::kDibBits, {bitmap, get, start, count, bits, info, drawMode, translate}));
  }
  uint16_t physicalDibBits(int16_t x, int16_t y, uint16_t start, uint16_t count,
                           std::optional<driver::RECT> clip, FarPtr bits, FarPtr info,
                           FarPtr translate = {}, FarPtr device = {}) {
    FarPtr clipRect;
    if (clip) {
      clipRect = s.allocate(sizeof(driver::RECT));
      mem().store(clipRect, *clip);
    }
    return static_cast<uint16_t>(
        s.call(gdi::ordinal::kPhysicalDibBits, {device.isNull() ? s.pdevice() : device, x, y, start,
                                                count, clipRect, FarPtr{}, bits, info, translate}));
  }

  // A memory bitmap with random bytes, and its bytes read back as a plain model.
  FarPtr randomBitmap(int width, int height, int bits, std::mt19937& rng) {
    const FarPtr bm = gdi::createMemoryBitmap(s, width, height, bits).header;
    const driver::BITMAP h = gdi::bitmapHeader(s, bm);
    for (int y = 0; y < height; ++y) {
      uint8_t* scan =
          mem().span(gdi::bitmapScanAddress(h, y), static_cast<uint16_t>(h.bmWidthBytes));
      for (int i = 0; i < h.bmWidthBytes; ++i) scan[i] = static_cast<uint8_t>(rng());
    }
    return bm;
  }
  reference::PlainBitmap bitmapBytes(FarPtr bitmap) {
    const driver::BITMAP h = gdi::bitmapHeader(s, bitmap);
    reference::PlainBitmap p(h.bmWidth, h.bmHeight, static_cast<uint16_t>(h.bmWidthBytes),
                             h.bmBitsPixel);
    for (int y = 0; y < h.bmHeight; ++y) {
      const std::vector<uint8_t> scan = gdi::bitmapScan(s, bitmap, y);
      std::copy(scan.begin(), scan.end(), p.scan(y));
    }
    return p;
  }

  // The palette entry GDI's colour routine picks: the nearest, the lowest on a tie.
  int paletteIndex(uint32_t bgr) {
    const auto& palette = s.machine().gdi().palette;
    const int b = bgr & 0xFF, g = bgr >> 8 & 0xFF, r = bgr >> 16 & 0xFF;
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
      const long dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
      const long d = dr * dr + dg * dg + db * db;
      if (bestD < 0 || d < bestD) {
        bestD = d;
        best = i;
      }
    }
    return best;
  }
  void randomPalette(std::mt19937& rng) {
    auto& palette = s.machine().gdi().palette;
    palette.resize(256);
    for (auto& c : palette)
      c = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
  }

  void expectNoViolations() { EXPECT_TRUE(board().violations().empty()); }

  gdi::Session s;
};

// One conversion: a DIB of dibWidth x dibHeight placed `offset` bytes into its block, scans
// [start, start + count) against a random bitmap.
struct Conversion {
  int dibBits;
  bool mono;
  int dibWidth, dibHeight;
  int bmWidth, bmHeight;
  uint32_t offset = 0;
  int start = 0, count = -1;  // -1: dibHeight
};

inline std::vector<uint8_t> randomBytes(size_t n, std::mt19937& rng) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

}  // namespace orvane::dibtest
