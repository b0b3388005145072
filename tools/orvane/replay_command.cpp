/*
 * Replays a recorded port trace into a board and writes the frame it ends with. runReplay picks
 * the stream, replays it, writes the picture, and then reports mismatched reads, so a replay whose
 * reads differ still leaves a frame to look at. Errors in the trace itself stop before any picture
 * is written.
 */
#include "tools/orvane/replay_command.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "tools/orvane/frame_file.h"
#include "tools/orvane/option_values.h"
#include "tools/orvane/trace/port_trace.h"

namespace orvane::tools {

int runReplay(const ReplayRequest& request, std::istream& in, std::ostream& out,
              std::ostream& err) {
  // Declared out here because trace may point at it until the replay is done.
  std::ifstream file;
  std::istream* trace = &in;
  const std::string name = request.trace == "-" ? "<stdin>" : request.trace;
  if (request.trace != "-") {
    // The error_code form does not throw: a path that does not exist counts as no folder and fails
    // at the open below.
    std::error_code ec;
    if (std::filesystem::is_directory(request.trace, ec)) {
      err << "orvane replay: '" << request.trace << "' is a folder, not a file\n";
      return 2;
    }
    file.open(request.trace, std::ios::binary);
    if (!file) {
      err << "orvane replay: cannot read '" << request.trace << "'\n";
      return 2;
    }
    trace = &file;
  }
  trace::ReplayResult result;
  try {
    result = trace::replayPortTrace(*trace, name);
  } catch (const trace::TraceError& e) {
    const std::string what = e.what();
    err << what << "\n";
    // The status hangs on the message text: a protocol violation gives 1, any other trace error 2.
    // Rewording that message where it is thrown would change the exit status.
    return what.find(": protocol violation: ") != std::string::npos ? 1 : 2;
  }
  try {
    writeFrameFile(result.frame, request.output, out);
  } catch (const std::exception& e) {
    err << "orvane replay: " << e.what() << "\n";
    return 1;
  }
  std::ostream& said = request.output == "-" ? err : out;
  said << (request.output == "-" ? "<stdout>" : request.output) << ": " << result.frame.width
       << "x" << result.frame.height << ", " << result.accesses << " port accesses, "
       << result.modeSets << " mode sets";
  if (result.mismatches != 0) said << ", " << result.mismatches << " reads differ";
  said << "\n";
  if (result.mismatches != 0) {
    err << result.firstMismatch << "\n";
    return 1;
  }
  return 0;
}

void addReplayCommand(CLI::App& app, std::ostream& out) {
  CLI::App* command = app.add_subcommand(
      "replay", "Run a port trace (render --trace ports) into a fresh board, no driver, and "
                "write the frame it shows");
  auto request = std::make_shared<ReplayRequest>();
  command->add_option("PORTS-FILE", request->trace, "the trace ('-' for standard input)")
      ->required();
  addFrameFileOption(*command, "-o,--output", request->output,
                     "the picture to write: FILE.png, FILE.bmp, or - for a PNG on standard output",
                     request->output);
  command->callback([request, &out] {
    const int status = runReplay(*request, std::cin, out, std::cerr);
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvane::tools
