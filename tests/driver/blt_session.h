#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gdi/blt.h"
#include "gdi/draw_mode.h"
#include "gdi/memory_bitmap.h"
#include "gdi/objects.h"
#include "gdi/rop3_codes.h"
#include "gdi/session.h"
#include "tests/driver/device_matrix.h"
#include "tests/reference/blt_reference.h"

// Block transfers through the exported entries, on every build and depth, with video memory
// and memory bitmaps seen as plain pixels.
namespace orvane::blttest {

using api::FarPtr;
using reference::PlainBitmap;
using reference::PlainScreen;

using devices::deviceName;
using BltDevice = devices::Device;

inline system::MachineConfig configOf(const BltDevice& d) {
  return d.config();
}

// Logical colours (00BBGGRR).
inline constexpr uint32_t kBlack = 0x00000000;
inline constexpr uint32_t kWhite = 0x00FFFFFF;

class BltSessionTest : public ::testing::TestWithParam<BltDevice> {
 protected:
  BltSessionTest() : s(GetParam().build, configOf(GetParam())) {}

  int bpp() const { return GetParam().bpp; }
  bool hiColor() const { return bpp() == 16; }
  int screenWidth() const { return s.gdiInfo().dpHorzRes; }
  int screenHeight() const { return s.gdiInfo().dpVertRes; }
  board::S3Board& board() { return s.machine().board(); }
  api::MemoryAccess& mem() { return s.machine().memory(); }
  // The bits a pixel has at this depth.
  uint16_t pixelMask() const { return hiColor() ? 0xFFFF : (bpp() == 8 ? 0xFF : 0x0F); }
  uint16_t white() const { return hiColor() ? 0x7FFF : pixelMask(); }

  // ---- video memory ----

  PlainScreen screen() {
    PlainScreen p;
    p.width = board().gridWidth();
    p.height = board().gridHeight();
    p.bitsPerPixel = board().gridBitsPerPixel();
    const auto vram = board().videoMemory();
    p.bytes.assign(vram.begin(), vram.begin() + static_cast<ptrdiff_t>(p.stride()) * p.height);
    return p;
  }
  void setScreen(const PlainScreen& p) {
    std::copy(p.bytes.begin(), p.bytes.end(), board().videoMemory().begin());
  }
  // Random bytes everywhere, off-screen memory included.
  PlainScreen scribbleScreen(uint32_t noise) {
    std::mt19937_64 rng(noise);
    auto vram = board().videoMemory();
    for (size_t i = 0; i + 8 <= vram.size(); i += 8) {
      const uint64_t v = rng();
      std::memcpy(&vram[i], &v, 8);
    }
    return screen();
  }
  uint16_t pixel(const PlainScreen& p, int x, int y) const {
    return reference::screenPixel(p, x, y, hiColor());
  }
  void setPixel(PlainScreen& p, int x, int y, uint16_t v) const {
    if (hiColor()) {
      p.set(x, y, static_cast<uint8_t>(v));
      p.set(x + reference::kHighByteColumn, y, static_cast<uint8_t>(v >> 8));
    } else {
      p.set(x, y, static_cast<uint8_t>(v & pixelMask()));
    }
  }

  // The scratch band and the pattern rows are the driver's working store: what they hold
  // after a call is no part of its result.
  void adoptScratch(PlainScreen& expected) {
    const auto vram = board().videoMemory();
    const int stride = expected.stride();
    auto adopt = [&](int x0, int x1, int y0, int y1) {
      const int b0 = x0 * expected.bitsPerPixel / 8, b1 = x1 * expected.bitsPerPixel / 8;
      for (int y = y0; y < y1; ++y) {
        const size_t at = static_cast<size_t>(y) * stride + b0;
        std::memcpy(expected.bytes.data() + at, vram.data() + at, static_cast<size_t>(b1 - b0));
      }
    };
    if (hiColor()) {
      adopt(640, 1024, 64, 503);
      adopt(1664, 2048, 64, 503);
      adopt(0, expected.width, 503, 511);
    } else {
      adopt(0, expected.width, screenHeight() + 64, 1022);
    }
  }

  // Everything else must be as the model says.
  ::testing::AssertionResult screenIs(PlainScreen& expected) {
    adoptScratch(expected);
    const auto vram = board().videoMemory();
    if (std::memcmp(vram.data(), expected.bytes.data(), expected.bytes.size()) == 0)
      return ::testing::AssertionSuccess();
    const PlainScreen now = screen();
    auto failure = ::testing::AssertionFailure();
    int shown = 0;
    for (int y = 0; y < now.height && shown < 6; ++y)
      for (int x = 0; x < now.width && shown < 6; ++x)
        if (now.get(x, y) != expected.get(x, y)) {
          failure << "engine pixel (" << x << ", " << y << ") is " << int(now.get(x, y))
                  << ", expected " << int(expected.get(x, y)) << "; ";
          ++shown;
        }
    return failure;
  }

  ::testing::AssertionResult bitmapIs(const gdi::MemoryBitmap& b, const PlainBitmap& expected) {
    const std::vector<uint8_t> now = gdi::readBitmapBits(s, b);
    if (now == expected.bytes) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    int shown = 0;
    const int scan = b.scanBytes();
    for (size_t i = 0; i < now.size() && shown < 6; ++i)
      if (now[i] != expected.bytes[i]) {
        failure << "scan " << i / scan << " byte " << i % scan << " is " << int(now[i])
                << ", expected " << int(expected.bytes[i]) << "; ";
        ++shown;
      }
    return failure;
  }

