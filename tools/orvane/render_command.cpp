/*
 * Reads a script, starts a driver session, draws the script on it, then writes the frame and a
 * one-line summary. runRender drives the other functions in a fixed order: the text is read before
 * anything starts, instruments are attached while the session starts, and the frame is written
 * before the summary. A parse error ends with status 2 and no picture, while a render failure
 * gives status 1 and still goes on to write the frame. ScriptCounts carries the renderer's totals
 * from drawScript to summaryOf.
 */
#include "tools/orvane/render_command.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "gdi/session.h"
#include "tools/orvane/frame_file.h"
#include "tools/orvane/option_values.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/run_summary.h"

namespace orvane::tools {

// A const at namespace scope has internal linkage by default, so extern is needed here to reach
// the generated definition.
extern const std::string_view kDesktopScene;  // generated from render/desktop.orv

std::string_view builtInScene() {
  return kDesktopScene;
}

namespace {

// Far more than any script written by hand, and a bound for a stream that never ends.
constexpr size_t kMaxScriptBytes = 16u << 20;

std::string commandList() {
  std::ostringstream s;
  s << "Script commands (one a line; # starts a comment; numbers decimal or 0x hexadecimal;\n"
       "colours R G B, 0-255 each; see docs/scripts.md):\n";
  for (const render::CommandDef& c : render::commandTable().all())
    s << "  " << c.usage << "\n      " << c.summary << "\n";
  // These block forms are literal text, not read from the command table, so a change to their
  // syntax must be made here too.
  s << "  if depth N | if screen W H | if build NAME | if result N ... [else ...] end\n"
       "      lines for one device only, or run when the last call returned N\n";
  return s.str();
}

}  // namespace

// A script that cannot be read is reported through error, which is not cleared here, so callers
// pass it in empty and test it before using the text.
std::string readScriptText(const std::string& script, std::istream& in, std::string& error) {
  if (script.empty()) return std::string(builtInScene());
  try {
    if (script != "-") return readInputFile(script, kMaxScriptBytes, "--script");
  } catch (const CLI::ValidationError& e) {
    error = e.what();
    return {};
  }
  // One byte beyond the limit is requested, so that input of exactly 16777216 bytes passes and
  // anything longer is detected. A shorter stream just ends the read early, and gcount() gives the
  // length really read.
  std::string text(kMaxScriptBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes)
    error = "--script: standard input is longer than " + std::to_string(kMaxScriptBytes) + " bytes";
  return text;
}

std::string scriptName(const std::string& script) {
  if (script.empty()) return std::string(kBuiltInSceneName);
  if (script == "-") return "<stdin>";
  return script;
}

std::unique_ptr<gdi::Session> startSession(const MachineOptions& machine,
                                           const std::function<void(gdi::Session&)>& prepare) {
  auto session =
      std::make_unique<gdi::Session>(machine.build, machine.config(), gdi::Startup::LoadOnly);
  if (prepare) prepare(*session);
  session->enable();
  return session;
}

int drawScript(gdi::Session& session, const std::string& text, const std::string& name,
               std::ostream& out, std::ostream& err, ScriptCounts& counts,
               trace::ScriptPosition* position) {
  // A script's files lie beside it; standard input's and the built-in scene's, here.
  std::string folder;
  // For scenes/a.orv the folder is scenes; a bare a.orv gives an empty one, the same as standard
  // input.
  if (name != "<stdin>" && name != kBuiltInSceneName)
    folder = std::filesystem::path(name).parent_path().string();
  render::Program program;
  try {
    program = render::parseScript(text, name, render::deviceOf(session), folder);
  } catch (const render::ScriptSyntaxError& e) {
    err << e.what() << "\n";
    return 2;
  }
  for (const std::string& w : program.warnings) err << w << "\n";
  render::Renderer renderer(session, program, err);
  renderer.printTo(out);
  renderer.trackPosition(position);
  int status = 0;
  try {
    renderer.run();
  } catch (const render::RenderFailure& e) {
    err << e.what() << "\n";
    status = 1;
  }
  // Reached after a failed run as well, so the summary can report the renderer's counts up to the
  // failure. A syntax error returns earlier and leaves counts as the caller set it.
  counts.refused = renderer.refused();
  counts.simulated = renderer.simulated();
  return status;
}

RunSummary summaryOf(gdi::Session& session, const std::string& output, const ScriptCounts& counts,
                     std::chrono::steady_clock::time_point start) {
  RunSummary sum;
  sum.output = output;
  sum.build = session.build();
  const driver::GDIINFO& info = session.gdiInfo();
  sum.width = info.dpHorzRes;
  sum.height = info.dpVertRes;
  // Planar screens work out the same way: 4 planes of 1 bit give 4 bits per pixel, as does 1 plane
  // of 4 bits.
  sum.bitsPerPixel = info.dpBitsPixel * info.dpPlanes;
  sum.board = session.machine().board().queueModel() == board::QueueModel::Timed ? "timed" : "strict";
  sum.calls = session.callCount();
  sum.refused = counts.refused;
  sum.simulated = counts.simulated;
  sum.took = std::chrono::steady_clock::now() - start;
  return sum;
}

int runRender(const RenderRequest& request, std::istream& in, std::ostream& out,
              std::ostream& err) {
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  const std::string text = readScriptText(request.script, in, error);
  if (!error.empty()) {
    err << error << "\n";
    return 2;
  }
  // Declared before the session, so it is destroyed after it and still exists while the session
  // shuts down.
  std::unique_ptr<trace::Instruments> instruments;
  try {
    if (request.instruments.any()) instruments = std::make_unique<trace::Instruments>(request.instruments);
  } catch (const std::runtime_error& e) {
    err << "orvane render: " << e.what() << "\n";
    return 1;
  }
  const std::unique_ptr<gdi::Session> session = startSession(request.machine, [&](gdi::Session& s) {
    if (instruments) instruments->attach(s);
  });
  // With the PNG on standard output, everything else goes to standard error.
  std::ostream& said = request.output == "-" ? err : out;
  ScriptCounts counts;
  int status = drawScript(*session, text, scriptName(request.script), said, err, counts,
                          instruments ? &instruments->position : nullptr);
  // Status 1 goes on from here, so a run that failed partway still leaves a picture of what was
  // drawn.
  if (status == 2) return status;

  try {
    writeFrameFile(session->frame(), request.output, out);
  } catch (const std::exception& e) {
    err << "orvane render: " << e.what() << "\n";
    return 1;
  }
  const RunSummary summary = summaryOf(*session, request.output, counts, start);
  try {
    if (instruments) instruments->finish(summaryLine(summary));
  } catch (const std::exception& e) {
    err << "orvane render: " << e.what() << "\n";
    status = 1;
  }
  said << summaryLine(summaryOf(*session, request.output, counts, start)) << "\n";
  return status;
}

CLI::Option* addScriptOption(CLI::App& command, std::string& into, const std::string& description) {
  return addParsedOption(
      command, "--script",
      [&into](const std::string& v) {
        // An empty name stands for the built-in scene in RenderRequest, so without this check an
        // empty --script would draw the desktop instead of being rejected.
        if (v.empty()) throw CLI::ValidationError("--script", "expected a file name");
        into = v;
      },
      description);
}

void addRenderCommand(CLI::App& app, std::ostream& out) {
  CLI::App* render = app.add_subcommand(
      "render",
      "Draw a script of GDI calls, or the built-in desktop, with a build and write the PNG");
  // The option callbacks keep references into this request after the function returns. The shared
  // pointer captured by the render callback keeps it alive for them.
  auto request = std::make_shared<RenderRequest>();
  request->machine.addTo(*render);
  request->machine.addStrictTo(*render);
  auto fileName = [](std::string& into, const char* option) {
    return [&into, option](const std::string& v) {
      if (v.empty()) throw CLI::ValidationError(option, "expected a file name");
      into = v;
    };
  };
  addScriptOption(*render, request->script,
                  "the script to run ('-' for standard input); without it, the built-in desktop");
  addFrameFileOption(
      *render, "-o,--output", request->output,
      "the picture to write: FILE.png, FILE.bmp (24-bit), or - for a PNG on standard output",
      request->output);
  trace::addTraceOption(*render, request->instruments);
  addParsedOption(*render, "--report", fileName(request->instruments.report, "--report"),
                  "a folder for a page of the render: DIR/index.html shows the picture, the "
                  "palette and every call with the screen before and after it");
  render->footer(commandList());
  render->callback([request, &out] {
    const int status = runRender(*request, std::cin, out, std::cerr);
    // Throwing carries the exit status out through CLI11's parse; returning normally means
    // success.
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvane::tools
