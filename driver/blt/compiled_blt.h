#pragma once

#include <cstdint>

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// CompiledBlt: the routine built for one memory-to-memory call from its ROP3 and operand
// geometry. It reads BITBLT's working record (surfaces, class, Rop3Table word, operation word,
// direction, edge masks, source phase, preload and carry masks, pattern pointer and phase) at
// `record`, the record's far address on the stack.
// Not built yet: it draws nothing and returns 0, which BITBLT passes on.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// 1 when drawn, 0 when not (also when the stack is too short for the routine).
uint16_t CompiledBlt(Driver& d, BitBltRecord& rec, api::FarPtr record);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
