/*
 * Runs an optional script on a fresh session, then lists the palette it leaves behind and may draw
 * it as a swatch. Errors go to the error stream and come back as a status, which the callback
 * passes on as an exception.
 */
#include "tools/orvane/palette_command.h"

#include <iostream>
#include <memory>

#include "tools/orvane/frame_file.h"
#include "tools/orvane/option_values.h"
#include "tools/orvane/palette_table.h"
#include "tools/orvane/render_command.h"

namespace orvane::tools {

int runPalette(const PaletteRequest& request, std::istream& in, std::ostream& out,
               std::ostream& err) {
  std::string text;
  // The script is read before the session starts, so an unreadable one ends here with nothing
  // started.
  if (!request.script.empty()) {
    std::string error;
    text = readScriptText(request.script, in, error);
    if (!error.empty()) {
      err << error << "\n";
      return 2;
    }
  }
  const std::unique_ptr<gdi::Session> session = startSession(request.machine);
  int status = 0;
  if (!request.script.empty()) {
    ScriptCounts counts;
    status = drawScript(*session, text, scriptName(request.script), out, err, counts);
    // Only status 2 stops here; after any other failure the palette is still listed and the
    // script's status is returned at the end.
    if (status == 2) return status;
  }
  const std::vector<PaletteRow> rows = paletteRows(*session);
  out << paletteText(rows);
  if (!request.swatch.empty()) {
    // No rows means the screen is neither 4 nor 8 bits deep, so there is nothing to draw.
    if (rows.empty()) {
      err << "orvane palette: " << request.machine.build
          << " has no palette to show as a swatch\n";
      return 1;
    }
    try {
      writeFrameFile(paletteSwatch(rows), request.swatch, out);
    } catch (const std::exception& e) {
      err << "orvane palette: " << e.what() << "\n";
      return 1;
    }
  }
  return status;
}

void addPaletteCommand(CLI::App& app, std::ostream& out) {
  CLI::App* command = app.add_subcommand(
      "palette", "List the colours behind the screen's indices: the DAC's, GDI's, and which "
                 "are reserved, after a script or as Windows starts");
  auto request = std::make_shared<PaletteRequest>();
  request->machine.addTo(*command);
  addScriptOption(*command, request->script, "a script to run first ('-' for standard input)");
  addFrameFileOption(*command, "-o,--output", request->swatch,
                     "also write the palette as a swatch: FILE.png or FILE.bmp, 16 entries a row");
  // Holds the request by shared pointer, as the option parsers write into it and the callback
  // reads it after this function has returned.
  command->callback([request, &out] {
    const int status = runPalette(*request, std::cin, out, std::cerr);
    // A callback returns nothing, so the status travels in a RuntimeError, from which main takes
    // the exit code.
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvane::tools