  // ---- memory bitmaps ----

  struct Bitmap {
    gdi::MemoryBitmap gdi;
    PlainBitmap pixels;
  };
  // A bitmap with random bits (padding included), and its model.
  Bitmap randomBitmap(int width, int height, int bitsPerPixel, uint32_t noise) {
    Bitmap b{gdi::createMemoryBitmap(s, width, height, bitsPerPixel), {}};
    b.pixels = PlainBitmap(width, height, b.gdi.bm.bmWidthBytes, bitsPerPixel);
    std::mt19937 rng(noise);
    for (uint8_t& v : b.pixels.bytes) v = static_cast<uint8_t>(rng());
    gdi::writeBitmapBits(s, b.gdi, b.pixels.bytes);
    return b;
  }

  // ---- drawing objects ----

  // A DRAWMODE with these logical colours, and their pixel values at this depth.
  struct DrawMode {
    FarPtr record;
    uint16_t bk = 0, text = 0;
  };
  DrawMode drawMode(uint32_t bk, uint32_t text) {
    gdi::DrawModeSettings settings;
    settings.bkColor = bk;
    settings.textColor = text;
    DrawMode m;
    m.record = gdi::createDrawMode(s, settings);
    const driver::DRAWMODE dm = mem().load<driver::DRAWMODE>(m.record);
    m.bk = static_cast<uint16_t>(hiColor() ? dm.bkColor & 0xFFFF : dm.bkColor & pixelMask());
    m.text = static_cast<uint16_t>(hiColor() ? dm.TextColor & 0xFFFF : dm.TextColor & pixelMask());
    return m;
  }
  // Two colours whose pixel values are complements of each other (within 15 bits in the
  // 32768-colour build), so that an expanded monochrome source has both values in every bit.
  DrawMode complementaryDrawMode() {
    if (hiColor()) return drawMode(0x00A850A8, 0x0050A850);  // 5555h and 2AAAh
    return drawMode(0x00000080, 0x00FFFF00);                 // dark red and cyan
  }

  // A colour pattern brush realized from an 8x8 bitmap in the device's format.
  struct PatternBrush {
    FarPtr brush;
    uint16_t cells[8][8] = {};
    int originX = 0, originY = 0;
    // The pattern pixel drawn at (x, y).
    uint16_t at(int x, int y) const { return cells[(y - originY) & 7][(x - originX) & 7]; }
  };
  PatternBrush colorPatternBrush(const uint16_t (&cells)[8][8], int originX, int originY) {
    PatternBrush b;
    std::memcpy(b.cells, cells, sizeof b.cells);
    b.originX = originX;
    b.originY = originY;
    gdi::BitmapImage image;
    image.width = 8;
    image.height = 8;
    if (hiColor()) {
      image.widthBytes = 8;
      image.planes = 2;
      image.bitsPixel = 8;
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) image.bits.push_back(static_cast<uint8_t>(cells[r][c]));
        for (int c = 0; c < 8; ++c) image.bits.push_back(static_cast<uint8_t>(cells[r][c] >> 8));
      }
    } else if (bpp() == 8) {
      image.widthBytes = 8;
      image.bitsPixel = 8;
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) image.bits.push_back(static_cast<uint8_t>(cells[r][c]));
    } else {
      image.widthBytes = 4;
      image.bitsPixel = 4;
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; c += 2)
          image.bits.push_back(static_cast<uint8_t>(cells[r][c] << 4 | (cells[r][c + 1] & 0x0F)));
    }
    const FarPtr bitmap = gdi::createBitmap(s, image);
    const auto realized = gdi::realizeBrush(
        s, gdi::patternBrush(bitmap), 0,
        driver::POINT{static_cast<int16_t>(originX), static_cast<int16_t>(originY)});
    EXPECT_EQ(realized.result, 1u);
    b.brush = realized.buffer;
    return b;
  }
  // Cells as different as the depth allows: 64 values at 8 and 16 bits, eight different ones
  // in every row and column at 4 bits.
  PatternBrush distinctPatternBrush(uint32_t noise, int originX = 3, int originY = 5) {
    uint16_t cells[8][8];
    std::vector<uint16_t> values;
    std::mt19937 rng(noise);
    if (bpp() == 8) {
      for (int v = 0; v < 256; ++v) values.push_back(static_cast<uint16_t>(v));
      std::shuffle(values.begin(), values.end(), rng);
    } else if (hiColor()) {
      while (values.size() < 64) {
        const auto v = static_cast<uint16_t>(rng());
        if (std::find(values.begin(), values.end(), v) == values.end()) values.push_back(v);
      }
    }
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        cells[r][c] = bpp() == 4 ? static_cast<uint16_t>((5 * r + c) & 0x0F)
                                 : values[static_cast<size_t>(8 * r + c)];
    return colorPatternBrush(cells, originX, originY);
  }

  FarPtr solidBrush(uint32_t color, uint16_t style = 0) {
    const auto realized = gdi::realizeBrush(s, driver::LOGBRUSH{style, color, 0});
    EXPECT_EQ(realized.result, 1u);
    return realized.buffer;
  }

  uint16_t bitBlt(const gdi::BltCall& call) { return gdi::bitBlt(s, call); }

  gdi::Session s;
};

}  // namespace orvane::blttest
