#pragma once

#include <stdexcept>
#include <string>

#include "tools/orvane/render/printable.h"

namespace orvane::tools::render {

// A line of a script that does not say what its command expects; the parser adds the file
// and line in front of the message. The message quotes the script's words, so any byte they
// hold is made printable here, before a NUL could end the message.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& what) : std::runtime_error(printable(what)) {}
};

}  // namespace orvane::tools::render
