#pragma once

#include <cstdint>

namespace orvane::reference {

// The sixteen engine mixes as truth tables read off the register description: bit
// (2*S + D) of the entry is the result for one bit of S and one bit of D.
//   S D : 00 01 10 11  -> table bits 0..3
inline constexpr uint8_t kMixTruthTable[16] = {
    0b0101,  // 0 not D
    0b0000,  // 1 zero
    0b1111,  // 2 one
    0b1010,  // 3 D
    0b0011,  // 4 not S
    0b0110,  // 5 S xor D
    0b1001,  // 6 not (S xor D)
    0b1100,  // 7 S
    0b0111,  // 8 not S or not D
    0b1011,  // 9 D or not S
    0b1101,  // A not D or S
    0b1110,  // B S or D
    0b1000,  // C S and D
    0b0100,  // D not D and S
    0b0010,  // E D and not S
    0b0001,  // F not S and not D
};

// Bit by bit over `bits` bits.
inline uint8_t referenceMix(int code, uint8_t s, uint8_t d, int bits = 8) {
  uint8_t out = 0;
  for (int i = 0; i < bits; ++i) {
    const int sb = (s >> i) & 1, db = (d >> i) & 1;
    if ((kMixTruthTable[code] >> (2 * sb + db)) & 1) out = static_cast<uint8_t>(out | (1u << i));
  }
  return out;
}

}  // namespace orvane::reference
