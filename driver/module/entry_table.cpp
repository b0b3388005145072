/*
 * Joins the entry rows of the core and the subsystems into one constant procedure array and builds
 * the module's description around it. The rows are filtered for the build, counted and then
 * copied, all during compilation; the resources are attached when the description is first
 * requested. A procedure's index in the array also determines its far address, so the address
 * lookup depends on the array's order.
 */
#include "driver/module/entry_table.h"

#include <array>

#include "driver/blt/blt_entries.h"
#include "driver/builds/resources.h"
#include "driver/color/color_entries.h"
#include "driver/core/driver.h"
#include "driver/core/entry_row.h"
#include "driver/core/inquire.h"
#include "driver/core/procedure_address.h"
#include "driver/cursor/pointer_entries.h"
#include "driver/cursor/save_screen_entries.h"
#include "driver/hicolor/hicolor_entries.h"
#include "driver/membitmap/dib_entries.h"
#include "driver/membitmap/membitmap_entries.h"
#include "driver/module/data_segment_layout.h"
#include "driver/module/enable.h"
#include "driver/module/escapes.h"
#include "driver/module/lib_entry.h"
#include "driver/module/switch_hook.h"
#include "driver/output/output_entries.h"
#include "driver/text/text_entries.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// SetEngineClip for code outside the main segment: lpRect; 0 when the rectangle was empty.
uint32_t SetEngineClipFar(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const api::FarPtr lpRect = args.farPtr();
  Driver d(ctx);
  return d.engine.SetEngineClip(d.mem.load<RECT>(lpRect)) ? 1 : 0;
}

// The core's entries; argument bytes are what each entry removes.
constexpr EntryRow kCoreEntries[] = {
    {{3, "CONTROL", CONTROL, 14}, false},
    {{4, "DISABLE", DISABLE, 4}, false},
    {{5, "ENABLE", ENABLE, 18}, false},
    {{6, "ENUMDFONTS", ENUMDFONTS, 16}, false},
    {{7, "ENUMOBJ", ENUMOBJ, 14}, false},
    {{13, "DEVICEMODE", DEVICEMODE, 12}, false},
    {{16, "DEVICEBITMAP", Unsupported, 14}, false},
    {{17, "FASTBORDER", Unsupported, 28}, false},
    {{18, "SETATTRIBUTE", Unsupported, 10}, false},
    {{20, "CREATEBITMAP", Unsupported, 0}, false},
    {{27, "SPARE2", Unsupported, 0}, true},
    {{28, "SPARE3", Unsupported, 0}, false},
    {{101, "INQUIRE", INQUIRE, 4}, false},
    {{500, "USERREPAINTDISABLE", USERREPAINTDISABLE, 2}, false},
    {{0, "SwitchInterruptHandler", SwitchInterruptHandler, 0}, false},
    {{0, "SetEngineClip", SetEngineClipFar, 4}, false},
};

constexpr bool inThisBuild(const EntryRow& r) {
  // A row is dropped only when it is marked s3Only and the build is the high-colour one.
  return !(r.s3Only && kHiColor);
}

// Calls f on every row of every subsystem's table.
template <typename F>
constexpr void forEachRow(F f) {
  // Table order fixes the procedure indexes, and with them the offsets procedureAddress hands out.
  for (const EntryRow& r : kCoreEntries) f(r);
  for (const EntryRow& r : kColorEntries) f(r);
  for (const EntryRow& r : kHiColorEntries) f(r);
  for (const EntryRow& r : kBltEntries) f(r);
  for (const EntryRow& r : kStretchEntries) f(r);
  for (const EntryRow& r : kMemBitmapEntries) f(r);
  for (const EntryRow& r : kOutputEntries) f(r);
  for (const EntryRow& r : kTextEntries) f(r);
  for (const EntryRow& r : kPointerEntries) f(r);
  for (const EntryRow& r : kSaveScreenEntries) f(r);
  for (const EntryRow& r : kDibEntries) f(r);
}

// Counted in a pass of its own because the array's size must be a constant before the array can be
// filled.
constexpr size_t kProcedureCount = [] {
  size_t n = 0;
  forEachRow([&](const EntryRow& r) { n += inThisBuild(r); });
  return n;
}();

constexpr std::array<api::ProcedureDesc, kProcedureCount> kProcedures = [] {
  std::array<api::ProcedureDesc, kProcedureCount> a{};
  size_t n = 0;
  forEachRow([&](const EntryRow& r) {
    // Only kept rows advance n, which leaves no gaps: SPARE2 has index 10, and where it is dropped
    // SPARE3 takes 10 instead of 11. The test must match the counting pass, or n would not end at
    // the array's size.
    if (inThisBuild(r)) a[n++] = r.procedure;
  });
  return a;
}();

// Room for the code that a data alias of the main code segment may patch.
constexpr uint16_t kCodeSegmentBytes = 0x1000;

constexpr api::ModuleDescription kModule = {
    api::kModuleAbiVersion,
    "DISPLAY",
    kBuild.description,
    kProcedures.data(),
    kProcedures.size(),
    nullptr,
    0,
    sizeof(DataSegmentLayout),
    initDataSegment,
    kCodeSegmentBytes,
    LibEntry,
};

}  // namespace

const api::ModuleDescription& moduleDescription() {
  // The resources are the build's constant tables, in their own translation unit.
  static const api::ModuleDescription module = [] {
    // A copy, since kModule is constant. The resource pointer is kept after the local goes, so it
    // must refer to storage that lasts as long as the module.
    api::ModuleDescription m = kModule;
    const auto resources = buildResources();
    m.resources = resources.data();
    m.resourceCount = resources.size();
    return m;
  }();
  return module;
}

// The first match wins, so entries sharing a function share an address: each Unsupported one
// resolves to DEVICEBITMAP's, index 6. A function with no row in this build gives a default
// FarPtr.
api::FarPtr procedureAddress(uint16_t codeSelector, api::ProcedureFn fn) {
  for (size_t i = 0; i < kProcedures.size(); ++i)
    if (kProcedures[i].fn == fn) return api::FarPtr(codeSelector, api::procedureOffset(i));
  return {};
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
