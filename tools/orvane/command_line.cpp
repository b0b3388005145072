/*
 * Lays out help pages, answers the help subcommand, explains a mistyped subcommand and builds the
 * version text. The help subcommand prints through the formatter the app holds, so its pages have
 * the layout below once helpFormatter's result is set there. For a name it does not find it reuses
 * the message of unknownSubcommand, which chooses a suggestion by edit distance.
 */
#include "tools/orvane/command_line.h"

#include <algorithm>
#include <numeric>

#ifndef ORVANE_VERSION
// Must be a string literal, since versionText joins it to the text around it by placing the
// literals side by side.
#define ORVANE_VERSION "0.1.0"
#endif

namespace orvane::tools {

namespace {

class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* opt, bool positional) const override {
    if (positional && !opt->get_option_text().empty()) return opt->get_option_text();
    return CLI::Formatter::make_option_name(opt, positional);
  }
  std::string make_option_opts(const CLI::Option* opt) const override {
    // A type size of 0 marks a flag, which takes no value to show.
    if (opt->get_positional() || opt->get_type_size() == 0) return "";
    if (!opt->get_option_text().empty()) return opt->get_option_text();
    std::string out = " " + opt->get_type_name();
    if (!opt->get_default_str().empty()) out += "=" + opt->get_default_str();
    return out;
  }
  std::string make_option_usage(const CLI::Option* opt) const override {
    std::string out = opt->get_option_text();
    if (out.empty()) {
      out = opt->get_name(true, false);
      // A positional that takes several values shows as NAME..., and one that may be left out gets
      // square brackets below.
      if (opt->get_expected_max() > 1) out += "...";
    }
    return opt->get_required() ? out : "[" + out + "]";
  }
};

// Edits (insertions, deletions, substitutions) between two words.
size_t distance(const std::string& a, const std::string& b) {
  // Only one row of the edit table is kept: after round i, row[j] is the distance from the first i
  // letters of a to the first j of b. It starts as 0, 1, 2 and so on, the insertions needed from
  // an empty word. From "rendr" to "render" the result is 1, the missing e.
  std::vector<size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), size_t{0});
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // The old value is the next column's diagonal, so it is saved before the line below
      // overwrites it.
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::shared_ptr<CLI::Formatter> helpFormatter() {
  auto f = std::make_shared<HelpFormatter>();
  f->column_width(32);
  return f;
}

void addHelpCommand(CLI::App& app, std::ostream& out) {
  CLI::App* help = app.add_subcommand("help", "Show this page, or a subcommand's: help SUBCOMMAND");
  auto name = std::make_shared<std::string>();
  help->add_option("SUBCOMMAND", *name, "the subcommand to explain");
  help->callback([&app, name, &out] {
    // The formatter itself: App::help() would give the page of the subcommand running, help's.
    const auto& format = *app.get_formatter();
    if (name->empty()) {
      out << format.make_help(&app, "orvane", CLI::AppFormatMode::Normal);
      return;
    }
    // An empty filter gives every defined subcommand; a call with no argument would give only
    // those parsed on this command line.
    for (const CLI::App* sub : app.get_subcommands({}))
      if (sub->get_name() == *name) {
        out << format.make_help(sub, "orvane " + *name, CLI::AppFormatMode::Normal);
        return;
      }
    // Cuts the 8 characters of "orvane: " from the front of the message.
    throw CLI::ValidationError("help", unknownSubcommand(app, *name).substr(8));
  });
}

std::string unknownSubcommand(const CLI::App& app, const std::string& word) {
  if (word.empty() || word[0] == '-') return "";
  std::string nearest;
  size_t best = SIZE_MAX;
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == word) return "";
    const size_t d = distance(word, sub->get_name());
    // On a tie the subcommand listed earlier stays, as only a strictly smaller distance replaces
    // it.
    if (d < best) {
      best = d;
      nearest = sub->get_name();
    }
  }
  // The limit below is 2 edits for words of up to 8 letters and a third of the length beyond that,
  // so 12 letters allow 4.
  std::string message = "orvane: '" + word + "' is not a subcommand";
  // Only a near miss is a suggestion; otherwise the list says what there is.
  if (best <= std::max<size_t>(2, word.size() / 3)) return message + "; did you mean '" + nearest + "'?";
  std::string names;
  for (const CLI::App* sub : app.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + sub->get_name();
  return message + "; the subcommands are " + names;
}

std::string versionText() {
  return "orvane " ORVANE_VERSION
         "\nWindows 3.x display drivers for the S3 86C911 (drv1024, drv1024l, drv800, drv640: "
         "version 1.14; drv32k: version 1.9), on an emulated board\n";
}

}  // namespace orvane::tools
