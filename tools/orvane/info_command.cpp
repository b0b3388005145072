#include "tools/orvane/info_command.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include "gdi/session.h"

namespace orvane::tools {

namespace {

struct Field {
  const char* name;
  int offset;
  int values;  // 1, or 2 for the mapping pairs
  bool isSigned;
};

// The named fields of GDIINFO in record order; bit-field words print unsigned.
constexpr Field kFields[] = {
    {"dpVersion", 0, 1, false},        {"dpTechnology", 2, 1, true},
    {"dpHorzSize", 4, 1, true},        {"dpVertSize", 6, 1, true},
    {"dpHorzRes", 8, 1, true},         {"dpVertRes", 10, 1, true},
    {"dpBitsPixel", 12, 1, true},      {"dpPlanes", 14, 1, true},
    {"dpNumBrushes", 16, 1, true},     {"dpNumPens", 18, 1, true},
    {"dpNumFonts", 22, 1, true},       {"dpNumColors", 24, 1, true},
    {"dpDEVICEsize", 26, 1, true},     {"dpCurves", 28, 1, false},
    {"dpLines", 30, 1, false},         {"dpPolygonals", 32, 1, false},
    {"dpText", 34, 1, false},          {"dpClip", 36, 1, false},
    {"dpRaster", 38, 1, false},        {"dpAspectX", 40, 1, true},
    {"dpAspectY", 42, 1, true},        {"dpAspectXY", 44, 1, true},
    {"dpStyleLen", 46, 1, true},       {"dpMLoWin", 48, 2, true},
    {"dpMLoVpt", 52, 2, true},         {"dpMHiWin", 56, 2, true},
    {"dpMHiVpt", 60, 2, true},         {"dpELoWin", 64, 2, true},
    {"dpELoVpt", 68, 2, true},         {"dpEHiWin", 72, 2, true},
    {"dpEHiVpt", 76, 2, true},         {"dpTwpWin", 80, 2, true},
    {"dpTwpVpt", 84, 2, true},         {"dpLogPixelsX", 88, 1, true},
    {"dpLogPixelsY", 90, 1, true},     {"dpDCManage", 92, 1, false},
    {"dpPalColors", 104, 1, true},     {"dpPalReserved", 106, 1, true},
    {"dpPalResolution", 108, 1, true},
};

std::string hexWord(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%Xh", v);
  return buf;
}

}  // namespace

void runInfo(const MachineOptions& options, std::ostream& out) {
  gdi::Session s(options.build, options.config(), gdi::Startup::LoadOnly);
  auto& m = s.machine();
  const auto& calls = m.kernelServices().procAddressCalls();
  const api::FarPtr enable = s.entry(gdi::ordinal::kEnable);
  const size_t before = calls.size();
  const api::FarPtr record = s.allocate(sizeof(driver::GDIINFO));
  const uint32_t size =
      m.callFar(enable, {record, uint16_t{1}, api::FarPtr{}, api::FarPtr{}, api::FarPtr{}});
  if (size == 0) throw std::runtime_error(gdi::capabilityRefusal(options.build, options.config()));
  const size_t after = calls.size();

  const auto& console = m.board().console();
  const int rows = console.cursorRow() + (console.cursorColumn() > 0 ? 1 : 0);
  for (int row = 0; row < rows; ++row) out << console.line(row) << "\n";

  const uint8_t* info = m.memory().span(record, sizeof(driver::GDIINFO));
  for (const Field& f : kFields) {
    out << f.name;
    for (int k = 0; k < f.values; ++k) {
      const uint16_t word =
          static_cast<uint16_t>(info[f.offset + 2 * k] | info[f.offset + 2 * k + 1] << 8);
      out << ' ';
      if (f.isSigned)
        out << static_cast<int16_t>(word);
      else
        out << word;
    }
    out << "\n";
  }

  const auto gdiInfo = m.memory().load<driver::GDIINFO>(record);
  out << "depth " << gdiInfo.dpBitsPixel * gdiInfo.dpPlanes << "\n";
  s.requestGdiInfo();
  s.enableDevice();
  out << "mode " << hexWord(m.board().mode()) << "\n";
  out << "bound";
  for (size_t i = before; i < after; ++i) out << ' ' << calls[i].ordinal;
  out << "\n";
  out << "description " << m.modules().byHandle(s.module())->description << "\n";
}

void addInfoCommand(CLI::App& app, std::ostream& out) {
  CLI::App* info = app.add_subcommand("info", "Show what a build reports to Windows on a machine");
  auto options = std::make_shared<MachineOptions>();
  options->addTo(*info);
  info->callback([options, &out] { runInfo(*options, out); });
}

}  // namespace orvane::tools
