#pragma once

#include <array>
#include <cstdint>

#include "driver/bitmaps/dib_format.h"
#include "driver/core/driver.h"
#include "driver/core/records.h"
#include "driver/hicolor/color15.h"
#include "driver/hicolor/dib15_state.h"

// The colours of DIBs in the 32768-colour build: the set tables built per call from a DIB's
// colour table, and the fixed tables a get reduces 16-bit pixels to.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// T16 and L from the entries the colour table holds (biClrUsed when below the format's count); the
// values past them are 0. The caller has checked that the table lies inside its object.
void BuildSetTables15(Driver& d, const DibFormat& f, SetTables15& t);

namespace reduce {

constexpr uint8_t red5(uint16_t v) {
  return (v >> 10) & 31;
}
constexpr uint8_t green5(uint16_t v) {
  return (v >> 5) & 31;
}
constexpr uint8_t blue5(uint16_t v) {
  return v & 31;
}

// A 5-bit component's level in the 16-colour table: 0 up to 7, 1 from 8 to 23, 2 from 24 on.
constexpr int level16(int c) {
  return (16 * c + 129) >> 8;
}

// The 256-colour table's parts of each component: red and green in eight levels, blue in
// four, the 5-bit value taken as an 8-bit one. Arithmetic rather than lookups, so that a scan
// of them vectorizes.
constexpr int level8(int c) {
  return (7 * c * 8 + 129) >> 8;
}
constexpr int level4(int c) {
  return (3 * c * 8 + 129) >> 8;
}

}  // namespace reduce

// A 16-bit pixel as an index of the 16-entry read-back table: 8 (light grey) when all three
// components lie in 24-27, else intensity when any level is 2, and each component present
// from level 1.
constexpr uint8_t Reduce16(uint16_t v) {
  const int r = reduce::red5(v), g = reduce::green5(v), b = reduce::blue5(v);
  if ((r >> 2) == 6 && (g >> 2) == 6 && (b >> 2) == 6) return 8;
  const int lr = reduce::level16(r), lg = reduce::level16(g), lb = reduce::level16(b);
  const int bright = (lr == 2 || lg == 2 || lb == 2) ? 1 : 0;
  return static_cast<uint8_t>(8 * bright + 4 * (lb > 0) + 2 * (lg > 0) + (lr > 0));
}

// A 16-bit pixel as an index of the 256-entry read-back table.
constexpr uint8_t Reduce256(uint16_t v) {
  return static_cast<uint8_t>(reduce::level8(reduce::red5(v)) * 32 +
                              reduce::level8(reduce::green5(v)) * 4 +
                              reduce::level4(reduce::blue5(v)));
}

// Entries of the colour table a get writes: 2, 16 or 256 (none for 24 bits).
constexpr int ReadBackEntries(int bitCount) {
  return bitCount == 24 ? 0 : 1 << bitCount;
}
// Entry i of that table: black and white for 1 bit; from a 16-bit bitmap the 16- or 256-entry
// read-back table; from a monochrome one all black but the last, white.
RGBQUAD ReadBackColor(int bitCount, bool monoBitmap, int i);
// Writes the table at the header's biSize; the caller has checked the room.
void WriteReadBackTable(Driver& d, const DibFormat& f, bool monoBitmap);

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
