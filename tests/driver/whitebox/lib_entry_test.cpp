#include <gtest/gtest.h>

#include "driver/core/data_segment.h"
#include "driver/core/entry_table.h"
#include "platform/system/machine.h"

namespace orvane::driver {
namespace {

using api::FarPtr;

class LibEntryTest : public ::testing::Test {
 protected:
  LibEntryTest() : module(machine.loadModule(moduleDescription())) {}
  DataSegment& ds() {
    const uint16_t sel = machine.modules().byHandle(module)->dataSelector;
    return *reinterpret_cast<DataSegment*>(
        machine.segments().span(FarPtr(sel, 0), sizeof(DataSegment)));
  }

  system::Machine machine;
  uint16_t module;
};

TEST_F(LibEntryTest, ReservesAnEmptySelectorForTheStackAlias) {
  ASSERT_NE(module, 0);
  const uint16_t alias = ds().core.stackAliasSelector;
  ASSERT_NE(alias, 0);
  EXPECT_TRUE(machine.segments().isLive(alias));
  EXPECT_EQ(machine.segments().limit(alias), 0u);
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
  constexpr Expected kTable[] = {{BuildId::drv1024, 1024, 768, 832, 182},
                                 {BuildId::drv1024l, 1024, 768, 832, 182},
                                 {BuildId::drv800, 800, 600, 664, 350},
                                 {BuildId::drv640, 640, 480, 544, 470},
                                 {BuildId::drv32k, 640, 480, 64, 439}};
  for (const Expected& e : kTable) {
    if (e.id != kBuild.id) continue;
    EXPECT_EQ(kBuild.screenWidth, e.width);
    EXPECT_EQ(kBuild.screenHeight, e.height);
    EXPECT_EQ(kBuild.scratchTop, e.scratchTop);
    EXPECT_EQ(kBuild.scratchRows, e.scratchRows);
  }
}

}  // namespace
}  // namespace orvane::driver
