#include "tools/orvane/render_command.h"

#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "gdi/dib.h"
#include "gdi/screenshot.h"
#include "gdi/session.h"
#include "tools/orvane/option_values.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/program.h"
#include "tools/orvane/render/renderer.h"

namespace orvane::tools {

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
  s << "  if depth N | if screen W H | if build NAME | if result N ... [else ...] end\n"
       "      lines for one device only, or run when the last call returned N\n";
  return s.str();
}

}  // namespace

std::string readScriptText(const std::string& script, std::istream& in, std::string& error) {
  if (script.empty()) return std::string(builtInScene());
  try {
    if (script != "-") return readInputFile(script, kMaxScriptBytes, "--script");
  } catch (const CLI::ValidationError& e) {
    error = e.what();
    return {};
  }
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

std::unique_ptr<gdi::Session> startSession(const MachineOptions& machine) {
  return std::make_unique<gdi::Session>(machine.build, machine.config());
}

int drawScript(gdi::Session& session, const std::string& text, const std::string& name,
               std::ostream& out, std::ostream& err, ScriptCounts& counts) {
  render::Program program;
  try {
    program = render::parseScript(text, name, render::deviceOf(session));
  } catch (const render::ScriptSyntaxError& e) {
    err << e.what() << "\n";
    return 2;
  }
  render::Renderer renderer(session, program, err);
  renderer.printTo(out);
  int status = 0;
  try {
    renderer.run();
  } catch (const render::RenderFailure& e) {
    err << e.what() << "\n";
    status = 1;
  }
  counts.refused = renderer.refused();
  counts.simulated = renderer.simulated();
  return status;
}

int runRender(const RenderRequest& request, std::istream& in, std::ostream& out,
              std::ostream& err) {
  std::string error;
  const std::string text = readScriptText(request.script, in, error);
  if (!error.empty()) {
    err << error << "\n";
    return 2;
  }
  const std::unique_ptr<gdi::Session> session = startSession(request.machine);
  ScriptCounts counts;
  const int status = drawScript(*session, text, scriptName(request.script), out, err, counts);
  if (status == 2) return status;

  const board::Frame frame = session->machine().board().frame();
  try {
    // A name ending in .bmp gets a 24-bit BMP file, any other a PNG.
    const std::string& o = request.output;
    if (o.size() > 4 &&
        (o.compare(o.size() - 4, 4, ".bmp") == 0 || o.compare(o.size() - 4, 4, ".BMP") == 0))
      gdi::writeFrameBmp(frame, o);
    else
      gdi::writePng(frame, o);
  } catch (const std::exception& e) {
    err << "orvane render: " << e.what() << "\n";
    return 1;
  }
  out << request.output << " " << frame.width << "x" << frame.height << ", " << session->callCount()
      << " calls, " << counts.refused << " refused";
  if (counts.simulated != 0) out << ", " << counts.simulated << " simulated";
  out << "\n";
  return status;
}

void addRenderCommand(CLI::App& app, std::ostream& out) {
  CLI::App* render = app.add_subcommand(
      "render",
      "Draw a script of GDI calls, or the built-in desktop, with a build and write the PNG");
  auto request = std::make_shared<RenderRequest>();
  request->machine.addTo(*render);
  auto fileName = [](std::string& into, const char* option) {
    return [&into, option](const std::string& v) {
      if (v.empty()) throw CLI::ValidationError(option, "expected a file name");
      into = v;
    };
  };
  addParsedOption(*render, "--script", fileName(request->script, "--script"),
                  "the script to run ('-' for standard input); the built-in desktop without");
  addParsedOption(*render, "-o,--output", fileName(request->output, "--output"),
                  "the PNG to write (a name ending in .bmp: a 24-bit BMP)", request->output);
  render->footer(commandList());
  render->callback([request, &out] {
    const int status = runRender(*request, std::cin, out, std::cerr);
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvane::tools
