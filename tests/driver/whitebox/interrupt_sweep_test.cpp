// The mouse and timer interrupts at every port access of the routines they can land in: the
// pointer's own entries, the screen-switch handler, a host transfer, an engine CRTC
// read-modify-write, and drv32k's STRETCHBLT from the screen.
#include "tests/driver/interrupt_sweep.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "driver/blt/blt_state.h"
#include "driver/core/data_segment.h"
#include "driver/core/engine.h"
#include "driver/module/data_segment_layout.h"
#include "gdi/blt.h"
#include "gdi/draw_mode.h"
#include "gdi/objects.h"
#include "tests/driver/pointer_support.h"

namespace orvane::driver {
namespace {

using api::FarPtr;
using pointertest::PointerDeviceCase;
using pointertest::PointerView;
using sweep::Interrupt;

using SweepParam = std::tuple<PointerDeviceCase, Interrupt>;

std::vector<SweepParam> sweepsOf(const devices::Filter& keep) {
  std::vector<SweepParam> v;
  for (const PointerDeviceCase& c : devices::devicesOf(kBuild.name, keep))
    for (Interrupt i : {Interrupt::MoveCursor, Interrupt::CheckCursor}) v.emplace_back(c, i);
  return v;
}

std::string sweepName(const ::testing::TestParamInfo<SweepParam>& info) {
  return std::string(std::get<0>(info.param).name) + "_" +
         sweep::interruptName(std::get<1>(info.param));
}

const DataSegmentLayout& dataSegmentOf(gdi::Session& s) {
  const system::Module* m = s.machine().modules().byHandle(s.module());
  return *reinterpret_cast<const DataSegmentLayout*>(
      s.machine().memory().span(FarPtr(m->dataSelector, 0), sizeof(DataSegmentLayout)));
}

bool pointerBusy(gdi::Session& s) {
  return dataSegmentOf(s).pointer.cursorFlags & pointer_flags::kBusy;
}

// Where the pointer is after the routine alone, and what a move just before it does.
struct PointerOutcome {
  const gdi::PointerShape* shape = nullptr;  // null: no pointer shown
  int x = 0, y = 0;
  bool moveBeforeIsUndone = false;  // the routine places its own position, or ignores moves
  bool textScreen = false;          // the display shows the text console
};

struct RoutineCase {
  const char* name;
  std::function<void(gdi::Session&)> setup;
  std::function<void(gdi::Session&)> routine;
  PointerOutcome outcome;
  bool reachesNoPort = false;  // nothing to interleave with: an interrupt comes before or after
};

class InterruptSweep : public ::testing::TestWithParam<SweepParam> {
 protected:
  InterruptSweep()
      : shapeA(pointertest::randomShape(32, 32, 5, 7, 101)),
        shapeB(pointertest::randomShape(48, 40, 20, 3, 102)),
        masksA(pointertest::masksOf(shapeA)),
        masksB(pointertest::masksOf(shapeB)) {}

  const PointerDeviceCase& device() const { return std::get<0>(GetParam()); }
  Interrupt interrupt() const { return std::get<1>(GetParam()); }
  int16_t moveX() const { return static_cast<int16_t>(device().width / 2 + 1); }
  int16_t moveY() const { return static_cast<int16_t>(device().height / 2 - 1); }

  // Shape A at (100, 90).
  void startWithA(gdi::Session& s) {
    ASSERT_EQ(gdi::setCursor(s, &shapeA), 1u);
    gdi::moveCursor(s, 100, 90);
  }

  // The same, just back from a DOS program: CHECKCURSOR still has the cursor to turn on.
  void startInCountdown(gdi::Session& s) {
    startWithA(s);
    s.switchOut();
    s.switchIn();
  }

  const reference::PointerMasks* masksFor(const gdi::PointerShape* shape) const {
    if (shape == &shapeA) return &masksA;
    if (shape == &shapeB) return &masksB;
    return nullptr;
  }

