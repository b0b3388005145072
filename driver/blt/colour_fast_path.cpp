/*
 * Tests a ROP3 index against a fixed list; the drawing entry reports 0 without touching its
 * arguments.
 */
#include "driver/blt/colour_fast_path.h"

#include <algorithm>
#include <array>

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// Keep the size equal to the list: spare slots become 00h, itself a listed code.
constexpr std::array<uint8_t, 17> kServed = {0x00, 0xFF, 0x55, 0xF0, 0x0F, 0x5A, 0xCC, 0x33, 0xEE,
                                             0x88, 0x66, 0x44, 0x11, 0xBB, 0x22, 0xC0, 0xFB};

}  // namespace

bool ColourFastPathServes(uint8_t rop3) {
  return std::find(kServed.begin(), kServed.end(), rop3) != kServed.end();
}

uint16_t ColourFastPath(Driver&, BitBltRecord&) {
  return 0;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
