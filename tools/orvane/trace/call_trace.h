#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "gdi/session.h"
#include "tools/orvane/trace/script_position.h"

namespace orvane::tools::trace {

// `--trace calls FILE`: one JSON object a line for every call into the driver, written when
// the call returns (a call the mouse or the timer made inside another comes before it):
//   {"call":N,"line":L,"entry":"BITBLT","ordinal":1,"args":{...},"result":R,"us":T}
// N counts calls in the order they started, from 1; "line" is the script line (null before the
// script); "repaint" is true for a line run again for USER's repaint, "interrupt" for the
// mouse's and the timer's calls; "fault" replaces "result" when the call ended in a fault.
class CallTrace : public gdi::CallObserver {
 public:
  CallTrace(gdi::Session& session, std::ostream& out, const ScriptPosition& position)
      : session_(session), out_(out), position_(position) {}

  void entering(const gdi::EntryCall& call) override;
  void left(const gdi::EntryCall& call, uint32_t result, std::chrono::nanoseconds took,
            bool faulted) override;

 private:
  struct Open {
    uint64_t number;
    ScriptPosition position;
    std::string args;
  };
  gdi::Session& session_;
  std::ostream& out_;
  const ScriptPosition& position_;
  std::vector<Open> open_;
  uint64_t calls_ = 0;
};

}  // namespace orvane::tools::trace
