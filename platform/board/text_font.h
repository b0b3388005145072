#pragma once

#include <cstdint>

namespace orvane::board {

// The text screen's font: eight rows of eight pixels per character, most significant bit
// leftmost.
const uint8_t* glyphRows(char c);

}  // namespace orvane::board
