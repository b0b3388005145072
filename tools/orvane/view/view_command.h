#pragma once

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>
#include <string>

#include "tools/orvane/machine_options.h"
#include "tools/orvane/trace/instruments.h"
#include "tools/orvane/view/sdl_view.h"

namespace orvane::tools {

// `orvane view`: a window onto the emulated monitor, with the desktop running on the driver.
struct ViewRequest {
  MachineOptions machine;
  std::string script;  // run first, as `render` runs it: its picture is the desktop's background
  view::SdlViewSettings window;
  trace::InstrumentFiles instruments;  // the traces; no report page
};

// Runs the view; returns the exit status: 0 closed cleanly; 1 a failure stopped the desktop,
// the script failed, or the snapshot could not be written; 2 a script that cannot be read or
// parsed, or no display for a run without --snapshot. Messages go to `err`; with --snapshot the
// summary line goes to `out` (to `err` when the snapshot itself goes to standard output).
int runView(const ViewRequest& request, std::istream& in, std::ostream& out, std::ostream& err,
            const view::SdlView::FrameHook& hook = {});

void addViewCommand(CLI::App& app);

}  // namespace orvane::tools
