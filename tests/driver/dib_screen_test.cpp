// PHYSICALDIBBITS through the exported entry on the four 16/256-colour builds at both depths:
// bands of every DIB format drawn on the screen, clipped, checked pixel for pixel against the
// reference DIB layout, with every byte of video memory outside the band left alone.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/driver/dib_test_support.h"

namespace orvane::dibtest {
namespace {

using reference::PlainDib;

class PhysicalDibBits : public DibTest {
 protected:
  PhysicalDibBits() {
    std::mt19937 rng(5);
    for (uint8_t& b : board().videoMemory()) b = static_cast<uint8_t>(rng());
    randomPalette(rng);
  }

  int screenWidth() const { return s.gdiInfo().dpHorzRes; }
  int screenHeight() const { return s.gdiInfo().dpVertRes; }

  // The engine grid as pixels, to compare before and after.
  std::vector<uint8_t> grid() {
    const auto v = board().videoMemory();
    return {v.begin(), v.end()};
  }
  void setGridPixel(std::vector<uint8_t>& g, int x, int y, uint8_t v) {
    const int gw = board().gridWidth();
    if (bpp() == 8) {
      g[static_cast<size_t>(y) * gw + x] = v;
      return;
    }
    uint8_t& b = g[static_cast<size_t>(y) * gw / 2 + x / 2];
    b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
                : static_cast<uint8_t>((b & 0x0F) | v << 4);
  }

  // A random DIB with a random colour table as GDI passes it at this depth.
  struct Picture {
    PlainDib dib;
    std::vector<uint8_t> table;
    std::vector<uint8_t> translate;  // 24 bits at 256 colours
    FarPtr info, translatePtr;
  };
  Picture picture(int width, int height, int bits, std::mt19937& rng) {
    Picture p{PlainDib(width, height, bits), {}, {}, {}, {}};
    for (uint8_t& b : p.dib.bytes) b = static_cast<uint8_t>(rng());
    if (bits != 24) p.table = randomBytes((sixteen() ? 4u : 2u) << bits, rng);
    if (bits == 24 && !sixteen()) {
      p.translate = randomBytes(512, rng);
      p.translatePtr = place(p.translate);
    }
    p.info = info(width, height, bits, p.table);
    return p;
  }
  uint8_t deviceValue(const Picture& p, int x, int scan) {
    const uint32_t v = p.dib.get(x, scan);
    if (p.dib.bitCount == 24) {
      if (sixteen())
        return reference::physicalOf(4, v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF).index & 0x0F;
      return p.translate[2 * static_cast<size_t>(paletteIndex(v))];
    }
    if (!sixteen()) return p.table[2 * v];
    const auto colors = reference::sixteenColors();
    return colors[static_cast<size_t>(reference::nearestLowest(colors, p.table[4 * v + 2],
                                                               p.table[4 * v + 1], p.table[4 * v]))]
        .dacIndex;
  }

