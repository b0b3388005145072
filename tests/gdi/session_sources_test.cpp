// The session as mouse, timer and idle pump: what host threads may post, how motions join, and
// what the live viewer's loop relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gdi/pointer.h"
#include "gdi/timer_tick.h"

namespace orvane::gdi {
namespace {

using namespace std::chrono_literals;

PointerShape square() {
  PointerShape s;
  s.width = 8;
  s.height = 8;
  s.andMask.assign(8, 0x00);
  s.xorMask.assign(8, 0xFF);
  return s;
}

// Where the pointer's frame is, from the origin registers (hot spot 0, 0).
std::pair<int, int> origin(Session& s) {
  const board::S3Board& b = s.machine().board();
  return {b.crtcRegister(0x46) << 8 | b.crtcRegister(0x47),
          b.crtcRegister(0x48) << 8 | b.crtcRegister(0x49)};
}

class SessionSources : public ::testing::Test {
 protected:
  SessionSources() : s("drv1024") {
    const PointerShape shape = square();
    EXPECT_EQ(setCursor(s, &shape), 1u);
  }
  Session s;
};

TEST_F(SessionSources, AMotionPostedWhileOneWaitsReplacesIt) {
  s.postMouseMove(10, 10);
  s.postMouseMove(20, 20);
  s.postMouseMove(30, 40);
  EXPECT_EQ(s.machine().interrupts().pendingCount(), 1u);
  EXPECT_EQ(s.pump(), 1u);
  EXPECT_EQ(origin(s), std::make_pair(30, 40));
  // A tick joins a tick the same way.
  s.postTimerTick();
  s.postTimerTick();
  EXPECT_EQ(s.pump(), 1u);
  EXPECT_EQ(s.pump(), 0u);
}

TEST_F(SessionSources, HostThreadsPostWhileTheDriverThreadPumps) {
  std::atomic<int> done{0};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i)
        s.postMouseMove(static_cast<int16_t>(t * 100 + i % 100), static_cast<int16_t>(i % 300));
      s.postMouseMove(77, 66);
      ++done;
    });
  uint64_t deliveries = 0;
  while (done.load() < 4) deliveries += s.pump(1ms);
  for (std::thread& p : posters) p.join();
  deliveries += s.pump();
  EXPECT_GT(deliveries, 0u);
  EXPECT_LE(deliveries, 4u * 2001u);
  EXPECT_EQ(s.machine().interrupts().pendingCount(), 0u);
  EXPECT_EQ(origin(s), std::make_pair(77, 66));
  EXPECT_TRUE(s.machine().board().violations().empty());
}

TEST_F(SessionSources, TheIdlePumpWaitsForWhatAHostThreadPosts) {
  std::thread poster([&] {
    std::this_thread::sleep_for(5ms);
    s.postMouseMove(123, 45);
  });
  EXPECT_EQ(s.pump(30s), 1u);
  poster.join();
  EXPECT_EQ(origin(s), std::make_pair(123, 45));
  // Nothing posted: the wait ends with the time.
  EXPECT_EQ(s.pump(1ms), 0u);
}

TEST_F(SessionSources, ScheduledDeliveriesComeAtTheirAccessAtTheEndOrNever) {
  s.scheduleMouseMove(1, 50, 60);
  moveCursor(s, 200, 100);
  // Delivered at the call's first access, while the call holds the pointer: placed when it
  // lets go, so the later motion wins.
  EXPECT_EQ(origin(s), std::make_pair(50, 60));

  s.scheduleMouseMove(1u << 30, 70, 80);
  s.deliverScheduled();
  EXPECT_EQ(origin(s), std::make_pair(70, 80));

  s.scheduleMouseMove(1, 90, 90);
  s.dropScheduled();
  moveCursor(s, 300, 200);
  s.pump();
  EXPECT_EQ(origin(s), std::make_pair(300, 200));
}

TEST_F(SessionSources, TheTimerTicksAndLeavesTheControllerQuietBetween) {
  EXPECT_NEAR(1e9 / static_cast<double>(TimerTick::kPeriod.count()), 18.2065, 0.0001);
  system::InterruptController& ic = s.machine().interrupts();
  // Back from a DOS program, so that the ticks have the cursor to turn on.
  s.switchOut();
  s.switchIn();
  uint64_t delivered = 0;
  {
    TimerTick timer(s, 200ms);
    while (delivered < 3) {
      delivered += s.pump(30s);
      // Anything pending now is a tick posted since: between ticks nothing is.
      if (!ic.quiet()) {
        EXPECT_GT(timer.ticks(), delivered);
      }
    }
    EXPECT_GE(timer.ticks(), 3u);
  }
  // Stopped with the object: nothing more arrives.
  s.pump();
  const uint64_t after = ic.deliveries();
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(s.pump(), 0u);
  EXPECT_EQ(ic.deliveries(), after);
}

TEST(PointerFromBitmaps, RowsArePackedAndBadPairsRefused) {
  BitmapImage andBits{10, 2, 4, 1, 1, {0xAB, 0xC0, 0xEE, 0xEE, 0x12, 0x40, 0xEE, 0xEE}};
  BitmapImage xorBits{10, 2, 2, 1, 1, {0x01, 0x80, 0x02, 0x00}};
  const PointerShape s = pointerFromBitmaps(andBits, xorBits, 3, 1);
  EXPECT_EQ(s.width, 10);
  EXPECT_EQ(s.height, 2);
  EXPECT_EQ(s.andMask, (std::vector<uint8_t>{0xAB, 0xC0, 0x12, 0x40}));
  EXPECT_EQ(s.xorMask, (std::vector<uint8_t>{0x01, 0x80, 0x02, 0x00}));

  BitmapImage taller = xorBits;
  taller.height = 3;
  taller.bits.resize(6);
  EXPECT_THROW(pointerFromBitmaps(andBits, taller, 0, 0), std::invalid_argument);
  BitmapImage colour = xorBits;
  colour.bitsPixel = 8;
  EXPECT_THROW(pointerFromBitmaps(andBits, colour, 0, 0), std::invalid_argument);
  BitmapImage shortBits = xorBits;
  shortBits.bits.resize(3);
  EXPECT_THROW(pointerFromBitmaps(andBits, shortBits, 0, 0), std::invalid_argument);
}

// drv640 and drv32k do not fit a 512 KB board; the 16-colour builds start on it.
TEST(SessionStart, ARefusedEnableEndsTheStartWithItsReason) {
  system::MachineConfig half;
  half.board.videoMemoryBytes = 512u << 10;
  for (const char* build : {"drv640", "drv32k"}) {
    try {
      Session s(build, half);
      ADD_FAILURE() << build << " started on 512 KB";
    } catch (const EnableRefused& e) {
      EXPECT_EQ(std::string(e.what()), std::string(build) + " needs 1 MB of video memory");
    }
  }
  Session s("drv800", half);
  EXPECT_EQ(s.gdiInfo().dpBitsPixel, 4);
}

}  // namespace
}  // namespace orvane::gdi
