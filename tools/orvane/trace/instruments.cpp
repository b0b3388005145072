/*
 * Takes the `--trace` option and runs the observers of a session from opening their outputs to
 * closing them. The constructor opens the trace files and prepares the report directory, attach()
 * builds and registers an observer for each output asked for, and finish() unregisters them,
 * closes the files and throws if a write failed. The session must live until finish() or the
 * destructor has run, since both unregister through the stored pointer.
 */
#include "tools/orvane/trace/instruments.h"

#include <stdexcept>

#include "tools/orvane/trace/call_trace.h"
#include "tools/orvane/trace/port_trace.h"
#include "tools/orvane/trace/report_page.h"

namespace orvane::tools::trace {

void addTraceOption(CLI::App& command, InstrumentFiles& files) {
  CLI::Option* option = command.add_option_function<std::vector<std::string>>(
      "--trace",
      [&files](const std::vector<std::string>& v) {
        if (v.size() % 2 != 0)
          throw CLI::ValidationError("--trace", "expected calls or ports, then a file name");
        // Repeated options arrive joined in one vector: `--trace calls a --trace ports b` gives
        // {calls, a, ports, b}, walked here in pairs.
        for (size_t i = 0; i + 1 < v.size(); i += 2) {
          const std::string& kind = v[i];
          std::string* into = kind == "calls" ? &files.calls : kind == "ports" ? &files.ports : nullptr;
          if (!into)
            throw CLI::ValidationError("--trace", "expected calls or ports, not '" + kind + "'");
          // A name already stored is the sign that the kind was given before, which is why an
          // empty file name is refused below: it would count as not given.
          if (!into->empty())
            throw CLI::ValidationError("--trace", "'" + kind + "' is traced once only");
          if (v[i + 1].empty()) throw CLI::ValidationError("--trace", "expected a file name");
          *into = v[i + 1];
        }
      },
      "calls FILE: every driver call as a JSON line; ports FILE: every port access of the "
      "board as text (both may be given)");
  option->type_name("calls|ports FILE")->expected(2)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

namespace {

void open(std::ofstream& f, const std::string& path, const std::string& what) {
  f.open(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error(what + ": cannot write '" + path + "'");
}

}  // namespace

Instruments::Instruments(const InstrumentFiles& files) : files_(files) {
  if (!files_.calls.empty()) open(callsFile_, files_.calls, "--trace calls");
  if (!files_.ports.empty()) open(portsFile_, files_.ports, "--trace ports");
  if (!files_.report.empty()) ReportPage::prepare(files_.report);
}

// Covers the way out without finish(), such as an exception: the observers leave the session
// before the members holding them are destroyed. The streams are declared ahead of the observers,
// so they are still open when ~PortTrace writes its last lines.
Instruments::~Instruments() {
  if (session_) {
    if (calls_) session_->removeObserver(*calls_);
    if (ports_) session_->removeObserver(*ports_);
    if (report_) session_->removeObserver(*report_);
  }
}

void Instruments::attach(gdi::Session& session) {
  session_ = &session;
  // The port trace first: it marks where each entry starts before anything else looks.
  if (portsFile_.is_open()) {
    ports_ = std::make_unique<PortTrace>(session, portsFile_);
    session.addObserver(*ports_);
  }
  if (callsFile_.is_open()) {
    calls_ = std::make_unique<CallTrace>(session, callsFile_, position);
    session.addObserver(*calls_);
  }
  if (!files_.report.empty()) {
    report_ = std::make_unique<ReportPage>(session, files_.report, position);
    session.addObserver(*report_);
  }
}

void Instruments::finish(const std::string& heading) {
  if (ports_) {
    session_->removeObserver(*ports_);
    ports_.reset();  // writes what is left in the log
    portsFile_.close();
    // Tested after close(), because buffered output may fail only when it is pushed to the file. A
    // throw here leaves the other observers registered, and the destructor removes them.
    if (!portsFile_) throw std::runtime_error("--trace ports: cannot write '" + files_.ports + "'");
  }
  if (calls_) {
    session_->removeObserver(*calls_);
    calls_.reset();
    callsFile_.close();
    if (!callsFile_) throw std::runtime_error("--trace calls: cannot write '" + files_.calls + "'");
  }
  if (report_) {
    session_->removeObserver(*report_);
    report_->write(heading);
    report_.reset();
  }
}

}  // namespace orvane::tools::trace
