/*
 * Finds the font file by name, reads the raster fonts in it and prints a numbered line for each,
 * counting from zero.
 */
#include "tools/orvane/fonts_command.h"

#include <memory>

#include "gdi/fonts.h"

namespace orvane::tools {

void runFonts(const std::string& file, std::ostream& out) {
  const std::string path = gdi::findFontFile(file);
  const auto fonts = gdi::readFontFile(path);
  for (size_t i = 0; i < fonts.size(); ++i) {
    const gdi::RasterFont& f = fonts[i];
    out << "#" << i << ": " << gdi::describeFont(f) << ", version "
        << (f.version == 0x300 ? "3.0" : "2.x") << "\n";
  }
}

void addFontsCommand(CLI::App& app, std::ostream& out) {
  // The callback runs from app.parse, after this function has returned, so it shares ownership of
  // the string the option fills.
  auto file = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand("fonts", "List the raster fonts of a .FON or .FNT file");
  sub->add_option("FILE", *file,
                  "the file; a bare name is looked for in ORVANE_FONT_DIR and fonts-wine's folder")
      ->required();
  sub->callback([file, &out] { runFonts(*file, out); });
}

}  // namespace orvane::tools
