/*
 * Parses option values and reports each failure as a CLI::ValidationError that names the option
 * and quotes the text. The list parsers build on the same rules as the plain number parser, and
 * addParsedOption hooks such a parser into an option so that it runs during parsing.
 */
#include "tools/orvane/option_values.h"

#include <utility>

#include "gdi/input_file.h"

namespace orvane::tools {

namespace {

std::string listOf(std::initializer_list<uint32_t> numbers) {
  std::string out;
  for (const uint32_t n : numbers) out += (out.empty() ? "" : ", ") + std::to_string(n);
  return out;
}

std::string listOf(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
  return out;
}

}  // namespace

uint32_t parseNumber(const std::string& text, uint32_t max, const std::string& what, uint32_t min) {
  // Needs a digit after the prefix: a bare "0x" is read as decimal and fails at the x. "0x1F"
  // gives 31 and "010" gives 10.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  // Wider than the result on purpose: before each step the value is at most `max`, so multiplying
  // by 16 and adding a digit cannot overflow, however long the text is.
  uint64_t value = 0;
  bool ok = !digits.empty();
  for (const char c : digits) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else {
      ok = false;
      break;
    }
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(v);
    if (value > max) {
      ok = false;
      break;
    }
  }
  if (!ok || value < min)
    throw CLI::ValidationError(what, "'" + text + "' is not a number from " + std::to_string(min) +
                                         " to " + std::to_string(max));
  return static_cast<uint32_t>(value);
}

uint32_t parseNumberIn(const std::string& text, std::initializer_list<uint32_t> allowed,
                       const std::string& what) {
  uint32_t largest = 0;
  // The largest allowed number serves as the upper bound. With 16 and 256 allowed, 300 fails in
  // parseNumber while 17 parses but matches nothing.
  for (const uint32_t n : allowed) largest = std::max(largest, n);
  try {
    // The range error is swallowed below so that both cases end in the one message that lists the
    // choices.
    const uint32_t v = parseNumber(text, largest, what);
    for (const uint32_t n : allowed)
      if (n == v) return v;
  } catch (const CLI::ValidationError&) {
  }
  throw CLI::ValidationError(what, "'" + text + "' is not one of " + listOf(allowed));
}

size_t parseWordIn(const std::string& text, const std::vector<std::string>& allowed,
                   const std::string& what) {
  for (size_t i = 0; i < allowed.size(); ++i)
    if (text == allowed[i]) return i;
  throw CLI::ValidationError(what, "'" + text + "' is not one of " + listOf(allowed));
}

CLI::Option* addParsedOption(CLI::App& command, const std::string& name,
                             std::function<void(const std::string&)> parse,
                             const std::string& description, const std::string& shown) {
  CLI::Option* option =
      command.add_option_function<std::string>(name, std::move(parse), description);
  option->type_name("VALUE");
  // Only text for the help: it neither stores a value nor calls `parse`, so the caller's variable
  // must already hold the default.
  if (!shown.empty()) option->default_str(shown);
  return option;
}

std::string readInputFile(const std::string& path, size_t maxBytes, const std::string& what) {
  try {
    const std::vector<uint8_t> bytes = gdi::readInputBytes(path, maxBytes);
    // The bytes are copied one for one, so zero bytes and line ends stay as they are.
    return std::string(bytes.begin(), bytes.end());
  } catch (const gdi::InputFileError& e) {
    // Becomes a ValidationError so that a bad file is reported like a bad option value.
    throw CLI::ValidationError(what, e.what());
  }
}

}  // namespace orvane::tools
