/*
 * Keeps each register as a sixteen-bit word that starts at zero and works out the byte halves on
 * demand, so a change to a word shows at once in its halves, and two images compare equal field by
 * field.
 */
#pragma once

#include <cstdint>

namespace orvane::api {

// The register image of a software interrupt or an interrupt handler.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  uint16_t si = 0, di = 0, bp = 0;
  uint16_t ds = 0, es = 0;
  bool carry = false;

  static constexpr uint8_t lo(uint16_t r) { return static_cast<uint8_t>(r); }
  static constexpr uint8_t hi(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
  // make(0x12, 0x34) gives 0x1234, and make(hi(r), lo(r)) gives back r.
  static constexpr uint16_t make(uint8_t h, uint8_t l) { return static_cast<uint16_t>(h << 8 | l); }

  uint8_t al() const { return lo(ax); }
  uint8_t ah() const { return hi(ax); }
  uint8_t bl() const { return lo(bx); }
  uint8_t bh() const { return hi(bx); }
  uint8_t cl() const { return lo(cx); }
  uint8_t ch() const { return hi(cx); }
  uint8_t dl() const { return lo(dx); }
  uint8_t dh() const { return hi(dx); }

  friend bool operator==(const Regs&, const Regs&) = default;
};

}  // namespace orvane::api
