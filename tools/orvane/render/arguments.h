#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::tools::render {

// A script number: decimal or 0x hexadecimal as every option takes them, with a leading '-'
// for negative values; at most 32 bits.
std::optional<int64_t> parseInteger(std::string_view text);

// The words of one script line after its command, read left to right. Every reader either
// returns what the command expects or throws a ScriptError saying what was expected.
class Arguments {
 public:
  Arguments(std::string_view command, std::string_view usage,
            std::span<const std::string_view> words)
      : command_(command), usage_(usage), words_(words) {}

  std::string_view command() const { return command_; }
  bool atEnd() const { return next_ == words_.size(); }
  size_t left() const { return words_.size() - next_; }
  // The next word without taking it; empty at the end.
  std::string_view peek() const { return atEnd() ? std::string_view{} : words_[next_]; }
  // The next word, whatever it is.
  std::string_view word(std::string_view what);
  // A number from min to max.
  int64_t integer(std::string_view what, int64_t min, int64_t max);
  // A signed 16-bit coordinate or extent, as GDI passes them.
  int16_t coordinate(std::string_view what) {
    return static_cast<int16_t>(integer(what, INT16_MIN, INT16_MAX));
  }
  // R G B, 0-255 each, as a logical colour (00BBGGRRh).
  uint32_t color(std::string_view what = "R G B");
  // One of `names` (letters in any case), or its position in the list as a number up to max.
  uint32_t named(std::string_view what, std::span<const std::string_view> names, uint32_t max);
  // A name for an object the script makes: a letter, then letters, digits, '_', '-' or '.'.
  std::string_view newName(std::string_view what);
  // Nothing may follow.
  void end();

  [[noreturn]] void expected(std::string_view what) const;  // about the word just read
  [[noreturn]] void missing(std::string_view what) const;   // the line ended before it

 private:
  std::string_view command_;
  std::string_view usage_;
  std::span<const std::string_view> words_;
  size_t next_ = 0;
};

// Whether two words are equal, letters in either case.
bool sameWord(std::string_view a, std::string_view b);

}  // namespace orvane::tools::render
