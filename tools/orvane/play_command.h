#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "gdi/metafile/picture.h"
#include "tools/orvane/machine_options.h"

namespace orvane::tools {

// `orvane play`: a Windows metafile drawn by a build, written as the PNG of the picture (or of
// the whole screen when placed with --at).
struct PlayRequest {
  MachineOptions machine;
  std::string file;
  std::string output = "orvane.png";
  gdi::metafile::PictureOptions picture;
  bool verbose = false;
};

// Plays, writes the PNG and prints the summary line to `out` (with --verbose, each font's
// mapping first). Returns the exit status: 0 done; 1 the driver failed (a protocol violation or
// a protection fault) or the PNG could not be written; 2 the file cannot be read, is damaged
// (the record, its offset and function named on `err`) or asks for an impossible size.
int runPlay(const PlayRequest& request, std::ostream& out, std::ostream& err);

void addPlayCommand(CLI::App& app, std::ostream& out);

}  // namespace orvane::tools
