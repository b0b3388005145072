#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/system/modules.h"

namespace orvane::system {

// A resource type or name as USER passes it to FindResource: a number, or a string. The string
// "#n" (decimal) stands for the number n; any other string is a name the module's name table
// resolves.
class ResourceName {
 public:
  ResourceName(uint16_t number) : number_(number) {}
  ResourceName(std::string text);
  ResourceName(const char* text) : ResourceName(std::string(text)) {}

  bool isNumber() const { return isNumber_; }
  uint16_t number() const { return number_; }
  const std::string& text() const { return text_; }

 private:
  bool isNumber_ = true;
  uint16_t number_ = 0;
  std::string text_;
};

// One entry of a module's name table (resource type 15, id 1). The table is a run of entries,
// then a zero word:
//   word    length of the entry in bytes, this word included
//   word    resource type number
//   word    resource id number
//   string  the type's name, zero-terminated (empty: the type has no name)
//   string  the resource's name, zero-terminated (empty: only its number names it)
// Bytes after the second string, inside the entry's length, are ignored.
struct NameTableEntry {
  uint16_t type;
  uint16_t id;
  std::string typeName;
  std::string name;
};

// The entries of a name table. An entry that runs past the end of the table, is too short for
// its fields or lacks a terminating zero ends the table: the entries before it still count.
std::vector<NameTableEntry> parseNameTable(std::span<const uint8_t> bytes);

// The bytes of the module's resource of `type` named `name`, the way USER finds the display
// module's configuration ("OEMBIN", 1). Names compare without regard to case. Nothing when a
// name is not in the module's name table (or the module has none) or no such resource exists.
std::optional<std::span<const uint8_t>> findResource(const ModuleTable& modules,
                                                     const Module& module, const ResourceName& type,
                                                     const ResourceName& name);

}  // namespace orvane::system
