/*
 * Checks the state a driver module keeps in its own data segment as the module is loaded, enabled
 * and disabled. One fixture only loads the module, so its tests see what the library entry leaves
 * behind. The other starts a whole session, once per colour setting of the board, and compares the
 * segment with the machine's registers, selectors and DAC. Both read the segment through the
 * module's data selector. A separate test holds the build's constants against a table.
 */
#include <gtest/gtest.h>

#include "driver/core/data_segment.h"
#include "driver/core/driver.h"
#include "driver/module/data_segment_layout.h"
#include "driver/module/entry_table.h"
#include "gdi/session.h"
#include "platform/system/machine.h"

namespace orvane::driver {
namespace {

using api::FarPtr;

// Looks the selector up afresh at each call and returns a view into the segment itself, so a later
// read shows what the driver has written since. The handle must belong to a loaded module, as the
// lookup is dereferenced at once.
DataSegmentLayout& dataSegmentOf(system::Machine& m, uint16_t module) {
  const uint16_t sel = m.modules().byHandle(module)->dataSelector;
  return *reinterpret_cast<DataSegmentLayout*>(
      m.segments().span(FarPtr(sel, 0), sizeof(DataSegmentLayout)));
}

class LibEntryTest : public ::testing::Test {
 protected:
  LibEntryTest() : module(machine.loadModule(moduleDescription())) {}
  DataSegmentLayout& ds() { return dataSegmentOf(machine, module); }

