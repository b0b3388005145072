#pragma once

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/orvane/machine_options.h"

namespace orvane::tools {

// `orvane render`: a script of GDI calls, or the built-in desktop, drawn by a build and
// written as the PNG of what the monitor shows.
struct RenderRequest {
  MachineOptions machine;
  std::string script;  // a file; "-" for standard input; empty for the built-in scene
  std::string output = "orvane.png";
};

// Renders, writes the PNG and prints the summary line to `out`; errors, refused calls and
// failures go to `err` with FILE:LINE. Returns the exit status: 0 done; 1 the render failed
// (a failed expect, a protocol violation or fault, a PNG that could not be written; the PNG
// is still written when it can be); 2 the script could not be read or parsed (nothing is
// drawn). A build that does not start throws.
int runRender(const RenderRequest& request, std::istream& in, std::ostream& out, std::ostream& err);

void addRenderCommand(CLI::App& app, std::ostream& out);

// The built-in scene's script and the name messages give it.
std::string_view builtInScene();
inline constexpr std::string_view kBuiltInSceneName = "desktop.orv";

}  // namespace orvane::tools
