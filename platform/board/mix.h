#pragma once

#include <cstdint>

namespace orvane::board {

// Bits 6-5 of a mix register: where S comes from.
enum class ColorSource : uint8_t { Background = 0, Foreground = 1, HostData = 2, VideoMemory = 3 };

constexpr ColorSource mixSource(uint16_t mixRegister) {
  return static_cast<ColorSource>((mixRegister >> 5) & 3);
}
constexpr uint8_t mixFunction(uint16_t mixRegister) {
  return mixRegister & 0x0F;
}

// The sixteen mix functions of S with D, bit by bit: T is a byte, or any vector of bytes.
template <typename T>
constexpr T mixBits(uint8_t function, T s, T d) {
  switch (function & 0x0F) {
    case 0x0: return static_cast<T>(~d);
    case 0x1: return T{};
    case 0x2: return static_cast<T>(~T{});
    case 0x3: return d;
    case 0x4: return static_cast<T>(~s);
    case 0x5: return static_cast<T>(s ^ d);
    case 0x6: return static_cast<T>(~(s ^ d));
    case 0x7: return s;
    case 0x8: return static_cast<T>(~s | ~d);
    case 0x9: return static_cast<T>(d | ~s);
    case 0xA: return static_cast<T>(~d | s);
    case 0xB: return static_cast<T>(s | d);
    case 0xC: return static_cast<T>(s & d);
    case 0xD: return static_cast<T>(~d & s);
    case 0xE: return static_cast<T>(d & ~s);
    default: return static_cast<T>(~s & ~d);
  }
}

constexpr uint8_t applyMix(uint8_t function, uint8_t s, uint8_t d) {
  return mixBits<uint8_t>(function, s, d);
}

// Whether the result ignores D (so a replace-like fill can skip reading the destination).
constexpr bool mixIgnoresDestination(uint8_t function) {
  return function == 0x1 || function == 0x2 || function == 0x4 || function == 0x7;
}

}  // namespace orvane::board
