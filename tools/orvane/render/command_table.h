#pragma once

#include <string_view>
#include <vector>

#include "tools/orvane/render/arguments.h"
#include "tools/orvane/render/parse_context.h"
#include "tools/orvane/render/program.h"

namespace orvane::tools::render {

// Reads the arguments of one line (throwing ScriptError for what is not as expected) and
// returns what the line does when it runs. Nothing is drawn while parsing.
using CommandParser = Action (*)(Arguments& args, ParseContext& context);

struct CommandDef {
  std::string_view name;
  std::string_view usage;    // the line's form, "blt DEST X Y SRC SX SY W H ROP [BRUSH]"
  std::string_view summary;  // what it does, for --help
  CommandParser parse;
  bool testsResult = false;  // it judges the result of the line before (`expect`)
  // Run again when USER asks for the screen to be repainted: drawing and the objects it uses,
  // not the lines that only look (`png`, `dump`, `expect`) or play the mouse and switcher.
  bool replayed = true;
};

// Every command a script may use, from every family.
class CommandTable {
 public:
  void add(const CommandDef& def);
  const CommandDef* find(std::string_view name) const;
  const std::vector<CommandDef>& all() const { return defs_; }

 private:
  std::vector<CommandDef> defs_;
};

const CommandTable& commandTable();

}  // namespace orvane::tools::render
