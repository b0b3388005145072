/*
 * Adds the `view` subcommand and carries it out. The option parsers fill one shared ViewRequest,
 * which the subcommand's callback hands to runView(). That reads the script, opens the display,
 * sets up the traces, starts the session, draws the script and runs the window loop, then finishes
 * the traces and prints the summary. A script that cannot be read or a missing display ends it
 * with status 2 before a session exists.
 */
#include "tools/orvane/view/view_command.h"

#include <chrono>
#include <iostream>
#include <memory>

#include "tools/orvane/frame_file.h"
#include "tools/orvane/option_values.h"
#include "tools/orvane/render_command.h"
#include "tools/orvane/run_summary.h"

namespace orvane::tools {

namespace {

// A run of frames long enough for anything a user or a test wants to see.
constexpr uint32_t kMaxFrames = 1u << 24;

}  // namespace

int runView(const ViewRequest& request, std::istream& in, std::ostream& out, std::ostream& err,
            const view::SdlView::FrameHook& hook) {
  const auto start = std::chrono::steady_clock::now();
  std::string text;
  if (!request.script.empty()) {
    std::string error;
    text = readScriptText(request.script, in, error);
    if (!error.empty()) {
      err << error << "\n";
      return 2;
    }
  }
  // The display first: without one there is nothing to start the driver for.
  std::string error;
  const std::unique_ptr<view::SdlView> sdl = view::SdlView::open(request.window, error);
  if (!sdl) {
    err << error << "\n";
    return 2;
  }
  // Declared before the session, and so destroyed after it: what attach() hooks into the session
  // stays alive as long as the session does.
  std::unique_ptr<trace::Instruments> instruments;
  try {
    if (request.instruments.any())
      instruments = std::make_unique<trace::Instruments>(request.instruments);
  } catch (const std::runtime_error& e) {
    err << "orvane view: " << e.what() << "\n";
    return 1;
  }
  const std::unique_ptr<gdi::Session> session = startSession(request.machine, [&](gdi::Session& s) {
    if (instruments) instruments->attach(s);
  });
  // With "-" the picture's bytes own standard output, so the script's messages and the summary
  // line move to `err`.
  const bool toStdout = request.window.snapshot == "-";
  ScriptCounts counts;
  if (!request.script.empty()) {
    const int status = drawScript(*session, text, scriptName(request.script), toStdout ? err : out,
                                  err, counts, instruments ? &instruments->position : nullptr);
    if (status != 0) return status;
  }
  int status;
  {
    // The inner block ends the ViewLoop's life before the traces are finished and the summary is
    // taken from the session.
    view::ViewLoop loop(*session, !request.script.empty());
    status = sdl->run(loop, err, hook);
  }
  if (instruments) {
    try {
      instruments->finish("orvane view");
    } catch (const std::exception& e) {
      err << "orvane view: " << e.what() << "\n";
      // A trace that cannot be finished turns even a clean run into status 1, but the summary is
      // still printed.
      status = 1;
    }
  }
  if (!request.window.snapshot.empty()) {
    RunSummary sum = summaryOf(*session, request.window.snapshot, counts, start);
    sum.frames = static_cast<uint64_t>(request.window.frames);
    (toStdout ? err : out) << summaryLine(sum) << "\n";
  }
  return status;
}

void addViewCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "view",
      "Show the emulated monitor in a window, with a small desktop running on the driver: the "
      "mouse moves the pointer, drags windows and draws shapes, F11 turns the palette, F12 goes "
      "to DOS and back");
  // Shared, because the parsers and the callback run after this function has returned; each
  // lambda's copy keeps the request alive.
  auto request = std::make_shared<ViewRequest>();
  request->machine.addTo(*command);
  request->machine.addStrictTo(*command);
  addScriptOption(
      *command, request->script,
      "a script to run first ('-' for standard input); its picture is the desktop's background");
  addParsedOption(
      *command, "--scale",
      [request](const std::string& v) {
        const std::vector<std::string> words = {"1", "2", "auto"};
        const size_t i = parseWordIn(v, words, "--scale");
        // The word's index becomes the scale: "1" is 0 and gives 1, "2" is 1 and gives 2, "auto"
        // is 2 and gives 0, which run() resolves from the display.
        request->window.scale = i == 2 ? 0 : static_cast<int>(i) + 1;
      },
      "window pixels per screen pixel: 1, 2 or auto (2 when the display holds it)", "auto");
  addParsedOption(
      *command, "--frames",
      [request](const std::string& v) {
        request->window.frames = static_cast<int>(parseNumber(v, kMaxFrames, "--frames", 1));
      },
      "host frames to run, then end as when the window is closed");
  addParsedOption(
      *command, "--snapshot",
      [request](const std::string& v) {
        checkFrameFileName(v, "--snapshot");
        request->window.snapshot = v;
      },
      "write the last frame (FILE.png, FILE.bmp, or - for a PNG on standard output); runs "
      "without a visible window, one frame unless --frames says more");
  trace::addTraceOption(*command, request->instruments);
  command->footer(
      "Without a display, only --snapshot FILE runs (status 2 otherwise).");
  command->callback([request] {
    // Zero frames means until the window is closed, and nobody can close a snapshot's hidden
    // window. The default is set here, not in the --snapshot parser, so that the order of the two
    // options does not matter.
    if (!request->window.snapshot.empty() && request->window.frames == 0) request->window.frames = 1;
    const int status = runView(*request, std::cin, std::cout, std::cerr);
    // CLI11 carries a failing status out of the parse as an exception; status 0 simply returns.
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvane::tools
