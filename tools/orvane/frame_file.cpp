/*
 * Lets the name alone choose how a frame is written. The option helper checks the name while the
 * command line is parsed, so a wrong ending is reported before a command draws, and the writer
 * later picks the format by the same endings.
 */
#include "tools/orvane/frame_file.h"

#include <CLI/CLI.hpp>

#include "gdi/dib.h"
#include "gdi/screenshot.h"
#include "tools/orvane/option_values.h"

namespace orvane::tools {

namespace {

// Folds only ASCII capitals of the name, so `lower` must be given in lower case. A name that is
// nothing but the ending, such as ".png", does not count.
bool endsWith(const std::string& name, const char* lower) {
  const size_t n = std::char_traits<char>::length(lower);
  if (name.size() <= n) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = name[name.size() - n + i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) != lower[i]) return false;
  }
  return true;
}

}  // namespace

void checkFrameFileName(const std::string& name, const std::string& option) {
  if (name.empty()) throw CLI::ValidationError(option, "expected a file name");
  if (name == "-" || endsWith(name, ".png") || endsWith(name, ".bmp")) return;
  throw CLI::ValidationError(option, "expected a name ending in .png or .bmp, or '-' for a PNG on "
                                     "standard output, not '" + name + "'");
}

CLI::Option* addFrameFileOption(CLI::App& command, const std::string& names, std::string& into,
                                const std::string& description, const std::string& shown) {
  // Errors name the last spelling: "-o,--output" gives "--output", and a single name is kept
  // whole.
  const std::string option = names.substr(names.rfind(',') == std::string::npos ? 0 : names.rfind(',') + 1);
  return addParsedOption(
      command, names,
      [&into, option](const std::string& v) {
        checkFrameFileName(v, option);
        into = v;
      },
      description, shown);
}

// Does not check the name again: whatever is neither "-" nor a .bmp name is written as a PNG.
void writeFrameFile(const board::Frame& frame, const std::string& name,
                    std::ostream& standardOutput) {
  if (name == "-")
    gdi::writePng(frame, standardOutput);
  else if (endsWith(name, ".bmp"))
    gdi::writeFrameBmp(frame, name);
  else
    gdi::writePng(frame, name);
}

}  // namespace orvane::tools
