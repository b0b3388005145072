#pragma once

#include <CLI/CLI.hpp>
#include <istream>
#include <ostream>
#include <string>

namespace orvane::tools {

// `orvane replay PORTS-FILE [-o FILE.png]`: a port trace (`render --trace ports`) run into a
// fresh board alone, no driver, and the frame it leaves written out.
struct ReplayRequest {
  std::string trace;  // "-" for standard input
  std::string output = "replay.png";
};

// Returns the exit status: 0 replayed, every read as the trace says; 1 reads that differ, a
// protocol violation, or a picture that cannot be written; 2 a trace that cannot be read.
int runReplay(const ReplayRequest& request, std::istream& in, std::ostream& out, std::ostream& err);

void addReplayCommand(CLI::App& app, std::ostream& out);

}  // namespace orvane::tools
