#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The parts of the command line that belong to no one subcommand: the help layout, `help`,
// `--version`, and the answer to a subcommand that does not exist.
namespace orvane::tools {

// Help pages without CLI11's bookkeeping: an option shows its value's name and default, a
// positional its name (several: NAME...), nothing of counts, needs or excludes (the
// descriptions say them).
std::shared_ptr<CLI::Formatter> helpFormatter();

// `orvane help [SUBCOMMAND]`: the page of the program or of one subcommand.
void addHelpCommand(CLI::App& app, std::ostream& out);

// "orvane: 'rendr' is not a subcommand; did you mean 'render'?" for an unknown first word,
// or nothing when the word is a subcommand or an option.
std::string unknownSubcommand(const CLI::App& app, const std::string& word);

// The version `--version` prints.
std::string versionText();

}  // namespace orvane::tools
