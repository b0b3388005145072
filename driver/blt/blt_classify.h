#pragma once

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

// BITBLT's classification of its operands: each one's BltSurface, copied from its header,
// and the class bits that follow from them.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

BltSurface surfaceOf(Driver& d, api::FarPtr device);

// Fills the record's surfaces (the source only when the ROP3 uses it) and BltClass bits 0-3
// and 7 from its device pointers, keeping bits 4 and 5; with bit 7 it captures the DRAWMODE
// colours of the conversion.
void classifyOperands(Driver& d, BitBltRecord& r);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
