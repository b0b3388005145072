/*
 * Reads two PNG pictures, prints how they differ and, when asked, writes a picture of the
 * differences. The outcome travels as a status: runCompare returns it, and the subcommand's
 * callback, which has no return value, throws a nonzero one as a CLI::RuntimeError.
 */
#include "tools/orvane/compare_command.h"

#include <iostream>
#include <memory>

#include "gdi/screenshot.h"
#include "tools/orvane/frame_compare.h"
#include "tools/orvane/frame_file.h"
#include "tools/orvane/option_values.h"

namespace orvane::tools {

int runCompare(const CompareRequest& request, std::ostream& out, std::ostream& err) {
  board::Frame a, b;
  // Both pictures are read before anything is printed, so when either fails, out gets nothing and
  // err gets the message.
  try {
    a = gdi::readPng(request.a);
    b = gdi::readPng(request.b);
  } catch (const std::exception& e) {
    err << "orvane compare: " << e.what() << "\n";
    return 2;
  }
  const FrameDifference d = differenceOf(a, b);
  out << "size " << a.width << "x" << a.height << " and " << b.width << "x" << b.height
      << (d.sameSize ? "" : ": the sizes differ") << "\n";
  out << "differing " << d.pixels << " pixels\n";
  if (d.pixels != 0)
    out << "box (" << d.left << ", " << d.top << ")-(" << d.right << ", " << d.bottom << ")\n";
  // The report is already printed by now, so a failed write does not lose it; the status is then 1
  // even for equal pictures.
  if (!request.diff.empty()) {
    try {
      writeFrameFile(markDifferences(a, b), request.diff, out);
    } catch (const std::exception& e) {
      err << "orvane compare: " << e.what() << "\n";
      return 1;
    }
  }
  return d.equal() ? 0 : 1;
}

void addCompareCommand(CLI::App& app, std::ostream& out) {
  CLI::App* command = app.add_subcommand(
      "compare", "Compare two PNG pictures: the sizes, the pixels that differ and where; status 0 "
                 "when equal, 1 when not");
  auto request = std::make_shared<CompareRequest>();
  command->add_option("A", request->a, "the first picture (PNG)")->required();
  command->add_option("B", request->b, "the second picture (PNG)")->required();
  addFrameFileOption(*command, "--diff", request->diff,
                     "write A dimmed, with the differing pixels in red (FILE.png or FILE.bmp)");
  command->callback([request, &out] {
    const int status = runCompare(*request, out, std::cerr);
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvane::tools