  // Draws scans [start, start + count) of the picture at (x, y) through the clip and checks
  // the whole of video memory: the rows and columns the reference says, nothing else.
  void check(const Picture& p, int x, int y, int start, int count, std::optional<driver::RECT> clip,
             int expectedResult, uint32_t offset = 0) {
    SCOPED_TRACE(::testing::Message()
                 << p.dib.bitCount << "-bit " << p.dib.width << "x" << p.dib.height << " at " << x
                 << "," << y << " scans " << start << "+" << count);
    std::vector<uint8_t> expected = grid();
    const int h = p.dib.height;
    const int last = std::min(start + count, h);
    for (int sc = start; sc < last; ++sc)
      for (int c = 0; c < p.dib.width; ++c) {
        const int sx = x + c, sy = y + h - 1 - sc;
        const bool inClip =
            !clip || (sx >= clip->left && sx < clip->right && sy >= clip->top && sy < clip->bottom);
        if (inClip && sx >= 0 && sx < screenWidth() && sy >= 0 && sy < screenHeight())
          setGridPixel(expected, sx, sy, deviceValue(p, c, sc));
      }
    // GDI hands over the scans from `start` on, and no more.
    const std::vector<uint8_t> passed(p.dib.scan(start), p.dib.scan(std::max(start, last)));
    const FarPtr bits = place(passed.empty() ? std::vector<uint8_t>{0} : passed, offset);
    const uint64_t accesses = board().accessCount();
    EXPECT_EQ(physicalDibBits(static_cast<int16_t>(x), static_cast<int16_t>(y),
                              static_cast<uint16_t>(start), static_cast<uint16_t>(count), clip,
                              bits, p.info, p.translatePtr),
              expectedResult);
    EXPECT_TRUE(grid() == expected);
    // A call that draws nothing leaves the engine alone.
    if (expectedResult == 0) {
      EXPECT_EQ(board().accessCount(), accesses);
    }
  }
};

TEST_P(PhysicalDibBits, EveryFormatAndWidth) {
  std::mt19937 rng(21);
  for (int bits : {1, 4, 8, 24})
    for (int width : {1, 3, 10, 33, 64}) {
      const Picture p = picture(width, 7, bits, rng);
      check(p, 17 + width, 9, 0, 7, driver::RECT{0, 0, 1024, 1024}, 7);
    }
  expectNoViolations();
}

TEST_P(PhysicalDibBits, BandsAndClips) {
  std::mt19937 rng(22);
  for (int bits : {1, 4, 8, 24}) {
    const Picture p = picture(30, 12, bits, rng);
    const int x = 100, y = 50;
    // Only the bottom three rows: three scans from scan 0.
    check(p, x, y, 0, 12, driver::RECT{100, 59, 130, 62}, 3);
    // A band below the clip draws nothing and leaves the engine idle.
    check(p, x, y, 0, 4, driver::RECT{100, 50, 130, 55}, 0);
    // A band cut at the clip's top and bottom.
    check(p, x, y, 2, 6, driver::RECT{100, 55, 130, 58}, 3);
    // Clips starting 5 and 3 pixels right of X, inside a packed byte.
    check(p, x, y, 0, 12, driver::RECT{105, 50, 121, 62}, 12);
    check(p, x, y, 0, 12, driver::RECT{103, 51, 104, 62}, 11);
    // A clip reaching left of X and past the DIB's right and bottom edges is cut to the DIB.
    check(p, x, y, 0, 12, driver::RECT{80, 40, 300, 300}, 12);
    // More scans than the DIB has from iScan on: cut to biHeight - iScan.
    check(p, x, y, 9, 20, std::nullopt, 3);
    check(p, x, y, 12, 2, std::nullopt, 0);
  }
  expectNoViolations();
}

TEST_P(PhysicalDibBits, NothingLandsOffTheScreen) {
  std::mt19937 rng(23);
  for (int bits : {4, 24}) {
    const Picture p = picture(60, 20, bits, rng);
    const int w = screenWidth(), h = screenHeight();
    // Over each edge and corner, with a clip as large as the engine's grid.
    const driver::RECT all{-2000, -2000, 2047, 2047};
    check(p, -7, 100, 0, 20, all, 20);
    check(p, w - 13, 100, 0, 20, all, 20);
    check(p, 300, -5, 0, 20, all, 15);
    check(p, 300, h - 6, 0, 20, all, 6);
    check(p, w - 3, h - 2, 0, 20, all, 2);
    check(p, w, 0, 0, 20, all, 0);
  }
  expectNoViolations();
}

TEST_P(PhysicalDibBits, ScansCrossingSegmentBoundaries) {
  std::mt19937 rng(24);
  for (int bits : {1, 4, 8, 24}) {
    const Picture p = picture(333, 6, bits, rng);
    const uint32_t scan = p.dib.scanBytes();
    // The boundary inside the third scan's pixels, a 24-bit pixel split by it.
    check(p, 10, 10, 0, 6, std::nullopt, 6, 0x10000 - 2 * scan - scan / 2 - 1);
    // ... with a clip that starts inside a packed byte.
    check(p, 10, 10, 0, 6, driver::RECT{17, 10, 300, 16}, 6, 0x10000 - 3 * scan - 13);
  }
  expectNoViolations();
}

class PhysicalDibBitsSixteen : public PhysicalDibBits {};

TEST_P(PhysicalDibBitsSixteen, SixteenColorsSendTwoPixelsATransfer) {
  std::mt19937 rng(25);
  const Picture p = picture(7, 3, 4, rng);
  board().startAccessLog();
  check(p, 40, 40, 0, 3, std::nullopt, 3);
  const auto log = board().takeAccessLog();
  std::vector<uint16_t> data;
  for (const auto& a : log)
    if (a.isWrite() && a.port == 0xE2E8) data.push_back(a.value);
  // Four transfers a scan; the last holds the odd pixel in its high nibble.
  ASSERT_EQ(data.size(), 12u);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(data[4 * r + 3] & 0x0F, 0) << r;

  // Pure blue (FFh, 00h, 00h) of a 24-bit DIB is bright blue.
  const FarPtr rgb = info(1, 1, 24);
  EXPECT_EQ(physicalDibBits(5, 5, 0, 1, std::nullopt, place({0xFF, 0, 0, 0}), rgb), 1);
  EXPECT_EQ(board().pixel(5, 5), 12);
  expectNoViolations();
}

// GDI's colour routine serves 256 colours.
class PhysicalDibBitsPalette : public PhysicalDibBits {};

TEST_P(PhysicalDibBitsPalette, TwentyFourBitsCallGdiForEveryPixel) {
  std::mt19937 rng(26);
  const Picture p = picture(9, 4, 24, rng);
  s.machine().gdi().calls.clear();
  check(p, 0, 0, 0, 4, driver::RECT{2, 0, 9, 3}, 3);
  EXPECT_EQ(s.machine().gdi().calls.size(), 21u);
  for (const auto& c : s.machine().gdi().calls) EXPECT_EQ(c.translate, p.translatePtr);
  expectNoViolations();
}

TEST_P(PhysicalDibBits, RefusalsDrawNothing) {
  std::mt19937 rng(27);
  const Picture p = picture(8, 4, 8, rng);
  const std::vector<uint8_t> before = grid();
  const FarPtr bits = place(p.dib.bytes);
  auto call = [&](FarPtr hdr, FarPtr b = {}, uint16_t count = 4, FarPtr device = {}) {
    return physicalDibBits(10, 10, 0, count, std::nullopt, b.isNull() ? bits : b, hdr, {}, device);
  };
  auto mutated = [&](std::function<void(driver::BITMAPINFOHEADER&)> f) {
    const FarPtr hdr = info(8, 4, 8, p.table);
    driver::BITMAPINFOHEADER h = header(hdr);
    f(h);
    mem().store(hdr, h);
    return hdr;
  };
  EXPECT_EQ(call(mutated([](auto& h) { h.biPlanes = 2; })), 0);
  EXPECT_EQ(call(mutated([](auto& h) { h.biBitCount = 16; })), 0);
  EXPECT_EQ(call(mutated([](auto& h) { h.biSize = 12; })), 0);
  EXPECT_EQ(call(mutated([](auto& h) { h.biHeight = -4; })), 0);
  EXPECT_EQ(call(mutated([](auto& h) { h.biWidth = 40000; })), 0);
  EXPECT_EQ(call(mutated([](auto& h) { h.biCompression = 5; })), 0);
  EXPECT_EQ(call(p.info, {}, 0), 0);
  EXPECT_EQ(call(p.info, place(std::vector<uint8_t>(p.dib.bytes.size() - 1))), 0);
  EXPECT_EQ(call(info(8, 4, 8, std::vector<uint8_t>(511))), 0);
  const FarPtr bitmap = gdi::createMemoryBitmap(s, 8, 4, bpp()).header;
  EXPECT_EQ(call(p.info, {}, 4, bitmap), 0);
  EXPECT_EQ(s.call(gdi::ordinal::kPhysicalDibBits,
                   {FarPtr{}, int16_t{0}, int16_t{0}, uint16_t{0}, uint16_t{4}, FarPtr{}, FarPtr{},
                    bits, p.info, FarPtr{}}),
            0u);
  EXPECT_TRUE(grid() == before);

  expectNoViolations();

  // Before the device is enabled no port is touched.
  gdi::Session early(GetParam().build, configOf(GetParam()), gdi::Startup::LoadOnly);
  early.requestGdiInfo();
  const FarPtr pdevice = early.allocate(32);
  early.machine().memory().store<int16_t>(pdevice, driver::kScreenDeviceType);
  const FarPtr hdr = early.allocate(40 + 512);
  early.machine().memory().store(hdr, header(p.info));
  const FarPtr earlyBits = early.allocate(32);
  const uint64_t accesses = early.machine().board().accessCount();
  EXPECT_EQ(early.call(gdi::ordinal::kPhysicalDibBits,
                       {pdevice, int16_t{0}, int16_t{0}, uint16_t{0}, uint16_t{4}, FarPtr{},
                        FarPtr{}, earlyBits, hdr, FarPtr{}}),
            0u);
  EXPECT_EQ(early.machine().board().accessCount(), accesses);
}

INSTANTIATE_TEST_SUITE_P(Devices, PhysicalDibBits, ::testing::ValuesIn(devices::s3Devices()),
                         deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, PhysicalDibBitsSixteen,
                         ::testing::ValuesIn(devices::sixteenColourDevices()), deviceName);
INSTANTIATE_TEST_SUITE_P(Devices, PhysicalDibBitsPalette,
                         ::testing::ValuesIn(devices::paletteDevices()), deviceName);

}  // namespace
}  // namespace orvane::dibtest
