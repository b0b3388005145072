/*
 * Checks when the machine delivers interrupts relative to port accesses and the interrupt flag.
 * The device's accesses and the deliveries made by mark append to one journal, so comparing that
 * vector checks their order as well as their presence. Deliveries are either posted, and so
 * pending at once, or scheduled for a later port access. They run at a port access, when the flag
 * comes back on, or on an explicit deliverPending.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/system/machine.h"

namespace orvane::system {
namespace {

// A device on a spare port that logs every access into the same journal as the interrupts.
class JournalDevice : public board::IoDevice {
 public:
  static constexpr uint16_t kPort = 0x300;
  // Keeps a reference, so the journal has to outlive the device.
  explicit JournalDevice(std::vector<std::string>& journal) : journal_(journal) {}
  bool claims(uint16_t port) const override { return port == kPort; }
  // The comma operator logs the access first and then yields the value to return.
  uint8_t read8(uint16_t) override { return note("in8"), 0x5A; }
  uint16_t read16(uint16_t) override { return note("in16"), 0x5AA5; }
  void write8(uint16_t, uint8_t v) override { note("out8 " + std::to_string(v)); }
  void write16(uint16_t, uint16_t v) override { note("out16 " + std::to_string(v)); }

 private:
  void note(const std::string& s) { journal_.push_back(s); }
  std::vector<std::string>& journal_;
};

class InterruptTest : public ::testing::Test {
 protected:
  InterruptTest() { machine.bus().attach(device); }
  // Captures the name by value because the delivery runs after this call has returned. The flag is
  // read inside the delivery, so it shows what a handler sees.
  InterruptController::Delivery mark(const std::string& name) {
    return [this, name] {
      journal.push_back(name);
      flagDuringDelivery.push_back(machine.interruptsEnabled());
    };
  }

  Machine machine;
  std::vector<std::string> journal;
  std::vector<bool> flagDuringDelivery;
  // Declared after the journal it refers to. The fixture's constructor body attaches it once all
  // members exist.
  JournalDevice device{journal};
};

TEST_F(InterruptTest, HeldWhileDisabledThenDeliveredInOrderOnRestore) {
  const bool was = machine.disableInterrupts();
  EXPECT_TRUE(was);
  machine.interrupts().post(mark("A"));
  machine.interrupts().post(mark("B"));
  // An access with the flag off reaches the device and delivers nothing.
  machine.ports().out8(JournalDevice::kPort, 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"out8 1"}));
  // Restoring a flag that was on delivers both before the call returns, with no further port
  // access.
  machine.restoreInterrupts(was);
  EXPECT_EQ(journal, (std::vector<std::string>{"out8 1", "A", "B"}));
  // The processor clears the flag while a handler runs.
  EXPECT_EQ(flagDuringDelivery, (std::vector<bool>{false, false}));
  EXPECT_TRUE(machine.interruptsEnabled());
}

TEST_F(InterruptTest, DeliveredBeforeTheNextPortAccess) {
  machine.interrupts().post(mark("A"));
  EXPECT_EQ(machine.interrupts().pendingCount(), 1u);
  EXPECT_EQ(machine.ports().in8(JournalDevice::kPort), 0x5A);
  EXPECT_EQ(journal, (std::vector<std::string>{"A", "in8"}));
}

TEST_F(InterruptTest, ScheduledForTheKthAccessFromNow) {
  // Counting starts at one: "out8 0" and "out8 1" are accesses 1 and 2, and the tick comes just
  // before the third, "out8 2".
  machine.interrupts().scheduleAtPortAccess(3, mark("tick"));
  for (int i = 0; i < 4; ++i) machine.ports().out8(JournalDevice::kPort, static_cast<uint8_t>(i));
  EXPECT_EQ(journal, (std::vector<std::string>{"out8 0", "out8 1", "tick", "out8 2", "out8 3"}));
}

TEST_F(InterruptTest, ScheduledAccessInsideAStringLandsBetweenUnits) {
  const uint16_t words[] = {10, 11, 12, 13, 14};
  // Each word of the string counts as an access of its own, so the tick precedes the third word
  // and the total is 5.
  machine.interrupts().scheduleAtPortAccess(3, mark("tick"));
  machine.ports().outsw(JournalDevice::kPort, words, 5);
  EXPECT_EQ(journal, (std::vector<std::string>{"out16 10", "out16 11", "tick", "out16 12",
                                               "out16 13", "out16 14"}));
  EXPECT_EQ(machine.interrupts().portAccesses(), 5u);
}

// REP OUTSW straight from a byte buffer (here at an odd address): the same units, low byte
// first, and an interrupt still lands between two of them.
TEST_F(InterruptTest, WordsFromBytesAreTheUnitsOfAWordString) {
  // The first byte is skipped. The pair 10, 1 makes 1 * 256 + 10 = 266.
  const uint8_t bytes[] = {0xEE, 10, 1, 11, 1, 12, 1};
  machine.ports().outswBytes(JournalDevice::kPort, bytes + 1, 3);
  EXPECT_EQ(journal, (std::vector<std::string>{"out16 266", "out16 267", "out16 268"}));
  journal.clear();
  // The count starts from now, not from the machine's start: after three accesses, 2 means the
  // fifth overall.
  machine.interrupts().scheduleAtPortAccess(2, mark("tick"));
  machine.ports().outswBytes(JournalDevice::kPort, bytes + 1, 3);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"out16 266", "tick", "out16 267", "out16 268"}));
  EXPECT_EQ(machine.interrupts().portAccesses(), 6u);
}

TEST_F(InterruptTest, ScheduledWhileDisabledWaitsForTheFlag) {
  machine.disableInterrupts();
  // Due at the first write, but the flag is off, so both writes pass. enableInterrupts then
  // delivers the tick itself.
  machine.interrupts().scheduleAtPortAccess(1, mark("tick"));
  machine.ports().out8(JournalDevice::kPort, 0);
  machine.ports().out8(JournalDevice::kPort, 1);
  EXPECT_EQ(journal.size(), 2u);
  machine.enableInterrupts();
  EXPECT_EQ(journal.back(), "tick");
}

TEST_F(InterruptTest, HostThreadsPostAndTheDriverThreadDelivers) {
  std::thread::id deliveredOn;
  std::thread poster(
      [&] { machine.interrupts().post([&] { deliveredOn = std::this_thread::get_id(); }); });
  // Joining first makes sure the post has happened before the read that has to deliver it.
  poster.join();
  machine.ports().in8(JournalDevice::kPort);
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(InterruptTest, NoNestedDeliveryWhileAHandlerRuns) {
  machine.interrupts().post([&] {
    journal.push_back("outer begin");
    machine.interrupts().post(mark("inner"));
    // The flag is off inside the handler, so this read goes through without "inner". That one runs
    // after the outer handler returns, yet still before the read that set off the outer delivery.
    machine.ports().in8(JournalDevice::kPort);
    journal.push_back("outer end");
  });
  machine.ports().in8(JournalDevice::kPort);
  EXPECT_EQ(journal, (std::vector<std::string>{"outer begin", "in8", "outer end", "inner", "in8"}));
}

TEST_F(InterruptTest, AHandlerThatTurnsTheFlagOnCanBeInterrupted) {
  machine.interrupts().post([&] {
    journal.push_back("outer begin");
    machine.interrupts().post(mark("inner"));
    // With the flag on again, "inner" no longer waits for the outer handler to end and comes
    // before the handler's own read.
    machine.enableInterrupts();
    machine.ports().in8(JournalDevice::kPort);
    journal.push_back("outer end");
  });
  machine.ports().out8(JournalDevice::kPort, 1);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"outer begin", "inner", "in8", "outer end", "out8 1"}));
  // The inner one ran with the flag cleared, as every delivery does.
  EXPECT_EQ(flagDuringDelivery, (std::vector<bool>{false}));
  EXPECT_TRUE(machine.interruptsEnabled());
}

TEST_F(InterruptTest, DroppedSchedulesNeverArriveAndReleasedOnesComeAtOnceInOrder) {
  auto& ic = machine.interrupts();
  ic.scheduleAtPortAccess(1, mark("dropped"));
  EXPECT_EQ(ic.dropScheduled(), 1u);
  EXPECT_TRUE(ic.quiet());
  // The dropped tick was due at the first of these writes, so exactly three entries mean it never
  // came.
  for (int i = 0; i < 3; ++i) machine.ports().out8(JournalDevice::kPort, 0);
  EXPECT_EQ(journal.size(), 3u);

  journal.clear();
  ic.scheduleAtPortAccess(50, mark("late"));
  ic.scheduleAtPortAccess(10, mark("early"));
  // Makes both due at once, without the 10 or 50 accesses they were waiting for. deliverPending
  // then runs them with no port access at all.
  ic.releaseScheduled();
  EXPECT_EQ(ic.scheduledCount(), 0u);
  ic.deliverPending();
  // In the order they were scheduled, not the order they were due.
  EXPECT_EQ(journal, (std::vector<std::string>{"late", "early"}));
}

TEST_F(InterruptTest, WaitingForAPostEndsWhenAHostThreadPostsOrTheTimeIsUp) {
  auto& ic = machine.interrupts();
  EXPECT_FALSE(ic.waitForPending(std::chrono::milliseconds(1)));
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ic.post(mark("posted"));
  });
  // The 30 seconds are only an upper limit: the wait ends as soon as the post arrives, about 5 ms
  // in.
  EXPECT_TRUE(ic.waitForPending(std::chrono::seconds(30)));
  poster.join();
  ic.deliverPending();
  EXPECT_EQ(journal, (std::vector<std::string>{"posted"}));
  EXPECT_EQ(ic.deliveries(), 1u);
}

TEST_F(InterruptTest, UnclaimedPortsReadAllOnes) {
  EXPECT_EQ(machine.ports().in8(0x2F0), 0xFF);
  EXPECT_EQ(machine.ports().in16(0x2F0), 0xFFFF);
  // Starts as zeros, so all ones in the last element show that the string read filled the buffer
  // to its end.
  uint16_t buf[3] = {};
  machine.ports().insw(0x2F0, buf, 3);
  EXPECT_EQ(buf[2], 0xFFFF);
}

}  // namespace
}  // namespace orvane::system
