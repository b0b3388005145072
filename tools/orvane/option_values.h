#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// How every subcommand reads its option values, arguments and input files, so that one rule
// holds everywhere: numbers are decimal, or hexadecimal after 0x (a leading zero is just a
// zero, never octal); an empty or malformed value is an error naming the option. Errors are
// CLI::ValidationError, which the command reports on standard error with exit status 2.
namespace orvane::tools {

// A number from `min` to `max`.
uint32_t parseNumber(const std::string& text, uint32_t max, const std::string& what,
                     uint32_t min = 0);
// One of the numbers `allowed`.
uint32_t parseNumberIn(const std::string& text, std::initializer_list<uint32_t> allowed,
                       const std::string& what);
// One of the words `allowed`, exactly; returns its position in the list.
size_t parseWordIn(const std::string& text, const std::vector<std::string>& allowed,
                   const std::string& what);

// An option whose value goes through `parse` as soon as it is given: the value is kept as
// the text the user wrote, and `parse` (one of the functions above, usually) throws for a bad
// one. `shown` is the default printed by --help.
CLI::Option* addParsedOption(CLI::App& command, const std::string& name,
                             std::function<void(const std::string&)> parse,
                             const std::string& description, const std::string& shown = "");

// The whole of a small input file, read with a bound: a missing or unreadable file, a folder,
// and a file (or a device, or a pipe) longer than `maxBytes` are errors naming `what`.
std::string readInputFile(const std::string& path, size_t maxBytes, const std::string& what);

}  // namespace orvane::tools
