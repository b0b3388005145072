/*
 * Finds a module's resource by number or by name. A ResourceName settles at construction whether
 * it is a number. findResource then parses the module's name table if either part is a string,
 * resolves the type first and the name within that type, and asks ModuleTable for the bytes by
 * number.
 */
#include "platform/system/resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace orvane::system {

namespace {

constexpr size_t kEntryHeadBytes = 6;

// Low byte first: the bytes 0F 01 give 010Fh. The caller makes sure that at + 1 is inside the
// span.
uint16_t word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

bool sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Reads a zero-terminated string from [at, end); false when there is no terminator.
bool readString(std::span<const uint8_t> bytes, size_t& at, size_t end, std::string& out) {
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
  const auto last = bytes.begin() + static_cast<std::ptrdiff_t>(end);
  const auto zero = std::find(first, last, uint8_t{0});
  if (zero == last) return false;
  out.assign(first, zero);
  // Moves past the terminator, so the next call reads the following string. On failure the
  // position is left alone.
  at = static_cast<size_t>(zero - bytes.begin()) + 1;
  return true;
}

}  // namespace

// The size limit allows five digits, so n stays at or below 99999 and cannot overflow. "#00258" is
// 258 too, while "#70000" exceeds 16 bits and stays a name.
ResourceName::ResourceName(std::string text) : isNumber_(false), text_(std::move(text)) {
  // "#258" names resource 258; anything else after '#' is an ordinary name.
  if (text_.size() < 2 || text_.size() > 6 || text_[0] != '#') return;
  uint32_t n = 0;
  for (size_t i = 1; i < text_.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text_[i]))) return;
    n = n * 10 + static_cast<uint32_t>(text_[i] - '0');
  }
  if (n > 0xFFFF) return;
  isNumber_ = true;
  number_ = static_cast<uint16_t>(n);
  text_.clear();
}

std::vector<NameTableEntry> parseNameTable(std::span<const uint8_t> bytes) {
  std::vector<NameTableEntry> entries;
  size_t at = 0;
  while (at + 2 <= bytes.size()) {
    const size_t length = word(bytes, at);
    if (length == 0) break;
    // The shortest entry is 8 bytes: three words and two terminators. That minimum also guarantees
    // progress, and the subtraction cannot wrap because the loop condition keeps at below the
    // size.
    if (length < kEntryHeadBytes + 2 || length > bytes.size() - at) break;
    NameTableEntry e{word(bytes, at + 2), word(bytes, at + 4), {}, {}};
    size_t s = at + kEntryHeadBytes;
    const size_t end = at + length;
    // For type "OEMBIN" and an empty name, the strings start at 6 and 13, and the entry is 14
    // bytes long.
    if (!readString(bytes, s, end, e.typeName) || !readString(bytes, s, end, e.name)) break;
    entries.push_back(std::move(e));
    at = end;
  }
  return entries;
}

std::optional<std::span<const uint8_t>> findResource(const ModuleTable& modules,
                                                     const Module& module, const ResourceName& type,
                                                     const ResourceName& name) {
  std::vector<NameTableEntry> names;
  if (!type.isNumber() || !name.isNumber()) {
    if (auto table = modules.resource(module, api::kResourceNameTable, 1))
      names = parseNameTable(*table);
  }

  uint16_t typeNumber = type.number();
  if (!type.isNumber()) {
    // Entries without a type name hold an empty string, which an empty request would otherwise
    // match.
    if (type.text().empty()) return std::nullopt;
    const auto it = std::find_if(names.begin(), names.end(), [&](const NameTableEntry& e) {
      return sameName(e.typeName, type.text());
    });
    if (it == names.end()) return std::nullopt;
    typeNumber = it->type;
  }

  uint16_t id = name.number();
  if (!name.isNumber()) {
    if (name.text().empty()) return std::nullopt;
    const auto it = std::find_if(names.begin(), names.end(), [&](const NameTableEntry& e) {
      // The type must match as well, since two types may use the same resource name.
      return e.type == typeNumber && sameName(e.name, name.text());
    });
    if (it == names.end()) return std::nullopt;
    id = it->id;
  }
  return modules.resource(module, typeNumber, id);
}

}  // namespace orvane::system