  void sweepAll(const RoutineCase& c) {
    using When = sweep::SweepPlan::When;
    sweep::SweepPlan plan;
    plan.makeSession = [this] {
      return std::make_unique<gdi::Session>(device().build, pointertest::configFor(device()));
    };
    plan.setup = c.setup;
    plan.routine = c.routine;
    plan.interrupt = interrupt();
    plan.moveX = moveX();
    plan.moveY = moveY();
    plan.busy = pointerBusy;
    plan.expected = [&](gdi::Session& alone, When when) {
      const PointerOutcome& o = c.outcome;
      if (o.textScreen) return alone.frame().bytes;
      PointerView view{masksFor(o.shape), o.x, o.y};
      const bool moved = interrupt() == Interrupt::MoveCursor && o.shape &&
                         (when == When::After || (when == When::Before && !o.moveBeforeIsUndone));
      if (moved) view.x = moveX(), view.y = moveY();
      return pointertest::expectedFrame(alone, device(), view);
    };
    const sweep::SweepReport report = sweep::runSweep(plan);
    if (c.reachesNoPort)
      EXPECT_EQ(report.accesses, 0u);
    else
      EXPECT_GT(report.accesses, 0u);
    for (const std::string& f : report.failures) ADD_FAILURE() << f;
    RecordProperty("accesses", static_cast<int>(report.accesses));
    RecordProperty("deferred", static_cast<int>(report.deferred));
  }

