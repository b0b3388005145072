/*
 * Plays a metafile through a driver build and saves the resulting frame. The callback set by
 * addPlayCommand turns the option texts into numbers in a shared PlayRequest, then hands it to
 * runPlay. That reads the file, starts a session, plays the picture into it and writes the image,
 * and each of these steps needs the one before. A MetafileError means status 2 at either stage,
 * while font, driver and output failures give 1.
 */
#include "tools/orvane/play_command.h"

#include <iostream>
#include <memory>

#include "gdi/dib.h"
#include "gdi/screenshot.h"
#include "tools/orvane/option_values.h"
#include "tools/orvane/render_command.h"

namespace orvane::tools {

namespace {

// Both numbers share the one upper limit. The options passed here use expected(2), so a non-empty
// list has both elements.
std::pair<int, int> pairOf(const std::vector<std::string>& v, uint32_t max, const std::string& what) {
  return {static_cast<int>(parseNumber(v.at(0), max, what)),
          static_cast<int>(parseNumber(v.at(1), max, what))};
}

}  // namespace

int runPlay(const PlayRequest& request, std::ostream& out, std::ostream& err) {
  gdi::metafile::Metafile file;
  try {
    // Reading comes before startSession, so a damaged file is reported without starting a machine.
    file = gdi::metafile::readMetafile(request.file);
  } catch (const gdi::metafile::MetafileError& e) {
    err << "orvane play: " << request.file << ": " << e.what() << "\n";
    return 2;
  }
  const std::unique_ptr<gdi::Session> session = startSession(request.machine);
  gdi::metafile::Picture picture;
  try {
    picture = gdi::metafile::playPicture(*session, file, request.picture);
  } catch (const gdi::metafile::MetafileError& e) {
    err << "orvane play: " << request.file << ": " << e.what() << "\n";
    return 2;
  } catch (const gdi::FontError& e) {
    err << "orvane play: " << e.what() << "\n";
    // Handlers are tried in order, so the general std::exception one below has to stay last.
    return 1;
  } catch (const std::exception& e) {
    // A protocol violation or a protection fault: the driver's fault, not the file's.
    err << "orvane play: " << request.file << ": " << e.what() << " (in "
        << session->entryName(session->lastCall()) << ")\n";
    return 1;
  }
  try {
    const std::string& o = request.output;
    // The length test keeps size() - 4 from wrapping on short names. "a.bmp" gives a BMP, but a
    // bare ".bmp" or a mixed-case "a.Bmp" gives a PNG.
    if (o.size() > 4 && (o.compare(o.size() - 4, 4, ".bmp") == 0 || o.compare(o.size() - 4, 4, ".BMP") == 0))
      gdi::writeFrameBmp(picture.frame, o);
    else
      gdi::writePng(picture.frame, o);
  } catch (const std::exception& e) {
    err << "orvane play: " << e.what() << "\n";
    return 1;
  }
  const gdi::metafile::PlaySummary& s = picture.summary;
  if (request.verbose) {
    out << "picture " << picture.geometry.width << "x" << picture.geometry.height << " from "
        << picture.geometry.from << (picture.onScreen ? ", on the screen" : ", in a memory bitmap")
        << "\n";
    for (const std::string& f : s.fontDetails) out << "font " << f << "\n";
  }
  // This is the frame's size, which with --at is the whole screen and so can differ from the
  // picture size printed above.
  out << request.output << " " << picture.frame.width << "x" << picture.frame.height << ", "
      << session->callCount() << " calls, " << gdi::metafile::summaryLine(s) << "\n";
  return 0;
}

void addPlayCommand(CLI::App& app, std::ostream& out) {
  CLI::App* play = app.add_subcommand(
      "play", "Play a Windows metafile (.wmf) through a build and write the PNG of the picture");
  // The options write through references into these shared objects during parsing, after this
  // function has returned. The callback's copies of the pointers keep them alive.
  auto request = std::make_shared<PlayRequest>();
  request->machine.addTo(*play);
  play->add_option("FILE", request->file, "the metafile, with or without a placeable header")
      ->required();
  addParsedOption(
      *play, "-o,--output",
      [request](const std::string& v) {
        if (v.empty()) throw CLI::ValidationError("--output", "expected a file name");
        request->output = v;
      },
      "the PNG to write (a name ending in .bmp: a 24-bit BMP)", request->output);
  // Kept as text so that parseNumber applies its own rule to them; empty means the option was not
  // given.
  auto sizes = std::make_shared<std::vector<std::string>>();
  auto at = std::make_shared<std::vector<std::string>>();
  auto dpi = std::make_shared<std::string>();
  CLI::Option* size = play->add_option("--size", *sizes, "the picture's size in pixels, W H")->expected(2);
  play->add_option("--dpi", *dpi, "dots per inch for the placeable header's units (the display's by default)")
      ->excludes(size);
  play->add_option("--at", *at, "draw on the screen at X Y (the PNG is then the whole screen)")
      ->expected(2);
  play->add_flag("--verbose", request->verbose, "print the picture's size and every font's mapping");
  play->callback([request, sizes, at, dpi, &out] {
    if (!sizes->empty()) request->picture.size = pairOf(*sizes, gdi::metafile::kMaxPictureSide, "--size");
    if (!at->empty()) request->picture.at = pairOf(*at, 32767, "--at");
    if (!dpi->empty()) request->picture.dpi = static_cast<int>(parseNumber(*dpi, 2400, "--dpi"));
    // parseNumber is given only an upper limit, so zero has to be refused here.
    if (request->picture.dpi && *request->picture.dpi == 0)
      throw CLI::ValidationError("--dpi", "expected 1 to 2400");
    const int status = runPlay(*request, out, std::cerr);
    if (status != 0) throw CLI::RuntimeError(status);
  });
}

}  // namespace orvane::tools
