#pragma once

#include <cstdint>
#include <optional>

namespace orvane::board {

enum class ScreenFormat : uint8_t { Text, Indexed4, Indexed8, Direct15 };

// One display mode of the video BIOS: the visible screen and the engine grid behind it.
struct ModeInfo {
  uint16_t number = 3;
  int width = 640;  // visible pixels (text mode: the rendered frame)
  int height = 400;
  ScreenFormat format = ScreenFormat::Text;
  int gridWidth = 1024;  // engine pixels per row
  int gridHeight = 1024;
  int gridBitsPerPixel = 8;
};

// The mode as this board can show it, or nothing when the number is unknown or the video
// memory cannot hold the visible screen.
std::optional<ModeInfo> findMode(uint16_t number, uint32_t videoMemoryBytes);

}  // namespace orvane::board
