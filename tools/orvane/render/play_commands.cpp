// Metafiles: `play` draws a Windows metafile on the screen, as an application places a picture.
#include <memory>

#include "gdi/metafile/picture.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/render/script_error.h"

namespace orvane::tools::render {

namespace {

// `play FILE [at X Y] [size W H]`: the file is read while parsing, so that a missing or damaged
// one stops the script before anything is drawn.
Action parsePlay(Arguments& args, ParseContext&) {
  const std::string path(args.word("FILE"));
  gdi::metafile::PictureOptions options;
  options.at = std::pair{0, 0};
  while (!args.atEnd()) {
    const std::string_view w = args.word("at or size");
    if (sameWord(w, "at")) {
      const int x = args.coordinate("X"), y = args.coordinate("Y");
      options.at = std::pair{x, y};
    } else if (sameWord(w, "size")) {
      const int width = static_cast<int>(args.integer("W", 1, gdi::metafile::kMaxPictureSide));
      const int height = static_cast<int>(args.integer("H", 1, gdi::metafile::kMaxPictureSide));
      options.size = std::pair{width, height};
    } else {
      args.expected("at X Y or size W H");
    }
  }
  std::shared_ptr<const gdi::metafile::Metafile> file;
  try {
    file = std::make_shared<const gdi::metafile::Metafile>(gdi::metafile::readMetafile(path));
  } catch (const gdi::metafile::MetafileError& e) {
    throw ScriptError("play: " + path + ": " + e.what());
  }
  return [file, options, path](Renderer& r) {
    const gdi::metafile::Picture p = gdi::metafile::playPicture(r.session(), *file, options);
    r.say(path + ": " + gdi::metafile::summaryLine(p.summary));
  };
}

}  // namespace

void addPlayCommands(CommandTable& table) {
  table.add({"play", "play FILE [at X Y] [size W H]",
             "draws a Windows metafile on the screen at X Y (0 0), at its own size or W x H",
             parsePlay});
}

}  // namespace orvane::tools::render
