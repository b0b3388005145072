#pragma once

#include "driver/blt/blt_record.h"
#include "driver/core/driver.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// prepareMemoryPattern: stages the brush pattern the memory-to-memory paths read in the
// record (rec.pattern, addressed by rec.patternPointer) and returns the brush's flag byte in
// rec.brushFlags. A monochrome destination gets 8 row bytes (leftmost pixel in the most
// significant bit), a colour destination 64 index bytes, row after row. Fails for a null or
// hollow brush, and for a monochrome pattern brush without a DRAWMODE to colour it.
// `record` is the record's far address, for the pattern pointer.
bool prepareMemoryPattern(Driver& d, api::FarPtr brush, api::FarPtr drawMode, bool dstColor,
                          api::FarPtr record, BitBltRecord& rec);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