  const gdi::PointerShape shapeA, shapeB;
  const reference::PointerMasks masksA, masksB;
};

TEST_P(InterruptSweep, SetCursorOverAnOldShape) {
  sweepAll({"SETCURSOR over an old shape",
            [this](gdi::Session& s) { startWithA(s); },
            [this](gdi::Session& s) { ASSERT_EQ(gdi::setCursor(s, &shapeB), 1u); },
            {&shapeB, 100, 90}});
}

TEST_P(InterruptSweep, SetCursorNull) {
  sweepAll({"SETCURSOR null",
            [this](gdi::Session& s) { startWithA(s); },
            [](gdi::Session& s) { ASSERT_EQ(gdi::setCursor(s, nullptr), 1u); },
            {}});
}

TEST_P(InterruptSweep, TaskTimeMoveCursor) {
  sweepAll({"task-time MOVECURSOR",
            [this](gdi::Session& s) { startWithA(s); },
            [](gdi::Session& s) { gdi::moveCursor(s, 33, 44); },
            {&shapeA, 33, 44, true}});
}

TEST_P(InterruptSweep, CheckCursorInACountdown) {
  sweepAll({"CHECKCURSOR in a countdown",
            [this](gdi::Session& s) {
              startInCountdown(s);
              gdi::checkCursor(s);
            },
            [](gdi::Session& s) { gdi::checkCursor(s); },
            {&shapeA, 100, 90}});
}

TEST_P(InterruptSweep, TheReturnFromADosProgram) {
  // The switcher's DAC return, then the 4002h handler; moves before the handler are ignored.
  sweepAll({"4002h",
            [this](gdi::Session& s) {
              startWithA(s);
              s.switchOut({.scribbleMemory = true, .scribbleCursor = true});
            },
            [](gdi::Session& s) { s.switchIn(); },
            {&shapeA, 100, 90, true}});
}

TEST_P(InterruptSweep, TheSwitchToADosProgram) {
  sweepAll({"4001h",
            [this](gdi::Session& s) { startWithA(s); },
            [](gdi::Session& s) {
              api::Regs r;
              r.ax = 0x4001;
              s.machine().interrupt(0x2F, r);
            },
            {&shapeA, 100, 90, false, true},
            // drv32k's way out is the BIOS's mode set alone.
            kHiColor});
}

// 37 x 6 pixels of random colours from a bitmap to (90, 80), under the pointer, through the
// bound screen-write routine.
void hostTransfer(gdi::Session& s, int bpp) {
  const int width = 37, height = 6;
  const int widthBytes = bpp == 4 ? 20 : 38;
  const int scanBytes = bpp == 16 ? 2 * widthBytes : widthBytes;
  api::MemoryAccess& mem = s.machine().memory();
  const FarPtr bits = s.allocate(static_cast<uint32_t>(scanBytes * height));
  std::mt19937 rng(5);
  uint8_t* p = mem.span(bits, static_cast<uint32_t>(scanBytes * height));
  for (int i = 0; i < scanBytes * height; ++i) p[i] = static_cast<uint8_t>(rng());
  BITMAP header{};
  header.bmWidth = width;
  header.bmHeight = height;
  header.bmWidthBytes = static_cast<int16_t>(widthBytes);
  header.bmPlanes = bpp == 16 ? 2 : 1;
  header.bmBitsPixel = static_cast<uint8_t>(bpp == 16 ? 8 : bpp);
  header.bmBits = bits.raw();
  const FarPtr lpBitmap = s.allocate(sizeof header);
  mem.store(lpBitmap, header);
  HostTransfer request{};
  request.screenX = 90;
  request.screenY = 80;
  request.width = width;
  request.height = height;
  const FarPtr lpRequest = s.allocate(sizeof request);
  mem.store(lpRequest, request);
  s.call(bpp == 4 ? 220 : 200, {uint16_t{7}, lpBitmap, lpRequest});
}

TEST_P(InterruptSweep, ABitBltFill) {
  sweepAll({"a BITBLT fill",
            [this](gdi::Session& s) { startInCountdown(s); },
            [](gdi::Session& s) {
              ASSERT_EQ(pointertest::blueFill(s, s.pdevice(), 60, 50, 120, 80), 1u);
            },
            {&shapeA, 100, 90}});
}

constexpr RECT kSavedArea = {50, 40, 250, 200};
// drv32k keeps no save-under store: it answers 0 at once.
constexpr uint16_t kSaved = kHiColor ? 0 : 1;

TEST_P(InterruptSweep, SaveScreenBitmapSave) {
  sweepAll({"SAVESCREENBITMAP save",
            [this](gdi::Session& s) { startInCountdown(s); },
            [](gdi::Session& s) {
              ASSERT_EQ(gdi::saveScreenBitmap(s, kSavedArea, gdi::kSaveScreen), kSaved);
            },
            {&shapeA, 100, 90},
            kHiColor});
}

TEST_P(InterruptSweep, SaveScreenBitmapRestore) {
  const int bpp = device().bpp;
  sweepAll({"SAVESCREENBITMAP restore",
            [this, bpp](gdi::Session& s) {
              startInCountdown(s);
              ASSERT_EQ(gdi::saveScreenBitmap(s, kSavedArea, gdi::kSaveScreen), kSaved);
              // Something drawn over the saved area, for the restore to undo.
              hostTransfer(s, bpp);
            },
            [](gdi::Session& s) {
              ASSERT_EQ(gdi::saveScreenBitmap(s, kSavedArea, gdi::kRestoreScreen), kSaved);
            },
            {&shapeA, 100, 90},
            kHiColor});
}

TEST_P(InterruptSweep, AHostTransfer) {
  const int bpp = device().bpp;
  sweepAll({"a host transfer",
            [this](gdi::Session& s) { startInCountdown(s); },
            [bpp](gdi::Session& s) { hostTransfer(s, bpp); },
            {&shapeA, 100, 90}});
}

TEST_P(InterruptSweep, AnEngineCrtcReadModifyWrite) {
  sweepAll({"an Engine CRTC read-modify-write",
            [this](gdi::Session& s) { startInCountdown(s); },
            [](gdi::Session& s) {
              // As a bank switch does: CRTC 35h under the S3 lock, read, changed, written.
              Engine e(s.machine().ports());
              e.UnlockS3();
              e.writeCrtc(0x35, static_cast<uint8_t>((e.readCrtc(0x35) & 0xF0) | 0x03));
              e.LockS3();
            },
            {&shapeA, 100, 90}});
}

// Reading the screen through the A000h window banks with CRTC 35h between engine bands: the
// interrupt's CRTC accesses must find the index and the lock as they were.
class InterruptSweepStretch : public InterruptSweep {};

TEST_P(InterruptSweepStretch, AStretchFromTheScreen) {
  sweepAll({"STRETCHBLT from the screen",
            [this](gdi::Session& s) {
              startInCountdown(s);
              ASSERT_EQ(pointertest::blueFill(s, s.pdevice(), 20, 300, 40, 30), 1u);
            },
            [](gdi::Session& s) {
              gdi::StretchCall c;
              c.dst = s.pdevice();
              c.dstX = 200;
              c.dstY = 100;
              c.dstWidth = -60;  // mirrored
              c.dstHeight = 45;
              c.src = s.pdevice();
              c.srcX = 10;
              c.srcY = 290;
              c.srcWidth = 50;
              c.srcHeight = 40;
              c.drawMode = gdi::createDrawMode(s, gdi::DrawModeSettings{});
              ASSERT_EQ(gdi::stretchBlt(s, c), 0u);
            },
            {&shapeA, 100, 90}});
}

INSTANTIATE_TEST_SUITE_P(Devices, InterruptSweep, ::testing::ValuesIn(sweepsOf({})), sweepName);
// STRETCHBLT is drv32k's.
INSTANTIATE_TEST_SUITE_P(Devices, InterruptSweepStretch,
                         ::testing::ValuesIn(sweepsOf(&devices::Device::hiColor)), sweepName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(InterruptSweepStretch);

}  // namespace
}  // namespace orvane::driver
