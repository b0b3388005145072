#pragma once

#include <CLI/CLI.hpp>
#include <fstream>
#include <memory>
#include <string>

#include "gdi/session.h"
#include "tools/orvane/trace/script_position.h"

// What watches a render or a view: the call and port traces, and the report page.
namespace orvane::tools::trace {

class CallTrace;
class PortTrace;
class ReportPage;

struct InstrumentFiles {
  std::string calls;   // --trace calls FILE
  std::string ports;   // --trace ports FILE
  std::string report;  // --report DIR (render only)
  bool any() const { return !calls.empty() || !ports.empty() || !report.empty(); }
};

// `--trace calls|ports FILE`, each kind at most once; the files go into `files`.
void addTraceOption(CLI::App& command, InstrumentFiles& files);

class Instruments {
 public:
  // Opens the trace files; throws std::runtime_error naming one that cannot be written.
  explicit Instruments(const InstrumentFiles& files);
  ~Instruments();
  Instruments(const Instruments&) = delete;
  Instruments& operator=(const Instruments&) = delete;

  // Starts watching a session before its first ENABLE.
  void attach(gdi::Session& session);
  // Where the script is, kept up to date by the renderer.
  ScriptPosition position;
  // Writes what is left and closes the files, and the report page with the final picture
  // under `heading`; throws std::runtime_error for output that did not reach its file.
  void finish(const std::string& heading);

 private:
  InstrumentFiles files_;
  gdi::Session* session_ = nullptr;
  std::ofstream callsFile_, portsFile_;
  std::unique_ptr<CallTrace> calls_;
  std::unique_ptr<PortTrace> ports_;
  std::unique_ptr<ReportPage> report_;
};

}  // namespace orvane::tools::trace
