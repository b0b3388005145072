#pragma once

// Every interleaving of one interrupt with one routine. The routine runs alone first, to count
// its port accesses n; then, for each k from 1 to n, the session goes back to the snapshot
// taken before the routine and the interrupt is delivered just before the routine's k-th access. Each run must
// end without a protocol violation or fault, with the CRTC index, the S3 locks and the
// registers the routine programs as the routine alone leaves them, and with the frame the
// monitor would show had the interrupt come just before or just after the routine - after,
// for a move that arrived while the pointer's busy flag was held.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gdi/session.h"

namespace orvane::sweep {

enum class Interrupt { MoveCursor, CheckCursor };

inline const char* interruptName(Interrupt i) {
  return i == Interrupt::MoveCursor ? "MOVECURSOR" : "CHECKCURSOR";
}

struct SweepPlan {
  // A session, and the start the routine expects: both made once, the start kept as a
  // snapshot that each run begins from.
  std::function<std::unique_ptr<gdi::Session>()> makeSession;
  std::function<void(gdi::Session&)> setup;
  std::function<void(gdi::Session&)> routine;
  Interrupt interrupt = Interrupt::MoveCursor;
  int16_t moveX = 0, moveY = 0;
  // Whether the pointer's busy flag is held, read at the interrupt's delivery.
  std::function<bool(gdi::Session&)> busy;
  // The frame after the routine alone, or with the interrupt just before or just after it,
  // given the session the routine ran alone in.
  enum class When { Alone, Before, After };
  std::function<std::vector<uint8_t>(gdi::Session& alone, When when)> expected;
};

struct SweepReport {
  uint64_t accesses = 0;  // n: the routine's port accesses when it runs alone
  uint64_t deferred = 0;  // runs whose interrupt found the busy flag held
  std::vector<std::string> failures;
};

// CRTC state an interrupt must leave as the routine alone does: the index, the two locks, the
// cursor's mode, and registers tasks read, modify and write back.
inline std::vector<uint8_t> crtcState(gdi::Session& s) {
  const board::S3Board& b = s.machine().board();
  std::vector<uint8_t> v = {b.crtcIndex()};
  for (uint8_t r : {0x31, 0x35, 0x38, 0x39, 0x40, 0x45}) v.push_back(b.crtcRegister(r));
  return v;
}

inline void deliver(gdi::Session& s, const SweepPlan& plan) {
  system::Machine& m = s.machine();
  const system::Module* display = m.modules().byHandle(s.module());
  if (plan.interrupt == Interrupt::MoveCursor)
    m.callFar(m.modules().address(*display, 103), {plan.moveX, plan.moveY});
  else
    m.callFar(m.modules().address(*display, 104), {});
}

inline SweepReport runSweep(const SweepPlan& plan, size_t failureLimit = 8) {
  SweepReport report;
  auto fail = [&](uint64_t k, const std::string& what) {
    if (report.failures.size() < failureLimit)
      report.failures.push_back("interrupt at access " + std::to_string(k) + ": " + what);
    else if (report.failures.size() == failureLimit)
      report.failures.push_back("and more");
  };

  std::unique_ptr<gdi::Session> s = plan.makeSession();
  gdi::Session& session = *s;
  plan.setup(session);
  const gdi::Session::Snapshot start = session.snapshot();
  const uint64_t startAccesses = session.machine().interrupts().portAccesses();
  plan.routine(session);
  report.accesses = session.machine().interrupts().portAccesses() - startAccesses;
  using When = SweepPlan::When;
  const std::vector<uint8_t> before = plan.expected(session, When::Before);
  const std::vector<uint8_t> after = plan.expected(session, When::After);
  const std::vector<uint8_t> crtc = crtcState(session);
  if (session.frame().bytes != plan.expected(session, When::Alone))
    fail(0, "the routine alone does not leave the expected frame");

  for (uint64_t k = 1; k <= report.accesses; ++k) {
    session.restore(start);
    bool delivered = false, busy = false;
    session.machine().interrupts().scheduleAtPortAccess(k, [&] {
      delivered = true;
      busy = plan.busy(session);
      deliver(session, plan);
    });
    try {
      plan.routine(session);
    } catch (const std::exception& e) {
      fail(k, e.what());
      continue;
    }
    if (!delivered) {
      fail(k, "the interrupt was never delivered");
      continue;
    }
    report.deferred += busy;
    const std::vector<uint8_t>& frame = session.frame().bytes;
    if (plan.interrupt == Interrupt::MoveCursor && busy) {
      if (frame != after) fail(k, "a move that found the pointer busy is not where it ended");
    } else if (frame != before && frame != after) {
      fail(k, std::string("the frame is neither the routine's with ") +
                  interruptName(plan.interrupt) + " before it nor after it");
    }
    if (crtcState(session) != crtc) fail(k, "the CRTC is not as the routine alone leaves it");
    if (!session.machine().board().violations().empty()) fail(k, "a protocol violation");
  }
  return report;
}

}  // namespace orvane::sweep
