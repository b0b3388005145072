/*
 * Writes each finished driver call as a JSON line. entering() pushes the call's number, script
 * position and arguments, and left() pops them, so the two must come in nested pairs.
 */
#include "tools/orvane/trace/call_trace.h"

#include <cstdio>

#include "tools/orvane/trace/entry_arguments.h"
#include "tools/orvane/trace/json.h"

namespace orvane::tools::trace {

void CallTrace::entering(const gdi::EntryCall& call) {
  // Arguments are described now, as the driver may overwrite the memory they point to before the
  // call returns.
  open_.push_back({++calls_, position_, describeArguments(session_, call)});
}

void CallTrace::left(const gdi::EntryCall& call, uint32_t result, std::chrono::nanoseconds took,
                     bool faulted) {
  const Open o = std::move(open_.back());
  open_.pop_back();
  JsonObject line;
  line.number("call", static_cast<int64_t>(o.number));
  if (o.position.line > 0)
    line.number("line", o.position.line);
  else
    line.null("line");
  if (o.position.repaint) line.boolean("repaint", true);
  if (call.interrupt) line.boolean("interrupt", true);
  line.text("entry", call.name).number("ordinal", call.ordinal).raw("args", o.args);
  if (faulted)
    line.boolean("fault", true);
  else
    line.number("result", result);
  char us[32];
  std::snprintf(us, sizeof us, "%.1f", static_cast<double>(took.count()) / 1000.0);
  line.raw("us", us);
  out_ << line.str() << '\n';
}

}  // namespace orvane::tools::trace
