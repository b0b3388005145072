/*
 * Checks how a driver build becomes the DISPLAY module of a machine and what can then be reached
 * through it: its handle, segments, exported entries and resources. The sessions here stop at
 * Startup::LoadOnly, so the tests see what the loader and the module's own library entry leave
 * behind, before the display is enabled. The error tests try names that are not builds, and load a
 * hand-made module description into a bare system::Machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gdi/session.h"
#include "platform/system/resources.h"

namespace orvane {
namespace {

using api::FarPtr;

struct BuildCase {
  const char* build;
  const char* description;
  // The two words entry 101 must write, in this order.
  uint16_t mickeysX, mickeysY;
};

// Module descriptions and pointer ratios as the product defines them for each build.
const BuildCase kBuilds[] = {
    {"drv1024", "DISPLAY : 100, 120, 120 : S3 86C911 1024x768 resolution", 1, 2},
    {"drv1024l", "DISPLAY : 100, 120, 120 : S3 86C911 1024x768 resolution", 1, 2},
    {"drv800", "DISPLAY : 100, 96, 96 : S3 86C911 800x600 resolution", 1, 2},
    {"drv640", "DISPLAY : 100, 96, 96 : S3 86C911 640x480 resolution", 1, 2},
    {"drv32k", "DISPLAY : 100, 120, 120 : IBM 8514 Display Adapter at 1024 by 768", 2, 2},
};

// Holds no session, because each test starts its own and one of them needs two side by side.
class LoaderTest : public ::testing::TestWithParam<BuildCase> {};

// The size includes the terminating zero, so "DISPLAY" takes 8 bytes. The segment comes from
// segments() and not from heap(), so the string does not disturb the count of live heap objects
// that a test below compares after calling this.
FarPtr putString(system::Machine& m, const char* s) {
  const auto n = static_cast<uint32_t>(std::strlen(s) + 1);
  const uint16_t sel = m.segments().allocate(n);
  std::memcpy(m.segments().span(FarPtr(sel, 0), n), s, n);
  return FarPtr(sel, 0);
}

TEST_P(LoaderTest, LoadsAsDisplayWithItsDescription) {
  gdi::Session s(GetParam().build, {}, gdi::Startup::LoadOnly);
  system::Machine& m = s.machine();
  EXPECT_EQ(m.kernel().GetModuleHandle(putString(m, "DISPLAY")), s.module());
  const system::Module* module = m.modules().byHandle(s.module());
  // Must be an ASSERT, since the lines below dereference the pointer.
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->name, "DISPLAY");
  EXPECT_EQ(module->description, GetParam().description);
  // Every segment of the module leads back to it.
  EXPECT_EQ(m.kernel().GetExePtr(module->dataSelector), s.module());
  EXPECT_EQ(m.kernel().GetExePtr(module->codeSelector), s.module());
  // The stack belongs to the task and not to a module, so its selector leads to no handle.
  EXPECT_EQ(m.kernel().GetExePtr(m.taskStack().ss()), 0);
}

TEST_P(LoaderTest, LibEntryWiresAndFixesTheDataSegmentAndAsksDosItsVersion) {
  gdi::Session s(GetParam().build, {}, gdi::Startup::LoadOnly);
  system::Machine& m = s.machine();
  const auto ds = m.heap().object(m.modules().byHandle(s.module())->dataSelector);
  ASSERT_TRUE(ds);
  EXPECT_TRUE(ds->wired);
  EXPECT_TRUE(ds->fixed);
  // The library entry runs during loading, so its one DOS call is already recorded when the
  // session is ready. Function 30h is the DOS version request.
  ASSERT_EQ(m.dos().calls().size(), 1u);
  EXPECT_EQ(m.dos().calls()[0].ah(), 0x30);
}

TEST_P(LoaderTest, InquireWritesTwoWordsAndReturnsFour) {
  gdi::Session s(GetParam().build, {}, gdi::Startup::LoadOnly);
  const FarPtr info = s.allocate(8);
  // The record is twice the size of what the entry writes; this mark in its second half would show
  // a longer write.
  s.machine().memory().store<uint32_t>(info + 4, 0xA5A5A5A5);
  const uint16_t sp = s.machine().taskStack().sp();
  EXPECT_EQ(s.call(101, {info}), 4u);
  EXPECT_EQ(s.machine().taskStack().sp(), sp);
  EXPECT_EQ(s.machine().memory().load<uint16_t>(info), GetParam().mickeysX);
  EXPECT_EQ(s.machine().memory().load<uint16_t>(info + 2), GetParam().mickeysY);
  EXPECT_EQ(s.machine().memory().load<uint32_t>(info + 4), 0xA5A5A5A5u);
}

TEST_P(LoaderTest, InquireIntoARecordTooShortFaults) {
  gdi::Session s(GetParam().build, {}, gdi::Startup::LoadOnly);
  // The second word needs bytes 2 and 3, and a record of three bytes ends at byte 2.
  const FarPtr info = s.allocate(3);
  EXPECT_THROW(s.call(101, {info}), api::ProtectionFault);
}

TEST_P(LoaderTest, ProcAddressOfAnOrdinalNotExportedIsNull) {
  gdi::Session s(GetParam().build, {}, gdi::Startup::LoadOnly);
  EXPECT_TRUE(s.machine().kernel().GetProcAddress(s.module(), 9999).isNull());
  // Here the ordinal is a real one but the handle belongs to no module. The kernel answers both
  // mistakes with null, while Session::entry throws.
  EXPECT_TRUE(s.machine().kernel().GetProcAddress(0x1234, 101).isNull());
  EXPECT_THROW(s.entry(9999), std::runtime_error);
}

TEST_P(LoaderTest, TwoMachinesRunTheSameBuildApart) {
  gdi::Session a(GetParam().build, {}, gdi::Startup::LoadOnly),
      b(GetParam().build, {}, gdi::Startup::LoadOnly);
  const system::Module* ma = a.machine().modules().byHandle(a.module());
  const system::Module* mb = b.machine().modules().byHandle(b.module());
  // Both machines may use the same selector numbers, so the test compares where the segments'
  // bytes really lie.
  uint8_t* dsA = a.machine().segments().segment(ma->dataSelector).data();
  uint8_t* dsB = b.machine().segments().segment(mb->dataSelector).data();
  EXPECT_NE(dsA, dsB);
  EXPECT_EQ(a.call(101, {a.allocate(4)}), 4u);
  // Still only the call from b's own loading; running an entry in a must add nothing here.
  EXPECT_EQ(b.machine().dos().calls().size(), 1u);
}

TEST_P(LoaderTest, ResourcesAreFoundThroughTheLoadedModuleAsUserFindsThem) {
  gdi::Session s(GetParam().build, {}, gdi::Startup::LoadOnly);
  const system::ModuleTable& modules = s.machine().modules();
  const system::Module& module = *modules.byHandle(s.module());
  // The first configuration resource by its type name, the font list by its own name.
  const auto metrics = system::findResource(modules, module, std::string("OEMBIN"), uint16_t{1});
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->size(), 112u);
  const auto fonts =
      system::findResource(modules, module, std::string("OEMBIN"), std::string("FONTS"));
  ASSERT_TRUE(fonts);
  EXPECT_EQ(fonts->size(), 80u);
  EXPECT_TRUE(modules.resource(module, api::kResourceCursorGroup, 32512));
  EXPECT_TRUE(modules.resource(module, api::kResourceIconGroup, 32516));
  EXPECT_TRUE(modules.resource(module, api::kResourceBitmap, 32767));
  // An id the module lacks finds nothing, which shows that the hits above do not come from a
  // lookup that accepts any number.
  EXPECT_FALSE(modules.resource(module, api::kResourceBitmap, 32737));
}

INSTANTIATE_TEST_SUITE_P(Builds, LoaderTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param.build); });

TEST(LoaderErrorsTest, NamesThatAreNotBuildsAreRefused) {
  // A name must match a build exactly: path parts around a real name, an empty name and a change
  // of case are refused like an unknown name.
  for (const char* name : {"../drv1024", "drv1024/..", "", "DRV1024", "nosuchbuild"})
    EXPECT_THROW(gdi::Session(name, {}, gdi::Startup::LoadOnly), std::runtime_error) << name;
}

// A library entry that returns 0 reports failure, and the loader must then undo the load.
uint32_t refuse(api::CallContext&) {
  return 0;
}
constexpr api::ModuleDescription kRefusing = {
    api::kModuleAbiVersion, "REFUSE", "", nullptr, 0, nullptr, 0, 16, nullptr, 0, refuse};

TEST(LoaderErrorsTest, ModuleWhoseLibEntryRefusesIsGoneAgain) {
  system::Machine m;
  // Counted before loading, so whatever the load puts on the heap must be gone again for the last
  // check to hold.
  const size_t objects = m.heap().liveObjects();
  // A refusal by the library entry gives handle 0 and does not throw, unlike a wrong ABI version.
  EXPECT_EQ(m.loadModule(kRefusing), 0);
  EXPECT_EQ(m.kernel().GetModuleHandle(putString(m, "REFUSE")), 0);
  EXPECT_EQ(m.heap().liveObjects(), objects);
}

TEST(LoaderErrorsTest, ModuleFromAnotherPlatformVersionIsRefused) {
  system::Machine m;
  // A copy, because kRefusing is constant. Its library entry would refuse as well, but that gives
  // handle 0, so the exception can only come from the version.
  api::ModuleDescription old = kRefusing;
  old.abiVersion = api::kModuleAbiVersion + 1;
  EXPECT_THROW(m.loadModule(old), std::runtime_error);
}

}  // namespace
}  // namespace orvane
