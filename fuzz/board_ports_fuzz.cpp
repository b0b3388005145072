// Any stream of port accesses, however wrong, must leave the board in one piece: no access
// outside video memory, no endless loop. Lenient streams record violations and go on; strict
// ones end at the first.
#include <cstddef>
#include <cstdint>

#include "fuzz/port_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvane::fuzz::runPortStream({data, size});
  return 0;
}
