#pragma once

// Where a script is while it runs, for the traces and the report to say which line a call
// came from: 0 before the script starts (ENABLE) and after it ends.
namespace orvane::tools::trace {

struct ScriptPosition {
  int line = 0;
  bool repaint = false;  // the line runs again because USER asked for a repaint
};

}  // namespace orvane::tools::trace
