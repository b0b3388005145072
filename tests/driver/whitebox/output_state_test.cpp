// The output subsystem's state in the data segment: the routines ENABLE binds for it, the
// scanline group, the polygon area and the line buffer SCANLR borrows.
#include "driver/output/output_state.h"

#include <gtest/gtest.h>

#include "driver/module/enable.h"
#include "driver/text/text_state.h"
#include "tests/driver/whitebox/blt_fixture.h"

namespace orvane::driver::blt_test {
namespace {

class OutputStateTest : public BltFixture {
 protected:
  uint32_t call(uint16_t ordinal, std::initializer_list<api::CallArg> args) {
    return machine.callFar(machine.kernel().GetProcAddress(module, ordinal), args);
  }
  FarPtr pdevice() {
    const FarPtr p = allocate(32);
    machine.memory().store<int16_t>(p, kScreenDeviceType);
    return p;
  }
};

TEST_P(OutputStateTest, MemoryRoutinesAreBoundForTheDepth) {
  const int first = bpp() == 4 ? 220 : 200;
  for (int k = 2; k < 5; ++k)
    EXPECT_EQ(d.ds.core.boundRoutines[k],
              machine.kernel().GetProcAddress(module, static_cast<uint16_t>(first + k)).raw());
  // Every build carries both sets.
  for (uint16_t ordinal : {202, 203, 204, 222, 223, 224})
    EXPECT_FALSE(machine.kernel().GetProcAddress(module, ordinal).isNull()) << ordinal;
}

TEST_P(OutputStateTest, HardwareInitialisationClosesTheScanlineGroup) {
  d.ds.output.groupOpen = 1;
  d.ds.output.groupReady = 1;
  HardwareInit(d);
  EXPECT_EQ(d.ds.output.groupOpen, 0);
  EXPECT_EQ(d.ds.output.groupReady, 0);
}

TEST_P(OutputStateTest, ScreenSearchGivesUpTheLargeGlyphs) {
  const uint16_t kSsbOwnsRows = 0x0001;
  d.ds.core.scratchBandFlags = kSsbOwnsRows | kLargeGlyphsInBand;
  const MemBitmap b = makeBitmap(16, 1, 1);
  const FarPtr header = allocate(sizeof(BITMAP));
  machine.memory().store(header, b.header);
  call(12, {header, uint16_t{0}, uint16_t{0}, api::CallArg::dword(0), uint16_t{0}});
  EXPECT_EQ(d.ds.core.scratchBandFlags, kSsbOwnsRows | kLargeGlyphsInBand) << "memory search";
  call(12, {pdevice(), uint16_t{3}, uint16_t{4}, api::CallArg::dword(0), uint16_t{0}});
  EXPECT_EQ(d.ds.core.scratchBandFlags, kSsbOwnsRows);
  expectEngineAtRest();
}

// The polygon area is OutputState's, 2600 bytes, the first 768 of them the DAC copy of screen
// switching.
TEST_P(OutputStateTest, PolygonAreaHoldsTheSavedDac) {
  OutputState& out = d.ds.output;
  EXPECT_EQ(sizeof out.polygonArea, 2600u);
  EXPECT_EQ(out.savedDac(), out.polygonArea);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(out.polygonArea) % 4, 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, OutputStateTest, ::testing::ValuesIn(depthsOfThisBuild()),
                         depthName);

}  // namespace
}  // namespace orvane::driver::blt_test
