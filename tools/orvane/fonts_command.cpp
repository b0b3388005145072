/*
 * Lists raster fonts in two ways, chosen by whether a file is named. Without one, each font folder
 * is walked and every font file gets a line that gathers its fonts by face; with one, each font in
 * the file gets a numbered line of its own. A file that cannot be read is noted in a folder
 * listing and the walk goes on, while for a named file the exception goes to the caller.
 */
#include "tools/orvane/fonts_command.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "gdi/fonts.h"

namespace orvane::tools {

namespace {

constexpr char kFontsWineDir[] = "/usr/share/wine/fonts";
constexpr uint16_t kVertRes = 0x46;  // dfVertRes: the dots per inch the font was made for

// Compares a lower-case copy, so FONT.FON counts too. The lambda takes unsigned char because
// tolower is undefined for negative values.
bool isFontFile(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".fon" || ext == ".fnt";
}

// One line a file: each face with its sizes and resolution.
void listFolder(const std::filesystem::path& dir, std::ostream& out) {
  // With an error code the iterator does not throw: a folder that is missing or cannot be opened
  // yields no entries and is listed as having no font files.
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, error))
    if (e.is_regular_file(error) && isFontFile(e.path())) files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the listing the same from run to run.
  std::sort(files.begin(), files.end());
  out << dir.string() << ":\n";
  if (files.empty()) out << "  no .fon or .fnt files\n";
  for (const auto& path : files) {
    out << "  " << path.filename().string() << ": ";
    try {
      // Faces in the order the file has them, with their sizes and resolutions.
      std::vector<std::string> faces;
      // The sets sort the numbers and drop repeats: a face stored at 10, 8 and 10 points, all for
      // 96 dpi, prints as " 8 10 pt, 96 dpi".
      std::map<std::string, std::set<int>> points, dpi;
      for (const gdi::RasterFont& f : gdi::readFontFile(path.string())) {
        // This test must come before the insertion below, which creates the face's entry and would
        // make each face look already seen.
        if (!points.count(f.face)) faces.push_back(f.face);
        points[f.face].insert(f.points());
        dpi[f.face].insert(f.field16(kVertRes));
      }
      // Printing waits until the whole file is read, so a read failure leaves just the file name
      // for "not read" to follow.
      for (size_t i = 0; i < faces.size(); ++i) {
        out << (i ? "; " : "") << faces[i] << ",";
        for (const int p : points[faces[i]]) out << " " << p;
        out << " pt,";
        for (const int d : dpi[faces[i]]) out << " " << d;
        out << " dpi";
      }
      out << "\n";
    } catch (const std::exception& e) {
      out << "not read: " << e.what() << "\n";
    }
  }
}

}  // namespace

void runFonts(const std::string& file, std::ostream& out) {
  if (file.empty()) {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("ORVANE_FONT_DIR"); env && *env) listFolder(env, out);
    listFolder(kFontsWineDir, out);
    return;
  }
  const std::string path = gdi::findFontFile(file);
  const auto fonts = gdi::readFontFile(path);
  for (size_t i = 0; i < fonts.size(); ++i) {
    const gdi::RasterFont& f = fonts[i];
    // Any version other than 0x300 is shown as 2.x.
    out << "#" << i << ": " << gdi::describeFont(f) << ", version "
        << (f.version == 0x300 ? "3.0" : "2.x") << "\n";
  }
}

void addFontsCommand(CLI::App& app, std::ostream& out) {
  // Stays empty when FILE is not given, which is how runFonts knows to list the folders.
  auto file = std::make_shared<std::string>();
  CLI::App* sub = app.add_subcommand(
      "fonts", "List the raster fonts of a .FON or .FNT file, or without one the font folders");
  sub->add_option("FILE", *file,
                  "the file; a bare name is looked for in ORVANE_FONT_DIR, then in fonts-wine's "
                  "folder (" + std::string(kFontsWineDir) + ")");
  sub->callback([file, &out] { runFonts(*file, out); });
}

}  // namespace orvane::tools
