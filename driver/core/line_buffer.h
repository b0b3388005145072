#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"

// The line buffer UPDATECOLORS and SCANLR work a row of pixels in. It is the large-font
// directory of text's glyph cache, lent out, which is why a borrower gives up the large glyphs
// (kLargeGlyphsInBand); text/line_buffer.cpp lends it, so that colour and output need not know
// text's state.
namespace orvane::driver {

inline constexpr int kLineBufferBytes = 1536;

// The glyph cache's bit of scratchBandFlags (bit 0 is the save-under store's kSsbOwnsRows):
// set while large glyphs are in the band and their directory is whole; a borrower clears it.
inline constexpr uint16_t kLargeGlyphsInBand = 0x0002;

}  // namespace orvane::driver

namespace orvane::driver::inline ORVANE_BUILD_NAME {

class Driver;

// The buffer's kLineBufferBytes bytes in the data segment.
uint8_t* LineBuffer(Driver& d);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
