#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::fuzz {

// One starting input of the port-stream fuzz target: a real command sequence, made the way a
// careful driver makes it (a wait before every burst of register writes), in strict mode.
struct CorpusInput {
  std::string name;  // the file name in fuzz/corpus/board_ports
  std::vector<uint8_t> bytes;
  bool violates = false;  // made to break the queue contract, so strict mode ends it
};

// Fills, copies, host transfers both ways, the pattern port, lines, palette and cursor
// writes, every mode, byte-wide register writes and one strict-mode violation.
std::vector<CorpusInput> boardPortsCorpus();

}  // namespace orvane::fuzz
