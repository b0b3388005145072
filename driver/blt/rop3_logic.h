#pragma once

#include <array>
#include <cstdint>

// Written by scripts/rop3_logic.py: the words of Rop3Table and the logic bytes they
// select. An entry's program computes its function before the negation of bit 15.
namespace orvane::driver::rop3::data {

inline constexpr std::array<uint16_t, 128> kWords = {
    0x010C,  // 00h: R := R XOR S
    0xE558,  // 01h: R := R OR D; R := R OR P
    0x699C,  // 02h: R := R OR P; R := NOT R; R := R AND D
    0xE10E,  // 03h: R := R OR P
    0x6D30,  // 04h: R := D; R := R OR P; R := NOT R; R := R AND S
    0xC526,  // 05h: R := D; R := R OR P
    0x699F,  // 06h: R := R XOR D; R := R OR P; R := R XOR P
    0xE50D,  // 07h: R := R AND D; R := R OR P
    0x69A2,  // 08h: R := NOT P; R := R AND D; R := R AND S
    0xE51C,  // 09h: R := R XOR D; R := R OR P
    0x455C,  // 0Ah: R := NOT P; R := R AND D
    0xE970,  // 0Bh: R := NOT D; R := R AND S; R := R OR P
    0x65E4,  // 0Ch: R := NOT P; R := R AND S
    0xE9A5,  // 0Dh: R := NOT S; R := R AND D; R := R OR P
    0x6958,  // 0Eh: R := R OR D; R := R OR P; R := R XOR P
    0xC20E,  // 0Fh: R := P
    0x69A8,  // 10h: R := R OR D; R := NOT R; R := R AND P
    0xA12B,  // 11h: R := R OR D
    0x6D34,  // 12h: R := D; R := R XOR P; R := R OR S; R := R XOR S
    0xE917,  // 13h: R := D; R := R AND P; R := R OR S
    0x69AB,  // 14h: R := R XOR P; R := R OR D; R := R XOR D
    0xE54C,  // 15h: R := R AND P; R := R OR D
    0x7108,  // 16h: R := R AND D; R := NOT R; R := R AND P; R := R XOR D; R := R XOR S
    0xF10D,  // 17h: R := R AND D; R := R OR P; T := D; T := T OR S; R := R AND T
    0x6D38,  // 18h: R := R XOR P; T := D; T := T XOR P; R := R AND T
    0xED3C,  // 19h: R := R AND D; R := R AND P; R := R XOR D; R := R XOR S
    0x694C,  // 1Ah: R := R AND P; R := R OR D; R := R XOR P
    0xE9AE,  // 1Bh: R := R XOR P; R := R AND D; R := R XOR S
    0x6D40,  // 1Ch: R := D; R := R AND P; R := R OR S; R := R XOR P
    0xED44,  // 1Dh: R := D; R := R XOR P; R := R AND S; R := R XOR D
    0x654D,  // 1Eh: R := R OR D; R := R XOR P
    0xE58C,  // 1Fh: R := R OR D; R := R AND P
    0x69B1,  // 20h: R := NOT S; R := R AND D; R := R AND P
    0xE934,  // 21h: R := D; R := R XOR P; R := R OR S
    0x25A5,  // 22h: R := NOT S; R := R AND D
    0xE988,  // 23h: R := NOT D; R := R AND P; R := R OR S
    0x6D48,  // 24h: R := R XOR D; T := P; T := T XOR S; R := R AND T
    0xED08,  // 25h: R := R AND D; R := NOT R; R := R AND P; R := R XOR D
    0x69B4,  // 26h: R := R AND P; R := R OR D; R := R XOR S
    0xE9B7,  // 27h: R := R XOR P; R := R AND D; R := R XOR P
    0x65AE,  // 28h: R := R XOR P; R := R AND D
    0xED4C,  // 29h: R := R AND P; R := R OR D; R := R XOR P; R := R XOR S
    0x693C,  // 2Ah: R := R AND D; R := R AND P; R := R XOR D
    0xF112,  // 2Bh: R := R OR P; T := P; T := T XOR S; T := T AND D; R := R XOR T
    0x69BA,  // 2Ch: R := R OR D; R := R AND P; R := R XOR S
    0xE9BD,  // 2Dh: R := NOT S; R := R AND D; R := R XOR P
    0x6D50,  // 2Eh: R := D; R := R XOR P; R := R OR S; R := R XOR P
    0xE990,  // 2Fh: R := NOT D; R := R OR S; R := R AND P
    0x65D5,  // 30h: R := NOT S; R := R AND P
    0xE95C,  // 31h: R := NOT P; R := R AND D; R := R OR S
    0x69C0,  // 32h: R := R OR D; R := R OR P; R := R XOR S
    0xA000,  // 33h: none
    0x69C3,  // 34h: R := R AND D; R := R OR P; R := R XOR S
    0xE9C6,  // 35h: R := R XOR D; R := R AND P; R := R XOR D
    0x69C9,  // 36h: R := D; R := R OR P; R := R XOR S
    0xE926,  // 37h: R := D; R := R OR P; R := R AND S
    0x6D54,  // 38h: R := D; R := R OR P; R := R AND S; R := R XOR P
    0xE9CC,  // 39h: R := NOT P; R := R AND D; R := R XOR S
    0x69CF,  // 3Ah: R := R XOR D; R := R OR P; R := R XOR S
    0xE980,  // 3Bh: R := NOT D; R := R OR P; R := R AND S
    0x611B,  // 3Ch: R := R XOR P
    0xED58,  // 3Dh: R := R OR D; R := R OR P; R := R XOR P; R := R XOR S
    0x6D5C,  // 3Eh: R := NOT P; R := R AND D; R := R OR S; R := R XOR P
    0xE10A,  // 3Fh: R := R AND P
    0x69D2,  // 40h: R := NOT D; R := R AND P; R := R AND S
    0xE52A,  // 41h: R := R XOR P; R := R OR D
    0x6D60,  // 42h: R := R XOR D; T := D; T := T XOR P; R := R AND T
    0xED64,  // 43h: R := R AND D; R := NOT R; R := R AND P; R := R XOR S
    0x2570,  // 44h: R := NOT D; R := R AND S
    0xE9D5,  // 45h: R := NOT S; R := R AND P; R := R OR D
    0x6D17,  // 46h: R := D; R := R AND P; R := R OR S; R := R XOR D
    0xED68,  // 47h: R := D; R := R XOR P; R := R AND S; R := R XOR P
    0x6944,  // 48h: R := D; R := R XOR P; R := R AND S
    0xF117,  // 49h: R := D; R := R AND P; R := R OR S; R := R XOR D; R := R XOR P
    0x698C,  // 4Ah: R := R OR D; R := R AND P; R := R XOR D
    0xE9D8,  // 4Bh: R := NOT D; R := R AND S; R := R XOR P
    0x69DB,  // 4Ch: R := R AND D; R := R AND P; R := R XOR S
    0xF11C,  // 4Dh: R := R XOR D; R := R OR P; T := NOT D; T := T AND S; R := R XOR T
    0x69DE,  // 4Eh: R := R XOR P; R := R OR D; R := R XOR P
    0xE9E1,  // 4Fh: R := NOT S; R := R OR D; R := R AND P
    0x4588,  // 50h: R := NOT D; R := R AND P
    0xE9E4,  // 51h: R := NOT P; R := R AND S; R := R OR D
    0x6974,  // 52h: R := R AND D; R := R OR P; R := R XOR D
    0xE9E7,  // 53h: R := R XOR D; R := R AND P; R := R XOR S
    0x696C,  // 54h: R := R OR D; R := R OR P; R := R XOR D
    0x8117,  // 55h: R := D
    0x656D,  // 56h: R := R OR P; R := R XOR D
    0xE57C,  // 57h: R := R OR P; R := R AND D
    0x697C,  // 58h: R := R OR P; R := R AND D; R := R XOR P
    0xE9EA,  // 59h: R := NOT P; R := R AND S; R := R XOR D
    0x4534,  // 5Ah: R := D; R := R XOR P
    0xED6C,  // 5Bh: R := R OR D; R := R OR P; R := R XOR D; R := R XOR P
    0x69ED,  // 5Ch: R := R XOR D; R := R OR P; R := R XOR D
    0xE9F0,  // 5Dh: R := NOT S; R := R OR P; R := R AND D
    0x6D70,  // 5Eh: R := NOT D; R := R AND S; R := R OR P; R := R XOR D
    0xC517,  // 5Fh: R := D; R := R AND P
    0x65C6,  // 60h: R := R XOR D; R := R AND P
    0xED74,  // 61h: R := R AND D; R := R OR P; R := R XOR D; R := R XOR S
    0x6D26,  // 62h: R := D; R := R OR P; R := R AND S; R := R XOR D
    0xE9F3,  // 63h: R := NOT D; R := R AND P; R := R XOR S
    0x69F6,  // 64h: R := R OR P; R := R AND D; R := R XOR S
    0xE9F9,  // 65h: R := NOT S; R := R AND P; R := R XOR D
    0x210B,  // 66h: R := R XOR D
    0xED78,  // 67h: R := R OR D; R := R OR P; R := R XOR D; R := R XOR S
    0x7121,  // 68h: R := R AND D; R := R XOR P; T := D; T := T OR S; R := R AND T
    0xE51A,  // 69h: R := R XOR D; R := R XOR P
    0x650A,  // 6Ah: R := R AND P; R := R XOR D
    0xED7C,  // 6Bh: R := R OR P; R := R AND D; R := R XOR P; R := R XOR S
    0x69FC,  // 6Ch: R := D; R := R AND P; R := R XOR S
    0xF126,  // 6Dh: R := D; R := R OR P; R := R AND S; R := R XOR D; R := R XOR P
    0x6D80,  // 6Eh: R := NOT D; R := R OR P; R := R AND S; R := R XOR D
    0xE9FF,  // 6Fh: R := NOT D; R := R XOR S; R := R AND P
    0x6908,  // 70h: R := R AND D; R := NOT R; R := R AND P
    0xF12B,  // 71h: R := R OR D; T := D; T := T XOR S; T := T AND P; R := R XOR T
    0x6A02,  // 72h: R := R XOR P; R := R OR D; R := R XOR S
    0xE994,  // 73h: R := NOT P; R := R OR D; R := R AND S
    0x6D84,  // 74h: R := D; R := R XOR P; R := R OR S; R := R XOR D
    0xEA05,  // 75h: R := NOT P; R := R OR S; R := R AND D
    0x6D88,  // 76h: R := NOT D; R := R AND P; R := R OR S; R := R XOR D
    0xA108,  // 77h: R := R AND D
    0x6521,  // 78h: R := R AND D; R := R XOR P
    0xED8C,  // 79h: R := R OR D; R := R AND P; R := R XOR D; R := R XOR S
    0x6D90,  // 7Ah: R := NOT D; R := R OR S; R := R AND P; R := R XOR D
    0xEA08,  // 7Bh: R := NOT D; R := R XOR P; R := R AND S
    0x6D94,  // 7Ch: R := NOT P; R := R OR D; R := R AND S; R := R XOR P
    0xEA0B,  // 7Dh: R := NOT P; R := R XOR S; R := R AND D
    0x6D98,  // 7Eh: R := R XOR D; T := D; T := T XOR P; R := R OR T
    0xE53C,  // 7Fh: R := R AND D; R := R AND P
};

inline constexpr std::array<uint8_t, 263> kLogic = {
    0x45, 0x20, 0x43, 0x85, 0x84, 0x45, 0x63, 0x0D, 0x6C, 0x41, 0x63, 0x0B, 0x8C, 0x4D, 0x81, 0x05,
    0x43, 0x64, 0x85, 0x83, 0x85, 0x63, 0x2D, 0x4C, 0x81, 0x45, 0x83, 0x0D, 0x6C, 0x41, 0x05, 0x63,
    0x44, 0x85, 0x83, 0x65, 0x0D, 0x8C, 0x4B, 0x81, 0x05, 0x63, 0x20, 0x44, 0x05, 0x83, 0x64, 0x84,
    0x83, 0x0D, 0x8B, 0x41, 0x45, 0x43, 0x85, 0x84, 0x05, 0x43, 0x64, 0x83, 0x05, 0x83, 0x44, 0x85,
    0x85, 0x0B, 0x8C, 0x41, 0x43, 0x65, 0x83, 0x84, 0x05, 0x83, 0x64, 0x83, 0x05, 0x63, 0x44, 0x83,
    0x65, 0x63, 0x83, 0x84, 0x23, 0x45, 0x64, 0x83, 0x85, 0x0D, 0x8B, 0x41, 0x45, 0x20, 0x43, 0x84,
    0x05, 0x83, 0x44, 0x83, 0x65, 0x63, 0x85, 0x83, 0x25, 0x44, 0x63, 0x85, 0x45, 0x63, 0x85, 0x84,
    0x65, 0x63, 0x85, 0x84, 0x63, 0x45, 0x83, 0x84, 0x25, 0x63, 0x44, 0x85, 0x05, 0x83, 0x64, 0x85,
    0x25, 0x43, 0x64, 0x85, 0x65, 0x43, 0x85, 0x84, 0x25, 0x64, 0x43, 0x85, 0x23, 0x65, 0x44, 0x83,
    0x85, 0x0D, 0x8B, 0x61, 0x63, 0x20, 0x45, 0x85, 0x63, 0x83, 0x23, 0x45, 0x44, 0x24, 0x45, 0x63,
    0x65, 0x20, 0x43, 0x83, 0x65, 0x85, 0x83, 0x45, 0x84, 0x24, 0x45, 0x43, 0x43, 0x65, 0x84, 0x83,
    0x45, 0x83, 0x65, 0x43, 0x84, 0x24, 0x45, 0x83, 0x65, 0x63, 0x84, 0x45, 0x63, 0x84, 0x85, 0x43,
    0x85, 0x05, 0x63, 0x84, 0x23, 0x45, 0x84, 0x85, 0x63, 0x84, 0x25, 0x43, 0x44, 0x24, 0x43, 0x65,
    0x25, 0x44, 0x83, 0x45, 0x43, 0x84, 0x83, 0x65, 0x83, 0x24, 0x65, 0x43, 0x23, 0x44, 0x65, 0x85,
    0x43, 0x84, 0x23, 0x44, 0x85, 0x85, 0x63, 0x85, 0x24, 0x63, 0x45, 0x25, 0x43, 0x84, 0x63, 0x45,
    0x84, 0x24, 0x43, 0x85, 0x05, 0x43, 0x84, 0x25, 0x84, 0x43, 0x83, 0x65, 0x84, 0x23, 0x64, 0x45,
    0x25, 0x83, 0x44, 0x23, 0x84, 0x45, 0x03,
};

}  // namespace orvane::driver::rop3::data
