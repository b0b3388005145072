#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/orvane/render/device.h"

namespace orvane::tools::render {

class Renderer;

// What one line does when the script runs.
using Action = std::function<void(Renderer&)>;

// A parsed script: its steps in order, and the object slots its names need.
struct Program {
  struct Step {
    enum class Kind : uint8_t {
      Act,         // run the action
      UnlessJump,  // `if result N`: go to target unless the last result is `value`
      Jump,        // the end of a branch: go to target
    };
    int line = 0;
    Kind kind = Kind::Act;
    bool testsResult = false;  // a 0 returned by the line before is the script's to judge
    bool replayed = false;     // run again when USER repaints the screen
    Action action;
    uint32_t value = 0;
    size_t target = 0;
  };

  std::string file;  // as messages name it
  // Things worth saying that do not stop the script (FILE:LINE: ...), said before it runs.
  std::vector<std::string> warnings;
  ScriptDevice device;
  std::vector<Step> steps;
  int bitmapSlots = 0, brushSlots = 0, penSlots = 0, dibSlots = 0, fontSlots = 0;
};

// Parses a whole script for a device; throws ScriptSyntaxError naming FILE:LINE and what
// was expected there.
class ScriptSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// File names in the script are taken relative to `folder` (none: the current one).
Program parseScript(std::string_view text, const std::string& file, const ScriptDevice& device,
                    const std::string& folder = {});

}  // namespace orvane::tools::render
