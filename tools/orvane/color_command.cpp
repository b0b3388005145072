#include "tools/orvane/color_command.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "gdi/objects.h"
#include "gdi/session.h"

namespace orvane::tools {

uint32_t parseNumber(const std::string& text, uint32_t max, const std::string& what) {
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const std::string digits = hex ? text.substr(2) : text;
  uint64_t value = 0;
  bool ok = !digits.empty() && digits.size() <= 10;
  for (const char c : digits) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else {
      ok = false;
      break;
    }
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(v);
  }
  if (!ok || value > max)
    throw CLI::ValidationError(what,
                               "'" + text + "' is not a number from 0 to " + std::to_string(max));
  return static_cast<uint32_t>(value);
}

void runColor(const ColorRequest& request, std::ostream& out) {
  gdi::Session s(request.machine.build, request.machine.config());
  api::FarPtr device = s.pdevice();
  if (request.mono) {
    gdi::BitmapImage image;
    image.width = 16;
    image.height = 1;
    image.widthBytes = 2;
    image.bits = {0, 0};
    device = gdi::createBitmap(s, image);
  }
  char line[32];
  if (request.index) {
    std::snprintf(line, sizeof line, "result %08X\n",
                  gdi::colorInfoToLogical(s, *request.index, device));
    out << line;
    return;
  }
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
  auto options = std::make_shared<MachineOptions>();
  options->addTo(*color);
  auto components = std::make_shared<std::vector<std::string>>();
  auto control = std::make_shared<std::string>("0");
  auto index = std::make_shared<std::string>();
  auto mono = std::make_shared<bool>(false);
  color->add_option("rgb", *components, "R G B: red, green and blue, 0-255")->expected(0, 3);
  color->add_option("--control", *control, "the logical colour's control byte, 0-255");
  color->add_option("--index", *index,
                    "look up a physical colour instead (physical to logical), 32-bit");
  color->add_flag("--mono", *mono, "ask for a monochrome bitmap as the device");
  color->callback([=, &out] {
    ColorRequest r;
    r.machine = *options;
    r.mono = *mono;
    if (!index->empty()) {
      if (!components->empty())
        throw CLI::ValidationError("--index", "takes no R G B: it looks up a physical colour");
      r.index = parseNumber(*index, 0xFFFFFFFFu, "--index");
    } else {
      if (components->size() != 3)
        throw CLI::ValidationError("R G B", "give three components, or --index N");
      r.red = static_cast<uint8_t>(parseNumber((*components)[0], 255, "R"));
      r.green = static_cast<uint8_t>(parseNumber((*components)[1], 255, "G"));
      r.blue = static_cast<uint8_t>(parseNumber((*components)[2], 255, "B"));
      r.control = static_cast<uint8_t>(parseNumber(*control, 255, "--control"));
    }
    runColor(r, out);
  });
}

}  // namespace orvane::tools