  // Must stay declared before module: members are initialised in declaration order, and module's
  // initialiser calls machine.
  system::Machine machine;
  uint16_t module;
};

TEST_F(LibEntryTest, ReservesAnEmptySelectorForTheStackAlias) {
  ASSERT_NE(module, 0);
  const uint16_t alias = ds().core.stackAliasSelector;
  ASSERT_NE(alias, 0);
  EXPECT_TRUE(machine.segments().isLive(alias));
  EXPECT_EQ(machine.segments().limit(alias), 0u);
  EXPECT_EQ(ds().core.deviceEnabled, 0);
}

TEST_F(LibEntryTest, KeepsTheDosVersion) {
  EXPECT_EQ(ds().core.dosMajor, system::Dos::kVersionMajor);
  EXPECT_EQ(ds().core.dosMinor, system::Dos::kVersionMinor);
}

TEST(BuildConfigTest, ScratchBandOfEachBuild) {
  struct Expected {
    BuildId id;
    uint16_t width, height, scratchTop, scratchRows;
  };
  // In the first four rows the band starts 64 rows past the screen height and ends at 1014: 768 +
  // 64 = 832 and 832 + 182 = 1014, likewise 664 + 350 and 544 + 470. The drv32k row follows
  // neither rule.
  constexpr Expected kTable[] = {{BuildId::drv1024, 1024, 768, 832, 182},
                                 {BuildId::drv1024l, 1024, 768, 832, 182},
                                 {BuildId::drv800, 800, 600, 664, 350},
                                 {BuildId::drv640, 640, 480, 544, 470},
                                 {BuildId::drv32k, 640, 480, 64, 439}};
  const Expected* row = nullptr;
  for (const Expected& e : kTable)
    if (e.id == kBuild.id) row = &e;
  // Stops the test here for a build without a row, before row is dereferenced below.
  ASSERT_NE(row, nullptr) << kBuild.name << " has no row in the table";
  EXPECT_EQ(kBuild.screenWidth, row->width);
  EXPECT_EQ(kBuild.screenHeight, row->height);
  EXPECT_EQ(kBuild.scratchTop, row->scratchTop);
  EXPECT_EQ(kBuild.scratchRows, row->scratchRows);
}

// The device, started as Windows starts it, with the driver's state in view.
class HardwareInitTest : public ::testing::TestWithParam<bool> {
 protected:
  HardwareInitTest() : session(kBuild.name, config(GetParam())) {}
  // Static because it runs while session, and so the fixture, is still being constructed.
  static system::MachineConfig config(bool want256) {
    system::MachineConfig c;
    c.board.want256Colors = want256;
    // Not the usual 25, so a fixed default could not satisfy the textRows check.
    c.textRows = 43;
    return c;
  }
  DataSegmentLayout& ds() { return dataSegmentOf(session.machine(), session.module()); }
  gdi::Session session;
};

TEST_P(HardwareInitTest, LeavesTheDeviceEnabledWithItsBookkeeping) {
  const CoreState& core = ds().core;
  EXPECT_EQ(core.deviceEnabled, 1);
  EXPECT_EQ(core.textRows, 43);
  EXPECT_EQ(ds().text.systemFontLoaded, 0);
  EXPECT_EQ(ds().text.systemFontReload, 1);
  EXPECT_EQ(core.scratchBandFlags, 0);
  if constexpr (kHiColor) {
    EXPECT_EQ(core.codeAlias, 0);
    EXPECT_EQ(core.bitsPerPixel, 16);
    EXPECT_EQ(core.reservedColorCount, 16);
    EXPECT_EQ(session.machine().board().crtcRegister(0x31) & 1, 1);
  } else {
    ASSERT_NE(core.codeAlias, 0);
    // A writable alias of the module's code segment.
    const auto* module = session.machine().modules().byHandle(session.module());
    EXPECT_EQ(session.machine().segments().kind(core.codeAlias), memory::SegmentKind::Data);
    // Equal addresses for offset 0 of both selectors show that they share memory; a copy of the
    // code would fail here.
    EXPECT_EQ(session.machine().segments().span(FarPtr(core.codeAlias, 0), 1),
              session.machine().segments().span(FarPtr(module->codeSelector, 0), 1));
  }
}

// Each entry's engine knows the grid of the mode: a clip past it stops at its last column and
// row.
TEST_P(HardwareInitTest, EnginesHoldTheClipToTheModesGrid) {
  system::Machine& m = session.machine();
  const auto* module = m.modules().byHandle(session.module());
  api::CallContext ctx{m, module->dataSelector, module->codeSelector};
  // Built after the session has enabled the device, so the engine has to know the grid without
  // setting the mode itself.
  Driver d(ctx);
  EXPECT_TRUE(d.engine.SetEngineClip({-5, -5, 5000, 5000}));
  const auto& r = m.board().engineRegisters();
  EXPECT_EQ(r.clipLeft(), 0);
  EXPECT_EQ(r.clipTop(), 0);
  // The clip's edges are inclusive: a grid 1024 wide would give 1023.
  EXPECT_EQ(r.clipRight(), m.board().gridWidth() - 1);
  EXPECT_EQ(r.clipBottom(), m.board().gridHeight() - 1);
  EXPECT_TRUE(m.board().violations().empty());
}

// drv32k has no palette.
class HardwareInitPaletteTest : public HardwareInitTest {};

TEST_P(HardwareInitPaletteTest, ShadowAndReservedIndexListMatchTheDac) {
  const ColorState& c = ds().color;
  const bool eight = ds().core.bitsPerPixel == 8;
  ASSERT_EQ(c.reservedDacCount, eight ? 20 : 16);
  for (int i = 0; i < c.reservedDacCount; ++i) {
    // With 8 bits per pixel the 20 reserved colours sit at both ends of the palette: i = 9 gives
    // 9, i = 10 gives 246, i = 19 gives 255. Otherwise they are entries 0 to 15.
    const int expectedIndex = eight ? (i < 10 ? i : 236 + i) : i;
    EXPECT_EQ(c.reservedDacIndex[i], expectedIndex) << i;
    const auto dac = session.machine().board().dacEntry(expectedIndex);
    // The shadow holds three bytes per entry, so entry 246 starts at byte 738.
    EXPECT_EQ(c.dacShadow[expectedIndex * 3], dac.red);
    EXPECT_EQ(c.dacShadow[expectedIndex * 3 + 1], dac.green);
    EXPECT_EQ(c.dacShadow[expectedIndex * 3 + 2], dac.blue);
  }
  // Identity palette translation after the first request.
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(c.paletteXlat[i], i);
    EXPECT_EQ(c.paletteXlatInverse[i], i);
  }
}

TEST_P(HardwareInitTest, DisableFreesTheCodeAliasAndAnotherEnableMakesANewOne) {
  // Copied before the disable, which zeroes the field; the old selector is still needed to see
  // that it was freed.
  const uint16_t alias = ds().core.codeAlias;
  session.disable();
  EXPECT_EQ(ds().core.deviceEnabled, 0);
  if constexpr (!kHiColor) {
    EXPECT_FALSE(session.machine().segments().isLive(alias));
    EXPECT_EQ(ds().core.codeAlias, 0);
  }
  EXPECT_EQ(session.enableDevice(), 1u);
  if constexpr (!kHiColor) {
    // Only liveness is checked, since the new selector may reuse the old number.
    EXPECT_TRUE(session.machine().segments().isLive(ds().core.codeAlias));
  }
}

std::string firmwareName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "colors256" : "colors16";
}
INSTANTIATE_TEST_SUITE_P(Firmware, HardwareInitTest, ::testing::Bool(), firmwareName);
INSTANTIATE_TEST_SUITE_P(Firmware, HardwareInitPaletteTest,
                         ::testing::ValuesIn(kHiColor ? std::vector<bool>{} : std::vector<bool>{false, true}),
                         firmwareName);
// On drv32k the value list is empty and the suite yields no tests, which GoogleTest would
// otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(HardwareInitPaletteTest);

}  // namespace
}  // namespace orvane::driver
