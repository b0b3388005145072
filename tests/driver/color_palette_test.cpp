/*
 * Checks the driver's palette entries through their exported ordinals: loading and reading the
 * DAC, the translation table, and re-mapping screen pixels. A test lays out a buffer in session
 * memory, makes the call, then compares the outcome with the buffer, the DAC, video memory or the
 * board's log of port accesses. Driver state lasts from call to call within a test, notably the
 * start-up reads already answered and the entries kept for GDI, so the order of calls matters. The
 * re-mapping tests build on the palette helpers and need startLog() before the call they measure.
 * The last suite checks that the 32768-colour build has none of these entries.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>

#include "tests/driver/color_test_support.h"
#include "tests/driver/full_queue.h"
#include "tests/reference/color_reference.h"

namespace orvane::colortest {
namespace {

using api::FarPtr;
using board::PortAccess;

// Pixels pass through this port in words of two, so a row of three pixels costs two accesses.
constexpr uint16_t kPixelData = 0xE2E8;

class PaletteTest : public ColorDeviceTest {
 protected:
  // A palette buffer of GDI's: `count` entries of red, green, blue, flags.
  FarPtr entries(const std::vector<std::array<uint8_t, 4>>& e) {
    const FarPtr p = s.allocate(static_cast<uint32_t>(e.size() * 4));
    std::memcpy(mem().span(p, static_cast<uint32_t>(e.size() * 4)), e.data(), e.size() * 4);
    return p;
  }
  std::vector<std::array<uint8_t, 4>> read(FarPtr p, int count) {
    std::vector<std::array<uint8_t, 4>> e(static_cast<size_t>(count));
    std::memcpy(e.data(), mem().span(p, static_cast<uint32_t>(count * 4)), e.size() * 4);
    return e;
  }
  void setPalette(int start, int count, FarPtr p) {
    s.call(gdi::ordinal::kSetPalette,
           {static_cast<uint16_t>(start), static_cast<uint16_t>(count), p});
  }
  void getPalette(int start, int count, FarPtr p) {
    s.call(gdi::ordinal::kGetPalette,
           {static_cast<uint16_t>(start), static_cast<uint16_t>(count), p});
  }
  // Tests of reads fill with 5Ah, which is not a multiple of four. A DAC value shifted left by two
  // can never equal it, so a surviving 5Ah proves the byte was not written.
  FarPtr filled(int count, uint8_t value) {
    return entries(std::vector<std::array<uint8_t, 4>>(static_cast<size_t>(count),
                                                       {value, value, value, value}));
  }
  board::S3Board& board() { return s.machine().board(); }
  // Components are the DAC's own six-bit values, 0 to 63. The fourth byte is a constant 0 so that
  // whole entries can be compared.
  std::array<uint8_t, 4> dac(int i) {
    const auto e = board().dacEntry(i);
    return {e.red, e.green, e.blue, 0};
  }
};

// Start 10 with count 236 is not the start-up request at either depth, so the read is answered
// from the DAC. Entry i = 3 goes in as 3, 252, 111, sits in the DAC as 0, 63, 27 and comes back as
// 0, 252, 108.
TEST_P(PaletteTest, RoundTripLosesTheTwoLowBits) {
  std::vector<std::array<uint8_t, 4>> in;
  for (int i = 0; i < 236; ++i)
    in.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                  static_cast<uint8_t>(i * 37), 0x04});
  setPalette(10, 236, entries(in));
  const FarPtr out = filled(236, 0x5A);
  getPalette(10, 236, out);
  const auto got = read(out, 236);
  for (int i = 0; i < 236; ++i) {
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(got[i][c], in[i][c] & 0xFC) << i << " " << c;
      ASSERT_EQ(dac(10 + i)[c], in[i][c] >> 2) << i << " " << c;
    }
    ASSERT_EQ(got[i][3], 0x5A) << "flags are GDI's";
  }
}

TEST_P(PaletteTest, StartupReadsGetTheUpperReservedColoursTwice) {
  // The start-up request is recognised by its exact range: start 10, count 246 at 8 bits, start 8,
  // count 248 at 4 bits. It must be the session's first palette read here, because the driver
  // answers only two such requests specially.
  const int half = bpp() == 8 ? 10 : 8;
  const int count = 256 - half;
  const auto table = reference::reservedColors(bpp());
  for (int call = 0; call < 3; ++call) {
    const FarPtr out = filled(count, 0x5A);
    getPalette(half, count, out);
    const auto got = read(out, count);
    for (int k = 0; k < count; ++k) {
      std::array<uint8_t, 4> expected;
      // The first two calls fill just the first half entries, from the upper part of the reserved
      // table, and leave the rest of the buffer alone. The third identical call reads the DAC for
      // the whole range.
      if (call < 2) {
        if (k < half) {
          const auto& c = table[half + k].color;
          expected = {c.r, c.g, c.b, 0x5A};
        } else {
          expected = {0x5A, 0x5A, 0x5A, 0x5A};
        }
      } else {
        const auto d = dac(half + k);
        expected = {static_cast<uint8_t>(d[0] << 2), static_cast<uint8_t>(d[1] << 2),
                    static_cast<uint8_t>(d[2] << 2), 0x5A};
      }
      ASSERT_EQ(got[k], expected) << "call " << call << " entry " << k;
    }
  }
  if (bpp() == 8) {
    // The described colours, in order.
    gdi::Session fresh(GetParam().build, configOf(GetParam()));
    // A new session is needed because the loop above has used up both special answers of s.
    const FarPtr fout = fresh.allocate(246 * 4);
    fresh.call(gdi::ordinal::kGetPalette, {uint16_t{10}, uint16_t{246}, fout});
    const uint8_t expected[30] = {0xFF, 0xFB, 0xF0, 0xA0, 0xA0, 0xA4, 0x80, 0x80, 0x80, 0xFF,
                                  0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00,
                                  0xFF, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Ten entries of four bytes; the expected list has three bytes an entry, hence the different
    // strides.
    const uint8_t* got = fresh.machine().memory().span(fout, 40);
    for (int k = 0; k < 10; ++k)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(got[k * 4 + c], expected[k * 3 + c]) << k;
  }
}

TEST_P(PaletteTest, OtherReadsComeFromTheDac) {
  // Not the start-up request: a different count, or a different start.
  const int half = bpp() == 8 ? 10 : 8;
  // At 8 bits these are start 10, count 245 and start 11, count 245, each one step away from the
  // start-up request.
  for (const auto& [start, count] :
       {std::pair{half, 255 - half}, std::pair{half + 1, 256 - half - 1}}) {
    const FarPtr out = filled(count, 0x5A);
    getPalette(start, count, out);
    const auto got = read(out, count);
    for (int k = 0; k < count; ++k)
      for (int c = 0; c < 3; ++c) ASSERT_EQ(got[k][c], dac(start + k)[c] << 2) << k;
  }
}

TEST_P(PaletteTest, RangesRunningPastTheDacStopAt255) {
  // Entry 0 is where an index running past 255 would wrap to, so it must come out unchanged.
  const auto before = dac(0);
  // Only the six entries that lie in the DAC are read from the buffer.
  setPalette(250, 20, entries(std::vector<std::array<uint8_t, 4>>(6, {0x40, 0x80, 0xC0, 0})));
  for (int i = 250; i < 256; ++i)
    EXPECT_EQ(dac(i), (std::array<uint8_t, 4>{0x10, 0x20, 0x30, 0})) << i;
  EXPECT_EQ(dac(0), before);
  const FarPtr out = filled(6, 0x5A);
  getPalette(250, 20, out);
  for (const auto& e : read(out, 6)) EXPECT_EQ(e, (std::array<uint8_t, 4>{0x40, 0x80, 0xC0, 0x5A}));
  // Entirely past the DAC, or empty: nothing happens.
  board().startAccessLog();
  // Start 256 is the first one outside the DAC. The empty log shows that not even an index port is
  // touched for these four calls.
  setPalette(256, 4, filled(4, 1));
  setPalette(1000, 1, filled(1, 1));
  getPalette(300, 2, filled(2, 1));
  setPalette(20, 0, filled(1, 1));
  EXPECT_TRUE(board().takeAccessLog().empty());
}

TEST_P(PaletteTest, NullBuffersDoNothing) {
  board().startAccessLog();
  setPalette(10, 5, {});
  getPalette(10, 5, {});
  s.call(gdi::ordinal::kGetPalTrans, {FarPtr{}});
  EXPECT_TRUE(board().takeAccessLog().empty());
}

// The entry reads back what it wrote and repeats the whole range on a mismatch. With 7 faults the
// first pass loses all six writes, the second loses one and the third succeeds. With 24, all four
// passes are spoiled and the entry gives up, leaving wrong values in the DAC.
TEST_P(PaletteTest, ARangeThatReadsBackWrongIsWrittenAgainFourTimesAtMost) {
  struct Case {
    int faults;
    int passes;
    bool correct;
  };
  // Two entries, six component writes a pass.
  const Case cases[] = {{0, 1, true}, {1, 2, true},  {6, 2, true},
                        {7, 3, true}, {18, 4, true}, {24, 4, false}};
  for (const Case& c : cases) {
    const FarPtr p = entries({{0x11, 0x22, 0x33, 0}, {0x44, 0x55, 0x66, 0}});
    board().injectDacFaults(c.faults);
    board().startAccessLog();
    setPalette(40, 2, p);
    // Port 3C8h takes the DAC's write index. Two entries cost two index writes a pass, so the
    // count gives the number of passes.
    int indexWrites = 0;
    for (const PortAccess& a : board().takeAccessLog())
      indexWrites += a.isWrite() && a.port == 0x3C8;
    EXPECT_EQ(indexWrites, 2 * c.passes) << c.faults;
    EXPECT_EQ(dac(40) == (std::array<uint8_t, 4>{0x04, 0x08, 0x0C, 0}) &&
                  dac(41) == (std::array<uint8_t, 4>{0x11, 0x15, 0x19, 0}),
              c.correct)
        << c.faults;
    // Clears the fault count so that nothing carries over into the next case.
    board().injectDacFaults(0);
  }
}

// While a DOS program has the screen its DAC is left alone: GDI's new entries are kept,
// read back from what was kept, and put into the DAC when Windows has the screen again.
TEST_P(PaletteTest, EntriesSetWhileADosProgramHasTheScreenComeBackWithWindows) {
  std::vector<std::array<uint8_t, 4>> before, changed;
  for (int i = 0; i < 40; ++i) {
    before.push_back({static_cast<uint8_t>(i * 5), static_cast<uint8_t>(200 - i), 17, 0});
    changed.push_back({static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3), 99, 0});
  }
  setPalette(20, 40, entries(before));
  s.switchOut();
  std::vector<std::array<uint8_t, 4>> dos;
  for (int i = 0; i < 256; ++i) dos.push_back(dac(i));
  // The counter covers reads as well as writes, so an equal count after the call means the driver
  // did not touch the ports at all.
  const uint64_t accesses = s.machine().interrupts().portAccesses();
  // Entries 30-39 of GDI's 20-59 change while away.
  setPalette(30, 10, entries({changed.begin() + 10, changed.begin() + 20}));
  EXPECT_EQ(s.machine().interrupts().portAccesses(), accesses);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(dac(i), dos[static_cast<size_t>(i)]) << i;
  const FarPtr out = filled(40, 0x5A);
  getPalette(20, 40, out);
  const auto got = read(out, 40);
  for (int i = 0; i < 40; ++i)
    for (int c = 0; c < 3; ++c) {
      const auto& want =
          i >= 10 && i < 20 ? changed[static_cast<size_t>(i)] : before[static_cast<size_t>(i)];
      // Kept entries lose their two low bits just as the DAC's do: element 10 of the changed list,
      // 245, 30, 99, reads back as 244, 28, 96.
      ASSERT_EQ(got[static_cast<size_t>(i)][c], want[c] & 0xFC) << i << " " << c;
    }
  s.switchIn();
  for (int i = 0; i < 40; ++i)
    for (int c = 0; c < 3; ++c) {
      const auto& want =
          i >= 10 && i < 20 ? changed[static_cast<size_t>(i)] : before[static_cast<size_t>(i)];
      ASSERT_EQ(dac(20 + i)[c], want[c] >> 2) << i << " " << c;
    }
  // And the next trip leaves them as they are.
  s.switchOut();
  s.switchIn();
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(dac(30 + i)[0], changed[static_cast<size_t>(10 + i)][0] >> 2);
  EXPECT_TRUE(board().violations().empty());
}

// Only the low byte of each word is kept: word 0 goes in as AB03h and comes back as 0003h. Filling
// the output with FFh first shows that the high byte is really written as zero.
TEST_P(PaletteTest, TranslationTableRoundTrip) {
  const FarPtr table = s.allocate(512);
  const FarPtr out = s.allocate(512);
  auto* t = reinterpret_cast<uint16_t*>(mem().span(table, 512));
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint16_t>(0xAB00 | ((i * 7 + 3) & 0xFF));
  s.call(gdi::ordinal::kSetPalTrans, {table});
  std::memset(mem().span(out, 512), 0xFF, 512);
  s.call(gdi::ordinal::kGetPalTrans, {out});
  const auto* o = reinterpret_cast<const uint16_t*>(mem().span(out, 512));
  for (int i = 0; i < 256; ++i) ASSERT_EQ(o[i], (i * 7 + 3) & 0xFF) << i;

  // A null table restores the identity mapping when setting, whereas a null buffer when getting
  // does nothing.
  s.call(gdi::ordinal::kSetPalTrans, {FarPtr{}});
  s.call(gdi::ordinal::kGetPalTrans, {out});
  for (int i = 0; i < 256; ++i) ASSERT_EQ(o[i], i) << i;
}

INSTANTIATE_TEST_SUITE_P(S3, PaletteTest, ::testing::ValuesIn(devices::s3Devices()), deviceName);

class UpdateColorsTest : public PaletteTest {
 protected:
  // Returns a reference straight into video memory, one byte a pixel, so painting and checking
  // bypass the engine and add nothing to the pixel traffic.
  uint8_t& pixel(int x, int y) {
    return board().videoMemory()[static_cast<size_t>(y) * board().gridWidth() + x];
  }
  // Fills a band of the screen with a known pattern.
  void paint(int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) pixel(x, y) = static_cast<uint8_t>(x * 3 + y * 11);
  }
  FarPtr table() {
    const FarPtr t = s.allocate(512);
    auto* e = reinterpret_cast<uint16_t*>(mem().span(t, 512));
    // XOR with A5h changes every pixel value and undoes itself, so a pixel that is missed or
    // mapped twice shows up as unchanged. The high byte 01h must not reach the screen.
    for (int i = 0; i < 256; ++i) e[i] = static_cast<uint16_t>(0x0100 | (i ^ 0xA5));
    return t;
  }
  // A fresh log that starts on a full queue, so the entry pays for each of its writes itself.
  void startLog() {
    // Logging is off while the queue is filled, and the take drops anything recorded earlier, so
    // the new log holds the measured call alone.
    board().stopAccessLog();
    testkit::fillEngineQueue(board());
    board().takeAccessLog();
    board().startAccessLog();
  }
  void update(int x, int y, int w, int h, FarPtr t) {
    s.call(gdi::ordinal::kUpdateColors, {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                         static_cast<int16_t>(w), static_cast<int16_t>(h), t});
  }
  struct Traffic {
    int reads = 0, writes = 0;
  };
  // Takes the log as it counts, so a test calls it once for each startLog().
  Traffic pixelTraffic() {
    Traffic t;
    for (const PortAccess& a : board().takeAccessLog())
      if (a.port == kPixelData) (a.isWrite() ? t.writes : t.reads)++;
    return t;
  }
  uint8_t expectedAfter(int x, int y, bool inside) {
    // Repeats the formula of paint(); the two must change together.
    const auto v = static_cast<uint8_t>(x * 3 + y * 11);
    return inside ? static_cast<uint8_t>(v ^ 0xA5) : v;
  }
};

TEST_P(UpdateColorsTest, RemapsTheRectangleTwoPixelsAWord) {
  const int width = s.gdiInfo().dpHorzRes;
  paint(0, 0, width, 20);
  const FarPtr t = table();
  startLog();
  update(5, 10, 3, 4, t);
  const Traffic traffic = pixelTraffic();
  if (bpp() != 8) {
    // Sixteen colours name no palette entries: nothing to re-map.
    EXPECT_EQ(traffic.reads + traffic.writes, 0);
    EXPECT_EQ(pixel(5, 10), expectedAfter(5, 10, false));
    return;
  }
  // Three pixels a row: two words each way.
  EXPECT_EQ(traffic.reads, 2 * 4);
  EXPECT_EQ(traffic.writes, 2 * 4);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 5 && x < 8 && y >= 10 && y < 14;
      ASSERT_EQ(pixel(x, y), expectedAfter(x, y, inside)) << x << "," << y;
    }
  EXPECT_EQ(board().engineRegisters().foregroundMix, 0x27);
  EXPECT_EQ(board().engineRegisters().backgroundMix, 0x27);
}

// Each row goes back only after its write command and a wait for a free queue entry: a
// status read showing one between the command and the row's first pixel.
// Palette pixels: none at 4 bits.
class UpdateColorsPaletteTest : public UpdateColorsTest {};

TEST_P(UpdateColorsPaletteTest, EachRowWaitsForAFreeEntryBeforeItsPixels) {
  paint(0, 0, 16, 8);
  startLog();
  update(1, 2, 9, 5, table());
  const auto log = board().takeAccessLog();
  board().stopAccessLog();
  int rows = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    // A write to 9AE8h is a command and a read gives the status. 53F9h is the command that opens
    // each row's write-back.
    if (!(log[i].isWrite() && log[i].port == 0x9AE8 && log[i].value == 0x53F9)) continue;
    ++rows;
    bool waited = false;
    size_t k = i + 1;
    // A status with bit 7 set shows no free entry and does not count. The scan stops at the row's
    // first pixel write, so a wait that comes later cannot satisfy the test.
    for (; k < log.size() && !(log[k].isWrite() && log[k].port == kPixelData); ++k)
      waited |= !log[k].isWrite() && log[k].port == 0x9AE8 && !(log[k].value & 0x0080);
    EXPECT_TRUE(waited) << "row " << rows;
    EXPECT_LT(k, log.size()) << "row " << rows;
  }
  // Without this count the test would pass if the command were never found in the log.
  EXPECT_EQ(rows, 5);
}

TEST_P(UpdateColorsPaletteTest, StopsAtTheScreenEdges) {
  const int width = s.gdiInfo().dpHorzRes, height = s.gdiInfo().dpVertRes;
  paint(width - 4, height - 3, 8, 3);
  paint(width - 4, height, 8, 2);  // off-screen memory below the screen
  startLog();
  // Clipping leaves 2 x 2 pixels of the 2000 x 100 asked for: one word a row each way, two reads
  // and two writes.
  update(width - 2, height - 2, 2000, 100, table());
  const Traffic traffic = pixelTraffic();
  EXPECT_EQ(traffic.reads, 2);
  EXPECT_EQ(traffic.writes, 2);
  for (int y = height - 3; y < height + 2; ++y)
    for (int x = width - 4; x < width + 4; ++x) {
      const bool inside = x >= width - 2 && x < width && y >= height - 2 && y < height;
      ASSERT_EQ(pixel(x, y), expectedAfter(x, y, inside)) << x << "," << y;
    }
}

TEST_P(UpdateColorsPaletteTest, EmptyRectanglesMoveNoPixels) {
  paint(0, 0, 16, 16);
  const FarPtr t = table();
  for (const auto& [w, h] :
       {std::pair{3, 0}, std::pair{3, -2}, std::pair{0, 5}, std::pair{-4, 5}}) {
    startLog();
    update(2, 2, w, h, t);
    const Traffic traffic = pixelTraffic();
    EXPECT_EQ(traffic.reads + traffic.writes, 0) << w << "x" << h;
    // An empty rectangle still sets the mix, unlike a null table, which causes no port access at
    // all.
    EXPECT_EQ(board().engineRegisters().foregroundMix, 0x27);
  }
  EXPECT_EQ(pixel(2, 2), expectedAfter(2, 2, false));
  // No table: nothing to do at all.
  startLog();
  update(2, 2, 3, 3, {});
  EXPECT_TRUE(board().takeAccessLog().empty());
}

INSTANTIATE_TEST_SUITE_P(S3, UpdateColorsTest, ::testing::ValuesIn(devices::s3Devices()), deviceName);
INSTANTIATE_TEST_SUITE_P(S3, UpdateColorsPaletteTest, ::testing::ValuesIn(devices::paletteDevices()),
                         deviceName);

class NoPaletteTest : public ColorDeviceTest {};

// Ordinals 22 to 26 are the display driver's palette entries; looking up one that is not exported
// throws.
TEST_P(NoPaletteTest, TheHiColorBuildExportsNoPaletteEntries) {
  for (uint16_t ordinal = 22; ordinal <= 26; ++ordinal)
    EXPECT_THROW(s.entry(ordinal), std::runtime_error) << ordinal;
}

INSTANTIATE_TEST_SUITE_P(HiColor, NoPaletteTest, ::testing::ValuesIn(devices::hiColorDevices()), deviceName);

}  // namespace
}  // namespace orvane::colortest
