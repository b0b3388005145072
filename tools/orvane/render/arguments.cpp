/*
 * Reads the words of a script line from left to right, turning them into numbers, colours, list
 * positions or names. The readers take their words through word(), which advances next_ before the
 * word is judged. Errors depend on that: expected() quotes the word just behind next_, while
 * missing() reports a line that ended too soon and adds the usage.
 */
#include "tools/orvane/render/arguments.h"

#include <cctype>

#include "tools/orvane/option_values.h"
#include "tools/orvane/render/script_error.h"

namespace orvane::tools::render {

namespace {

std::string range(int64_t min, int64_t max) {
  return "a number from " + std::to_string(min) + " to " + std::to_string(max);
}

}  // namespace

// The sign is taken off first and the limit applies to the magnitude, so results run from
// -4294967295 to 4294967295. Callers narrow that to their own range.
std::optional<int64_t> parseInteger(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  // The command line's rule for numbers, so that scripts and options read them alike; a bad
  // number is rare, so its exception costs nothing that matters.
  try {
    const int64_t value = parseNumber(std::string(text), 0xFFFFFFFF, "number");
    return negative ? -value : value;
  } catch (const CLI::ValidationError&) {
    return std::nullopt;
  }
}

bool sameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Script words are ASCII; no locale needed.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view Arguments::word(std::string_view what) {
  if (atEnd()) missing(what);
  return words_[next_++];
}

int64_t Arguments::integer(std::string_view what, int64_t min, int64_t max) {
  const std::string_view text = word(what);
  const auto v = parseInteger(text);
  if (!v || *v < min || *v > max) expected(std::string(what) + ", " + range(min, max));
  return *v;
}

// Each component is read under its own name, so an error says which one is wrong. The words 1 2 3
// give 030201h.
uint32_t Arguments::color(std::string_view what) {
  uint32_t c = 0;
  static constexpr std::string_view kComponent[3] = {"red", "green", "blue"};
  for (int k = 0; k < 3; ++k) {
    const std::string name = std::string(what) + " (" + std::string(kComponent[k]) + ")";
    c |= static_cast<uint32_t>(integer(name, 0, 255)) << (8 * k);
  }
  return c;
}

uint32_t Arguments::named(std::string_view what, std::span<const std::string_view> names,
                          uint32_t max) {
  const std::string_view text = word(what);
  // Names are tried before numbers. A number may lie beyond the list: with three names and max 5,
  // "4" is accepted.
  for (size_t i = 0; i < names.size(); ++i)
    if (sameWord(text, names[i])) return static_cast<uint32_t>(i);
  const auto v = parseInteger(text);
  if (v && *v >= 0 && *v <= max) return static_cast<uint32_t>(*v);
  std::string list;
  for (size_t i = 0; i < names.size(); ++i)
    list += std::string(i == 0                  ? ""
                        : i + 1 == names.size() ? " or "
                                                : ", ") +
            std::string(names[i]);
  expected(std::string(what) + " (" + list + ", or a number up to " + std::to_string(max) + ")");
}

std::string_view Arguments::newName(std::string_view what) {
  const std::string_view text = word(what);
  // The cast matters because isalpha and isalnum are undefined for negative char values.
  bool ok = !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) != 0;
  for (const char c : text)
    ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.');
  if (!ok || sameWord(text, "screen") || sameWord(text, "none"))
    expected(std::string(what) +
             ", a name (a letter, then letters, digits, _ - or .; not "
             "'screen' or 'none')");
  return text;
}

void Arguments::end() {
  if (!atEnd()) {
    // Steps over the surplus word so that expected() quotes it rather than the last good one.
    ++next_;
    expected("the end of the line");
  }
}

// Needs at least one word taken, since it indexes next_ - 1.
void Arguments::expected(std::string_view what) const {
  throw ScriptError(std::string(command_) + ": expected " + std::string(what) + ", not '" +
                    std::string(words_[next_ - 1]) + "'");
}

void Arguments::missing(std::string_view what) const {
  throw ScriptError(std::string(command_) + ": expected " + std::string(what) +
                    " before the end of the line (" + std::string(usage_) + ")");
}

}  // namespace orvane::tools::render
