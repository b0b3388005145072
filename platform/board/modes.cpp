/*
 * Looks a mode number up in a fixed table and lays its screen out on a pixel grid sized to the
 * video memory. The table gives the visible size and format; the format picks the grid, whose
 * height is then cut to the rows that memory holds. An unknown number, or a graphics screen larger
 * than its grid, yields nullopt.
 */
#include "platform/board/modes.h"

namespace orvane::board {

namespace {

struct ModeRow {
  uint16_t number;
  int width, height;
  ScreenFormat format;
};

constexpr ModeRow kModes[] = {
    {0x003, 640, 400, ScreenFormat::Text},       {0x201, 640, 480, ScreenFormat::Indexed8},
    {0x202, 800, 600, ScreenFormat::Indexed4},   {0x203, 800, 600, ScreenFormat::Indexed8},
    {0x204, 1024, 768, ScreenFormat::Indexed4},  {0x205, 1024, 768, ScreenFormat::Indexed8},
    {0x206, 1280, 1024, ScreenFormat::Indexed4}, {0x301, 640, 480, ScreenFormat::Direct15},
};

}  // namespace

std::optional<ModeInfo> findMode(uint16_t number, uint32_t videoMemoryBytes) {
  for (const ModeRow& row : kModes) {
    if (row.number != number) continue;
    ModeInfo mode;
    mode.number = row.number;
    mode.width = row.width;
    mode.height = row.height;
    mode.format = row.format;
    switch (row.format) {
      case ScreenFormat::Text:
      case ScreenFormat::Indexed8:
        mode.gridWidth = 1024;
        mode.gridHeight = 1024;
        mode.gridBitsPerPixel = 8;
        break;
      case ScreenFormat::Indexed4:
        // The wide 4-bit grid needs the full megabyte; a half-size board keeps 1024 columns.
        mode.gridWidth = videoMemoryBytes >= (1u << 20) ? 2048 : 1024;
        mode.gridHeight = 1024;
        mode.gridBitsPerPixel = 4;
        break;
      case ScreenFormat::Direct15:
        // Low bytes at column x, high bytes at x + 1024.
        mode.gridWidth = 2048;
        mode.gridHeight = 512;
        mode.gridBitsPerPixel = 8;
        break;
    }
    const uint32_t stride = static_cast<uint32_t>(mode.gridWidth * mode.gridBitsPerPixel / 8);
    // With 512 KB, an 8-bit grid has a 1024-byte stride and so 512 rows: 640x480 fits, 800x600 is
    // refused.
    const int rows = static_cast<int>(videoMemoryBytes / stride);
    if (rows < mode.gridHeight) mode.gridHeight = rows;
    // Text skips the fit check below, but its grid height is already capped.
    if (row.format == ScreenFormat::Text) return mode;
    // The high bytes of a 640-wide Direct15 row end at column 1663, so 1664 columns are needed.
    const int columnsNeeded = row.format == ScreenFormat::Direct15 ? 1024 + row.width : row.width;
    if (mode.gridWidth < columnsNeeded || mode.gridHeight < row.height) return std::nullopt;
    return mode;
  }
  return std::nullopt;
}

}  // namespace orvane::board
