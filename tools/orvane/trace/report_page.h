#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "gdi/session.h"
#include "platform/board/frame.h"
#include "tools/orvane/trace/script_position.h"

namespace orvane::tools::trace {

// `render --report DIR`: DIR/index.html, a page that needs nothing but the files beside it
// (no script, nothing from the network): the final picture, the palette swatch, and every
// call into the driver (line, entry, arguments, result, time) with crops of the screen
// before and after it, where it changed the screen.
class ReportPage : public gdi::CallObserver {
 public:
  // Makes the folder (and its calls/ folder) or throws std::runtime_error saying why not.
  static void prepare(const std::string& dir);

  ReportPage(gdi::Session& session, std::string dir, const ScriptPosition& position);

  void entering(const gdi::EntryCall& call) override;
  void left(const gdi::EntryCall& call, uint32_t result, std::chrono::nanoseconds took,
            bool faulted) override;

  // Writes the page and its pictures; `heading` is the run's summary. Throws
  // std::runtime_error for a file that cannot be written.
  void write(const std::string& heading);

 private:
  struct Row {
    uint64_t number = 0;
    ScriptPosition position;
    std::string entry;
    uint16_t ordinal = 0;
    bool interrupt = false;
    std::string args;
    std::string result;
    double microseconds = 0;
    bool changed = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    int beforeWidth = 0, beforeHeight = 0, afterWidth = 0, afterHeight = 0;
  };

  gdi::Session& session_;
  std::string dir_;
  const ScriptPosition& position_;
  board::Frame shown_;  // the screen after the last call
  std::vector<Row> rows_;
  std::vector<size_t> open_;
  uint64_t calls_ = 0;
};

}  // namespace orvane::tools::trace
