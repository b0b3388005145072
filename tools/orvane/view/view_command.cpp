#include "tools/orvane/view/view_command.h"

#include <iostream>
#include <memory>

#include "tools/orvane/option_values.h"
#include "tools/orvane/render_command.h"

namespace orvane::tools {

namespace {

// A run of frames long enough for anything a user or a test wants to see.
constexpr uint32_t kMaxFrames = 1u << 24;

}  // namespace

int runView(const ViewRequest& request, std::istream& in, std::ostream& err,
            const view::SdlView::FrameHook& hook) {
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
  const std::unique_ptr<gdi::Session> session = startSession(request.machine);
  if (!request.script.empty()) {
    ScriptCounts counts;
    const int status =
        drawScript(*session, text, scriptName(request.script), std::cout, err, counts);
    if (status != 0) return status;
  }
  view::ViewLoop loop(*session, !request.script.empty());
  return sdl->run(loop, err, hook);
}

void addViewCommand(CLI::App& app) {
  CLI::App* command = app.add_subcommand(
      "view",
      "Show the emulated monitor in a window, with a small desktop running on the driver: the "
      "mouse moves the pointer, drags windows and draws shapes, F11 turns the palette, F12 goes "
      "to DOS and back");
  auto request = std::make_shared<ViewRequest>();
  request->machine.addTo(*command);
  addParsedOption(
      *command, "--script",
      [request](const std::string& v) {
        if (v.empty()) throw CLI::ValidationError("--script", "expected a file name");
        request->script = v;
      },
      "a script to run first ('-' for standard input); its picture is the desktop's background");
  addParsedOption(
      *command, "--scale",
      [request](const std::string& v) {
        const std::vector<std::string> words = {"1", "2", "auto"};
        const size_t i = parseWordIn(v, words, "--scale");
        request->window.scale = i == 2 ? 0 : static_cast<int>(i) + 1;
      },
      "window pixels per screen pixel: 1, 2 or auto (2 when the display holds it)", "auto");
  CLI::Option* frames = addParsedOption(
      *command, "--frames",
      [request](const std::string& v) {
        request->window.frames = static_cast<int>(parseNumber(v, kMaxFrames, "--frames", 1));
      },
      "host frames to run, then end as when the window is closed");
  CLI::Option* snapshot = addParsedOption(
      *command, "--snapshot",
      [request](const std::string& v) {
        if (v.empty()) throw CLI::ValidationError("--snapshot", "expected a file name");
        request->window.snapshot = v;
      },
      "write the last frame as a PNG; runs without a visible window (needs --frames)");
  snapshot->needs(frames);
  command->footer(
      "Without a display, only --frames N --snapshot FILE.png runs (status 2 otherwise).");
  command->callback([request] {
    const int status = runView(*request, std::cin, std::cerr);
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvane::tools
