/*
 * Reads the board's DAC next to the logical colours GDI holds and shows the two as a text table or
 * a picture. paletteRows gathers the data once and both outputs work from its rows alone; an empty
 * list stands for a screen without a palette. dacBytes goes to the board directly.
 */
#include "tools/orvane/palette_table.h"

#include <cstdio>

#include "gdi/dib.h"
#include "gdi/system_colors.h"
#include "platform/board/scan_out.h"

namespace orvane::tools {

std::vector<PaletteRow> paletteRows(gdi::Session& session) {
  const int depth = session.gdiInfo().dpBitsPixel * session.gdiInfo().dpPlanes;
  // 4 bits give 16 rows and 8 bits give 256; other depths have no palette to list.
  if (depth != 4 && depth != 8) return {};
  const board::S3Board& board = session.machine().board();
  const int count = 1 << depth;
  std::vector<PaletteRow> rows(static_cast<size_t>(count));
  // The position in this list is the screen index, so the order of the pushes matters. At 16
  // colours the entries outside that set are skipped and the later ones move up.
  std::vector<board::Rgb> logical;
  if (depth == 8) {
    for (const auto& c : gdi::gdiPalette(session)) logical.push_back({c.r, c.g, c.b});
  } else {
    for (int i = 0; i < gdi::kSystemColorCount; ++i)
      if (gdi::inSixteenColors(i))
        logical.push_back({gdi::kSystemColors[i].red, gdi::kSystemColors[i].green,
                           gdi::kSystemColors[i].blue});
  }
  for (int i = 0; i < count; ++i) {
    PaletteRow& r = rows[static_cast<size_t>(i)];
    r.index = i;
    const board::DacEntry e = board.dacEntry(i);
    // The raw 6-bit values are kept for the table, while the widened ones can be compared with
    // GDI's 8-bit colours.
    r.dac6[0] = e.red;
    r.dac6[1] = e.green;
    r.dac6[2] = e.blue;
    r.dac = {board::expandComponent6(e.red), board::expandComponent6(e.green),
             board::expandComponent6(e.blue)};
    // If the list is shorter than the palette, the remaining rows have no logical colour and print
    // as "-".
    if (static_cast<size_t>(i) < logical.size()) r.logical = logical[static_cast<size_t>(i)];
    // At 16 colours every entry is a system colour; at 256 the ten at each end.
    r.reserved = depth == 4 || i < 10 || i >= 246;
  }
  return rows;
}

namespace {

std::string rgbText(board::Rgb c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return text;
}

}  // namespace

std::string paletteText(const std::vector<PaletteRow>& rows) {
  if (rows.empty()) return "no palette: the screen's pixels are 5-5-5 colours of their own\n";
  std::string out = "index  DAC      (6-bit)   GDI      reserved\n";
  for (const PaletteRow& r : rows) {
    char line[96];
    // The temporary strings live until the end of this statement, so their c_str() pointers hold
    // for the call. The dash is padded to seven characters, the width of "#RRGGBB", to keep the
    // columns aligned.
    std::snprintf(line, sizeof line, "%5d  %s (%2d %2d %2d)  %s  %s\n", r.index, rgbText(r.dac).c_str(),
                  r.dac6[0], r.dac6[1], r.dac6[2],
                  r.logical ? rgbText(*r.logical).c_str() : "-      ", r.reserved ? "yes" : "no");
    out += line;
  }
  return out;
}

// Returns all 256 entries whatever the depth, 768 bytes in red, green, blue order, each still a
// raw DAC value.
std::vector<uint8_t> dacBytes(gdi::Session& session) {
  const board::S3Board& board = session.machine().board();
  std::vector<uint8_t> out;
  out.reserve(768);
  for (int i = 0; i < 256; ++i) {
    const board::DacEntry e = board.dacEntry(i);
    out.push_back(e.red);
    out.push_back(e.green);
    out.push_back(e.blue);
  }
  return out;
}

board::Frame paletteSwatch(const std::vector<PaletteRow>& rows) {
  constexpr int kCell = 24, kPerLine = 16, kBand = 6;
  board::Frame f;
  // Rounds up, so a last line that is not full still gets its space; an empty list gives one blank
  // line of cells.
  const int lines = rows.empty() ? 1 : (static_cast<int>(rows.size()) + kPerLine - 1) / kPerLine;
  f.width = kPerLine * kCell;
  f.height = lines * kCell;
  // This grey stays visible as a one-pixel edge around each cell, because the loops below leave
  // out the outermost pixels.
  f.bytes.assign(static_cast<size_t>(f.width) * f.height * 3, 0x40);
  for (const PaletteRow& r : rows) {
    const int x0 = (r.index % kPerLine) * kCell, y0 = (r.index / kPerLine) * kCell;
    const bool differs = r.logical && !(*r.logical == r.dac);
    for (int y = 1; y < kCell - 1; ++y)
      for (int x = 1; x < kCell - 1; ++x) {
        const bool frame = r.reserved && (x == 1 || y == 1 || x == kCell - 2 || y == kCell - 2);
        // The band covers rows 17 to 22 of the cell and shows GDI's colour below the DAC's. The
        // white frame of a reserved entry is drawn over it.
        const bool band = differs && y >= kCell - 1 - kBand;
        f.set(x0 + x, y0 + y, frame ? board::Rgb{255, 255, 255} : band ? *r.logical : r.dac);
      }
  }
  return f;
}

}  // namespace orvane::tools
