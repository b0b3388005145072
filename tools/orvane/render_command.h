#pragma once

#include <CLI/CLI.hpp>
#include <chrono>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "gdi/session.h"
#include "tools/orvane/machine_options.h"
#include "tools/orvane/run_summary.h"
#include "tools/orvane/trace/instruments.h"

namespace orvane::tools {

// `orvane render`: a script of GDI calls, or the built-in desktop, drawn by a build and
// written as the PNG of what the monitor shows.
struct RenderRequest {
  MachineOptions machine;
  std::string script;  // a file; "-" for standard input; empty for the built-in scene
  std::string output = "orvane.png";  // .png, .bmp, or "-": a PNG on standard output
  trace::InstrumentFiles instruments;
};

// Renders, writes the PNG (and the traces and report asked for) and prints the summary line to
// `out` (to `err` when the PNG goes to `out`); errors, refused calls and failures go to `err`
// with FILE:LINE. Returns the exit status: 0 done; 1 the render failed (a failed expect, a
// protocol violation or fault, output that could not be written; the PNG is still written
// when it can be); 2 the script could not be read or parsed (nothing is drawn). A build that
// does not start throws.
int runRender(const RenderRequest& request, std::istream& in, std::ostream& out, std::ostream& err);

void addRenderCommand(CLI::App& app, std::ostream& out);

// The pieces `orvane view` shares with `render`, which runs a script the same way:
// The text of the script `script` names (a file, "-" for standard input, the built-in scene
// when empty), or nothing with `error` saying why; and the name messages give it.
std::string readScriptText(const std::string& script, std::istream& in, std::string& error);
std::string scriptName(const std::string& script);
// `--script FILE` into `into` (which must outlive the command's parsing).
CLI::Option* addScriptOption(CLI::App& command, std::string& into, const std::string& description);
// A session started as Windows starts a display driver, so that a refusal to start is seen:
// throws std::runtime_error when the build does not enable the device. `prepare` sees the
// session after LibEntry, before the first ENABLE (to attach what watches it).
std::unique_ptr<gdi::Session> startSession(
    const MachineOptions& machine, const std::function<void(gdi::Session&)>& prepare = {});
// Parses and runs a script on the session: 0 done, 1 the run failed (a failed expect, a
// protocol violation or fault), 2 it could not be parsed (nothing drawn). What the script
// prints goes to `out`, messages to `err`; `counts` gets what the summary line reports.
struct ScriptCounts {
  int refused = 0;    // calls the driver refused
  int simulated = 0;  // shapes the driver left to GDI (OUTPUT's -1), which GDI then drew
};
// `position`, when given, follows the line running.
int drawScript(gdi::Session& session, const std::string& text, const std::string& name,
               std::ostream& out, std::ostream& err, ScriptCounts& counts,
               trace::ScriptPosition* position = nullptr);

// The summary of a run on the session that started at `start`, its picture in `output`.
RunSummary summaryOf(gdi::Session& session, const std::string& output, const ScriptCounts& counts,
                     std::chrono::steady_clock::time_point start);

// The built-in scene's script and the name messages give it.
std::string_view builtInScene();
inline constexpr std::string_view kBuiltInSceneName = "desktop.orv";

}  // namespace orvane::tools
