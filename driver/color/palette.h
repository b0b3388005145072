#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

// The palette entries of the S3 builds; the 32768-colour build has no hardware palette.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// SETPALETTE(start, count, lpPalette): entries of red, green, blue, flags into the DAC.
uint32_t SETPALETTE(api::CallContext& ctx);
// GETPALETTE(start, count, lpPalette): DAC entries out as red, green, blue (flags untouched).
uint32_t GETPALETTE(api::CallContext& ctx);
// SETPALTRANS(lpTranslate): 256 16-bit hardware indices for the logical ones, or null.
uint32_t SETPALTRANS(api::CallContext& ctx);
// GETPALTRANS(lpTranslate): the translation as 256 16-bit entries.
uint32_t GETPALTRANS(api::CallContext& ctx);

class Driver;
// The switch back from a DOS program: the entries GDI set while away go into the DAC.
void WritePendingPaletteEntries(Driver& d);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
