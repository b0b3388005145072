#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gdi/session.h"
#include "platform/board/frame.h"

// The colours behind the screen's indices: what the DAC shows for each, the logical colour
// GDI holds for it, and whether Windows reserves it. `orvane palette` prints it, `dump dac`
// and the report page use it.
namespace orvane::tools {

struct PaletteRow {
  int index = 0;
  board::Rgb dac;                     // as the monitor shows it (6-bit components widened)
  uint8_t dac6[3] = {0, 0, 0};        // the DAC's own 6-bit components
  std::optional<board::Rgb> logical;  // GDI's colour for the index
  bool reserved = false;
};

// The indices the screen uses: 256 at 8 bits a pixel, 16 at 4; none in drv32k, whose pixels
// are colours of their own.
std::vector<PaletteRow> paletteRows(gdi::Session& session);

// Lines `index  DAC #RRGGBB (r g b)  GDI #RRGGBB  reserved`, after a heading.
std::string paletteText(const std::vector<PaletteRow>& rows);

// The DAC's 256 entries as its 768 6-bit components, red, green, blue of each in index order.
std::vector<uint8_t> dacBytes(gdi::Session& session);

// A swatch: one square a row, 16 to a line, each in its DAC colour, GDI's colour in a band at
// its foot when the two differ; reserved entries framed in white.
board::Frame paletteSwatch(const std::vector<PaletteRow>& rows);

}  // namespace orvane::tools
