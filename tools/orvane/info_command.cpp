/*
 * Loads a driver build on an emulated machine, has its Enable entry fill a GDIINFO record and
 * prints what came back. The console text left by loading and asking comes first, then the record
 * field by field with the flag words spelled out. Only after that is the device enabled, because
 * the mode can be read from the board only then. The field table drives the printing and the flag
 * table is looked up by field name, so the names in both must match.
 */
#include "tools/orvane/info_command.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "gdi/session.h"

namespace orvane::tools {

namespace {

// Offsets are in bytes from the start of the record, and each value is a 16-bit word.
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

// The value is the mask itself, not a bit number.
struct Bit {
  uint16_t value;
  const char* name;
};
// An initializer_list does not own its elements. The table is initialised in place at namespace
// scope, which keeps them alive as long as the table.
struct FlagField {
  const char* field;
  std::initializer_list<Bit> bits;
};

// The capability bits by the names Windows gives them, for the flag words.
const FlagField kFlagFields[] = {
    {"dpCurves",
     {{0x01, "CC_CIRCLES"}, {0x02, "CC_PIE"}, {0x04, "CC_CHORD"}, {0x08, "CC_ELLIPSES"},
      {0x10, "CC_WIDE"}, {0x20, "CC_STYLED"}, {0x40, "CC_WIDESTYLED"}, {0x80, "CC_INTERIORS"}}},
    {"dpLines",
     {{0x02, "LC_POLYLINE"}, {0x04, "LC_MARKER"}, {0x08, "LC_POLYMARKER"}, {0x10, "LC_WIDE"},
      {0x20, "LC_STYLED"}, {0x40, "LC_WIDESTYLED"}, {0x80, "LC_INTERIORS"}}},
    {"dpPolygonals",
     {{0x01, "PC_POLYGON"}, {0x02, "PC_RECTANGLE"}, {0x04, "PC_WINDPOLYGON"},
      {0x08, "PC_SCANLINE"}, {0x10, "PC_WIDE"}, {0x20, "PC_STYLED"}, {0x40, "PC_WIDESTYLED"},
      {0x80, "PC_INTERIORS"}}},
    {"dpText",
     {{0x0001, "TC_OP_CHARACTER"}, {0x0002, "TC_OP_STROKE"}, {0x0004, "TC_CP_STROKE"},
      {0x0008, "TC_CR_90"}, {0x0010, "TC_CR_ANY"}, {0x0020, "TC_SF_X_YINDEP"},
      {0x0040, "TC_SA_DOUBLE"}, {0x0080, "TC_SA_INTEGER"}, {0x0100, "TC_SA_CONTIN"},
      {0x0200, "TC_EA_DOUBLE"}, {0x0400, "TC_IA_ABLE"}, {0x0800, "TC_UA_ABLE"},
      {0x1000, "TC_SO_ABLE"}, {0x2000, "TC_RA_ABLE"}, {0x4000, "TC_VA_ABLE"},
      {0x8000, "TC_RESERVED"}}},
    {"dpClip", {{0x01, "CP_RECTANGLE"}, {0x02, "CP_REGION"}}},
    {"dpRaster",
     {{0x0001, "RC_BITBLT"}, {0x0002, "RC_BANDING"}, {0x0004, "RC_SCALING"},
      {0x0008, "RC_BITMAP64"}, {0x0010, "RC_GDI20_OUTPUT"}, {0x0020, "RC_GDI20_STATE"},
      {0x0040, "RC_SAVEBITMAP"}, {0x0080, "RC_DI_BITMAP"}, {0x0100, "RC_PALETTE"},
      {0x0200, "RC_DIBTODEV"}, {0x0400, "RC_BIGFONT"}, {0x0800, "RC_STRETCHBLT"},
      {0x1000, "RC_FLOODFILL"}, {0x2000, "RC_STRETCHDIB"}, {0x4000, "RC_OP_DX_OUTPUT"},
      {0x8000, "RC_DEVBITS"}}},
    {"dpDCManage", {{0x01, "DC_SPDEVICE"}, {0x02, "DC_1PDEVICE"}, {0x04, "DC_IGNOREDFNP"}}},
};

// "  (NAME NAME ...)" for a flag word's set bits, a bit without a name in hexadecimal.
std::string flagNames(const char* field, uint16_t word) {
  for (const FlagField& f : kFlagFields) {
    // Compared as text, because two equal literals need not share an address. A field without an
    // entry falls through to an empty string.
    if (std::string_view(f.field) != field) continue;
    std::string names;
    // Starts as the whole word and loses each bit that has a name, so what remains is printed as
    // numbers.
    uint16_t left = word;
    for (const Bit& b : f.bits)
      if (word & b.value) {
        names += (names.empty() ? "" : " ") + std::string(b.name);
        left = static_cast<uint16_t>(left & ~b.value);
      }
    // For dpLines a word of 0003h gives "  (LC_POLYLINE 1h)": bit 02h has a name there and bit 01h
    // has none.
    for (int bit = 0; bit < 16; ++bit)
      if (left & (1u << bit)) {
        // The longest text is "8000h", five characters and the terminator.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%Xh", 1u << bit);
        names += (names.empty() ? "" : " ") + std::string(hex);
      }
    return names.empty() ? std::string() : "  (" + names + ")";
  }
  return {};
}

// At most "FFFFh", which fits the buffer with its terminator.
std::string hexWord(uint16_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%Xh", v);
  return buf;
}

}  // namespace

void runInfo(const MachineOptions& options, std::ostream& out) {
  gdi::Session s(options.build, options.config(), gdi::Startup::LoadOnly);
  auto& m = s.machine();
  // Held by reference, since the list grows while the driver runs; the two sizes taken below mark
  // off the part that belongs to the Enable call.
  const auto& calls = m.kernelServices().procAddressCalls();
  const api::FarPtr enable = s.entry(gdi::ordinal::kEnable);
  const size_t before = calls.size();
  const api::FarPtr record = s.allocate(sizeof(driver::GDIINFO));
  // Style 1 asks Enable only to fill in the record, not to start the device; the device type,
  // output file and data pointers are null.
  const uint32_t size =
      m.callFar(enable, {record, uint16_t{1}, api::FarPtr{}, api::FarPtr{}, api::FarPtr{}});
  // A size of 0 is taken as a refusal, and the record is then not read.
  if (size == 0) throw std::runtime_error(gdi::capabilityRefusal(options.build, options.config()));
  // Taken before the session's own requests further down, whose look-ups must not appear in the
  // "bound" line.
  const size_t after = calls.size();

  const auto& console = m.board().console();
  // The cursor's row counts the finished lines, and a line begun but not ended adds one: row 2,
  // column 0 prints two lines, row 2, column 5 prints three.
  const int rows = console.cursorRow() + (console.cursorColumn() > 0 ? 1 : 0);
  for (int row = 0; row < rows; ++row) out << console.line(row) << "\n";

  const uint8_t* info = m.memory().span(record, sizeof(driver::GDIINFO));
  for (const Field& f : kFields) {
    out << f.name;
    // A pair is two words in a row: dpMLoWin prints the words at offsets 48 and 50.
    for (int k = 0; k < f.values; ++k) {
      // Words are stored low byte first: the bytes 00h 04h make 0400h, which is 1024.
      const uint16_t word =
          static_cast<uint16_t>(info[f.offset + 2 * k] | info[f.offset + 2 * k + 1] << 8);
      out << ' ';
      // The same bits read differently: FFFFh prints as -1 when signed and as 65535 when not.
      if (f.isSigned)
        out << static_cast<int16_t>(word);
      else
        out << word;
      if (f.values == 1) out << flagNames(f.name, word);
    }
    out << "\n";
  }

  const auto gdiInfo = m.memory().load<driver::GDIINFO>(record);
  // The depth is the product because a driver may spread a pixel over planes: 1 bit on 4 planes
  // and 4 bits on 1 plane both give 4.
  out << "depth " << gdiInfo.dpBitsPixel * gdiInfo.dpPlanes << "\n";
  // The session was started with LoadOnly, so the device has to be enabled here before the board's
  // mode means anything.
  s.requestGdiInfo();
  s.enableDevice();
  out << "mode " << hexWord(m.board().mode()) << "\n";
  out << "bound";
  // Prints the ordinals of the calls from `before` up to, but not including, `after`.
  for (size_t i = before; i < after; ++i) out << ' ' << calls[i].ordinal;
  out << "\n";
  out << "description " << m.modules().byHandle(s.module())->description << "\n";
}

void addInfoCommand(CLI::App& app, std::ostream& out) {
  CLI::App* info = app.add_subcommand("info", "Show what a build reports to Windows on a machine");
  // The callback runs during parsing, after this function has returned, so it shares ownership of
  // the options. `out` is held by reference and must live until then.
  auto options = std::make_shared<MachineOptions>();
  options->addTo(*info);
  info->callback([options, &out] { runInfo(*options, out); });
}

}  // namespace orvane::tools
