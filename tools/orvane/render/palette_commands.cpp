// The hardware palette of a palette device (256 colours).
#include <vector>

#include "gdi/dib.h"
#include "tools/orvane/render/command_table.h"
#include "tools/orvane/render/renderer.h"
#include "tools/orvane/render/script_error.h"

namespace orvane::tools::render {

namespace {

// Turns a script line into an action that loads a run of hardware palette entries. Parsing checks
// the device and the range and packs the colours into bytes. The action runs later with a
// Renderer: it copies the bytes into the machine's memory, calls SetPalette there and then hands
// the same colours to GDI.
constexpr int kPaletteSize = 256;

Action parsePalette(Arguments& args, ParseContext& context) {
  if (!context.device().palette())
    throw ScriptError("palette: expected a palette device (256 colours); this one has " +
                      std::string(context.device().depth == 4 ? "16" : "32768") + " colours");
  const int start = static_cast<int>(args.integer("START, a palette index", 0, kPaletteSize - 1));
  // PALETTEENTRY: red, green, blue, flags.
  std::vector<uint8_t> entries;
  do {
    // Four bytes are stored per colour, so the size over 4 counts the colours read so far. With
    // START 254, two colours fill 254 and 255; a third word finds 254 + 2 == 256 and is refused.
    if (start + static_cast<int>(entries.size() / 4) == kPaletteSize) {
      args.word("R G B");
      args.expected("the end of the line: the palette ends at index 255");
    }
    // Red sits in the low byte, so 0x00332211 is stored as 11 22 33 00.
    const uint32_t c = args.color();
    entries.insert(entries.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c >> 16), 0});
  } while (!args.atEnd());
  return [start, entries = std::move(entries)](Renderer& r) {
    gdi::Session& s = r.session();
    const auto bytes = static_cast<uint32_t>(entries.size());
    const api::FarPtr record = s.allocate(bytes);
    std::copy(entries.begin(), entries.end(), s.machine().memory().span(record, bytes));
    s.call(gdi::ordinal::kSetPalette,
           {static_cast<uint16_t>(start), static_cast<uint16_t>(bytes / 4), record});
    // The colours for GDI below come from entries, not from this record, so it can go as soon as
    // the call returns.
    s.machine().kernel().GlobalFree(record.selector());
    // GDI knows what it realized: DIB colours are matched against it from now on.
    std::vector<system::GdiStandIn::Rgb> rgb;
    for (size_t i = 0; i < entries.size(); i += 4)
      rgb.push_back({entries[i], entries[i + 1], entries[i + 2]});
    gdi::setGdiPaletteEntries(s, start, rgb);
  };
}

}  // namespace

void addPaletteCommands(CommandTable& table) {
  table.add({"palette", "palette START R G B [R G B ...]",
             "sets hardware palette entries from START on (SETPALETTE; 256 colours only)",
             parsePalette});
}

}  // namespace orvane::tools::render
