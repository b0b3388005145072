#pragma once

#include <stdexcept>
#include <string>

namespace orvane::tools::render {

// A line of a script that does not say what its command expects; the parser adds the file
// and line in front of the message.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvane::tools::render
