/*
 * Sends one colour through a build's driver and prints the answer in hex. Parsing fills shared
 * option objects; the callback then checks which form was asked for, joins them into one request
 * and hands it to runColor, which starts the session and makes the query. An index prints one
 * line, three components print two.
 */
#include "tools/orvane/color_command.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "gdi/objects.h"
#include "gdi/session.h"
#include "tools/orvane/option_values.h"

namespace orvane::tools {

void runColor(const ColorRequest& request, std::ostream& out) {
  gdi::Session s(request.machine.build, request.machine.config());
  api::FarPtr device = s.pdevice();
  // The colour is matched for the session's own device unless mono is set; then a 16 by 1 bitmap
  // stands in, whose row of 16 one-bit pixels takes 2 bytes.
  if (request.mono) {
    gdi::BitmapImage image;
    image.width = 16;
    image.height = 1;
    image.widthBytes = 2;
    image.bits = {0, 0};
    device = gdi::createBitmap(s, image);
  }
  // The longest line, "physical" with four bytes, is 21 characters and a terminator.
  char line[32];
  if (request.index) {
    std::snprintf(line, sizeof line, "result %08X\n",
                  gdi::colorInfoToLogical(s, *request.index, device));
    out << line;
    return;
  }
  // Red is the lowest byte: 255, 128, 0 with control 0 make 000080FF. Without its cast, a control
  // byte of 128 or more would be shifted into the sign bit of an int.
  const uint32_t color = request.red | static_cast<uint32_t>(request.green) << 8 |
                         static_cast<uint32_t>(request.blue) << 16 |
                         static_cast<uint32_t>(request.control) << 24;
  const gdi::ColorInfoResult r = gdi::colorInfo(s, color, device);
  std::snprintf(line, sizeof line, "physical %02X %02X %02X %02X\n", r.physical & 0xFF,
                (r.physical >> 8) & 0xFF, (r.physical >> 16) & 0xFF, r.physical >> 24);
  out << line;
  std::snprintf(line, sizeof line, "result %08X\n", r.result);
  out << line;
}

void addColorCommand(CLI::App& app, std::ostream& out) {
  CLI::App* color = app.add_subcommand(
      "color", "Show the physical colour a build makes of a logical colour (COLORINFO)");
  // Held by shared pointers because the parser writes to these objects and runs the callback after
  // this function has returned.
  auto options = std::make_shared<MachineOptions>();
  options->addTo(*color);
  auto request = std::make_shared<ColorRequest>();
  auto components = std::make_shared<std::vector<std::string>>();
  color->add_option("rgb", *components, "red, green and blue, 0-255 each")
      ->expected(0, 3)
      ->option_text("R G B");
  CLI::Option* control = addParsedOption(
      *color, "--control",
      [request](const std::string& v) {
        request->control = static_cast<uint8_t>(parseNumber(v, 255, "--control"));
      },
      "the logical colour's control byte, 0-255", "0");
  CLI::Option* mono =
      color->add_flag("--mono", request->mono, "ask for a monochrome bitmap as the device");
  // --control and --mono shape a logical colour and the device it is matched for; the lookup
  // the other way has neither.
  addParsedOption(
      *color, "--index",
      [request](const std::string& v) { request->index = parseNumber(v, 0xFFFFFFFFu, "--index"); },
      "look up a physical colour instead (physical to logical), 32-bit")
      ->excludes(control)
      ->excludes(mono);
  color->callback([=, &out] {
    // The machine options are parsed into an object of their own and join the request only in this
    // copy.
    ColorRequest r = *request;
    r.machine = *options;
    if (r.index) {
      if (!components->empty())
        throw CLI::ValidationError("--index", "takes no R G B: it looks up a physical colour");
    } else {
      // The option accepts 0 to 3 values so that --index can go without them, which leaves the
      // exact count to be checked here.
      if (components->size() != 3)
        throw CLI::ValidationError("R G B", "give three components, or --index N");
      r.red = static_cast<uint8_t>(parseNumber((*components)[0], 255, "R"));
      r.green = static_cast<uint8_t>(parseNumber((*components)[1], 255, "G"));
      r.blue = static_cast<uint8_t>(parseNumber((*components)[2], 255, "B"));
    }
    runColor(r, out);
  });
}

}  // namespace orvane::tools
