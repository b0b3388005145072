/*
 * Builds the single table of script commands on first use, by calling the add function of each
 * family listed in families.h, and finds commands in it by exact name.
 */
#include "tools/orvane/render/command_table.h"

#include <stdexcept>

#include "tools/orvane/render/families.h"

namespace orvane::tools::render {

#define ORVANE_DECLARE_FAMILY(Family) void add##Family##Commands(CommandTable& table);
ORVANE_RENDER_COMMAND_FAMILIES(ORVANE_DECLARE_FAMILY)
#undef ORVANE_DECLARE_FAMILY

void CommandTable::add(const CommandDef& def) {
  // find returns the first match, so a second command of the same name could never be reached.
  if (find(def.name))
    throw std::logic_error("two script commands are called " + std::string(def.name));
  defs_.push_back(def);
}

const CommandDef* CommandTable::find(std::string_view name) const {
  for (const CommandDef& s : defs_)
    if (s.name == name) return &s;
  return nullptr;
}

const CommandTable& commandTable() {
  static const CommandTable table = [] {
    CommandTable t;
#define ORVANE_ADD_FAMILY(Family) add##Family##Commands(t);
    ORVANE_RENDER_COMMAND_FAMILIES(ORVANE_ADD_FAMILY)
#undef ORVANE_ADD_FAMILY
    return t;
  }();
  return table;
}

}  // namespace orvane::tools::render
