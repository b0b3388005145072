// The host transfer routines as the loader sees them: exported by ordinal in every build, and
// the pair ENABLE binds moves pixels to the screen and back.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "driver/blt/blt_state.h"
#include "gdi/session.h"
#include "tests/board/board_driver.h"
#include "tests/driver/device_matrix.h"
#include "tests/driver/full_queue.h"
#include "tests/reference/blt_reference.h"

namespace orvane {
namespace {

using api::FarPtr;
using reference::PlainBitmap;

// bpp 16: the 32768-colour build's two byte planes.
using DeviceCase = devices::Device;

class BltTransferEntries : public ::testing::TestWithParam<DeviceCase> {
 protected:
  BltTransferEntries() : session(GetParam().build, GetParam().config()) {}
  gdi::Session session;
};

TEST_P(BltTransferEntries, EveryBuildExportsBothPairs) {
  for (uint16_t ordinal : {200, 201, 220, 221}) EXPECT_NO_THROW(session.entry(ordinal)) << ordinal;
}

TEST_P(BltTransferEntries, BoundPairMovesARectangleThereAndBack) {
  const DeviceCase& c = GetParam();
  const uint16_t first = c.bpp == 4 ? 220 : 200;
  const int width = 41, height = 6;
  const int widthBytes = c.bpp == 4 ? 22 : 42;
  const int scanBytes = c.bpp == 16 ? 2 * widthBytes : widthBytes;
  PlainBitmap bits(width, height, widthBytes, c.bpp);
  std::mt19937 rng(7);
  for (uint8_t& v : bits.bytes) v = static_cast<uint8_t>(rng());

  api::MemoryAccess& mem = session.machine().memory();
  const FarPtr source = session.allocate(static_cast<uint32_t>(scanBytes * height));
  std::copy(bits.bytes.begin(), bits.bytes.end(), mem.span(source, scanBytes * height));
  driver::BITMAP header{};
  header.bmWidth = width;
  header.bmHeight = height;
  header.bmWidthBytes = static_cast<int16_t>(widthBytes);
  header.bmPlanes = c.bpp == 16 ? 2 : 1;
  header.bmBitsPixel = static_cast<uint8_t>(c.bpp == 16 ? 8 : c.bpp);
  header.bmBits = source.raw();
  const FarPtr lpBitmap = session.allocate(sizeof header);
  mem.store(lpBitmap, header);

  // Rows 1-5, columns 3-39 of the bitmap to (100, 50).
  driver::HostTransfer request{};
  request.screenX = 100;
  request.screenY = 50;
  request.memoryX = 3;
  request.width = 37;
  request.height = 5;
  request.firstScan = 1;
  const FarPtr lpRequest = session.allocate(sizeof request);
  mem.store(lpRequest, request);
  // As BITBLT leaves the engine for them: one row per command, host data selecting the mix.
  // Then each routine starts on a full queue and pays for its writes with its own waits.
  board::testkit::BoardDriver caller(session.machine().board());
  caller.multifunction(0xA, 0x080);
  caller.multifunction(0, 0);
  testkit::fillEngineQueue(session.machine().board());
  session.call(first, {uint16_t{7}, lpBitmap, lpRequest});

  const board::S3Board& board = session.machine().board();
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 37; ++i) {
      const uint16_t v = bits.get(3 + i, 1 + j);
      if (c.bpp == 16) {
        ASSERT_EQ(board.pixel(100 + i, 50 + j), v & 0xFF) << i << "," << j;
        ASSERT_EQ(board.pixel(1124 + i, 50 + j), v >> 8) << i << "," << j;
      } else {
        ASSERT_EQ(board.pixel(100 + i, 50 + j), v) << i << "," << j;
      }
    }

  // And back into an empty bitmap at the same place.
  const FarPtr into = session.allocate(static_cast<uint32_t>(scanBytes * height));
  mem.store(lpRequest, request);
  testkit::fillEngineQueue(session.machine().board());
  session.call(static_cast<uint16_t>(first + 1),
               {into + scanBytes, static_cast<uint16_t>(widthBytes), lpRequest});
  PlainBitmap back(width, height, widthBytes, c.bpp);
  std::copy_n(mem.span(into, scanBytes * height), back.bytes.size(), back.bytes.begin());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool inside = y >= 1 && x >= 3 && x < 40;
      EXPECT_EQ(back.get(x, y), inside ? bits.get(x, y) : 0) << x << "," << y;
    }
  EXPECT_TRUE(board.violations().empty());
}

INSTANTIATE_TEST_SUITE_P(Devices, BltTransferEntries, ::testing::ValuesIn(devices::fullBoards()),
                         devices::deviceName);

}  // namespace
}  // namespace orvane
