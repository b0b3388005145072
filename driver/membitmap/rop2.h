#pragma once

#include <array>
#include <cstdint>
#include <utility>

// The sixteen two-operand raster operations of GDI's drawing modes, shared by every loop that
// draws into memory bitmaps. Operation k (Rop2 - 1) makes each result bit from one bit of the
// pen or pattern value P and one of the destination D: bit (2P + D) of k. The operations are
// types, so each loop is instantiated for one of them and carries no test per pixel.
namespace orvane::driver {

template <int kIndex>
struct Rop2 {
  static_assert(kIndex >= 0 && kIndex < 16);
  static constexpr int index = kIndex;
  // Whether the result depends on the destination at all (black, not P, P, white do not).
  static constexpr bool readsDestination = (kIndex & 0b0101) != ((kIndex & 0b1010) >> 1);

  // On every bit of a word at once: any unsigned width or vector of bytes, so a loop can take
  // many pixels a step. Each operation in its plainest form; kRop2FormsFollowTheBitRule holds
  // each to the bit rule.
  template <typename T>
  static constexpr T apply(T p, T d) {
    if constexpr (kIndex == 0) return T{};
    if constexpr (kIndex == 1) return static_cast<T>(~(p | d));
    if constexpr (kIndex == 2) return static_cast<T>(~p & d);
    if constexpr (kIndex == 3) return static_cast<T>(~p);
    if constexpr (kIndex == 4) return static_cast<T>(p & ~d);
    if constexpr (kIndex == 5) return static_cast<T>(~d);
    if constexpr (kIndex == 6) return static_cast<T>(p ^ d);
    if constexpr (kIndex == 7) return static_cast<T>(~(p & d));
    if constexpr (kIndex == 8) return static_cast<T>(p & d);
    if constexpr (kIndex == 9) return static_cast<T>(~(p ^ d));
    if constexpr (kIndex == 10) return d;
    if constexpr (kIndex == 11) return static_cast<T>(~p | d);
    if constexpr (kIndex == 12) return p;
    if constexpr (kIndex == 13) return static_cast<T>(p | ~d);
    if constexpr (kIndex == 14) return static_cast<T>(p | d);
    if constexpr (kIndex == 15) return static_cast<T>(~T{});
  }
};

// Bits 0-3 of P = 1100b and D = 1010b meet every pair of a P bit and a D bit once, so the
// result of operation k there is k itself.
inline constexpr bool kRop2FormsFollowTheBitRule = []<int... k>(std::integer_sequence<int, k...>) {
  return (((Rop2<k>::apply(uint8_t{0b1100}, uint8_t{0b1010}) & 0x0F) == k) && ...);
}
(std::make_integer_sequence<int, 16>{});
static_assert(kRop2FormsFollowTheBitRule);

// The table of operations: calls f with Rop2<k>{} for k = index & 0Fh, so every value of a
// drawing mode's Rop2 - 1 addresses an operation.
template <typename F>
decltype(auto) withRop2(int index, F&& f) {
  return [&]<int... k>(std::integer_sequence<int, k...>)->decltype(auto) {
    using R = decltype(f(Rop2<0>{}));
    using Fn = R (*)(F&);
    static constexpr Fn table[] = {[](F& g) -> R { return g(Rop2<k>{}); }...};
    return table[index & 0x0F](f);
  }
  (std::make_integer_sequence<int, 16>{});
}

// One operation on one byte, for the places that draw a pixel at a time.
inline uint8_t rop2Byte(int index, uint8_t p, uint8_t d) {
  return withRop2(index, [&](auto op) { return decltype(op)::apply(p, d); });
}

// On a monochrome destination an operation with a pen bit p reduces to one of four actions on
// the pixel's bit: clear, invert, leave or set, code ((Rop2 - 1) >> 2p) & 3.
enum class MonoAction : uint8_t { Clear = 0, Invert = 1, Leave = 2, Set = 3 };

// 16 codes times two pen values: entry 2k + p.
inline constexpr std::array<MonoAction, 32> kMonoActions = [] {
  std::array<MonoAction, 32> a{};
  for (int k = 0; k < 16; ++k)
    for (int p = 0; p < 2; ++p) a[2 * k + p] = static_cast<MonoAction>((k >> (2 * p)) & 3);
  return a;
}();

inline MonoAction monoAction(int index, bool penBit) {
  return kMonoActions[2 * (index & 0x0F) + (penBit ? 1 : 0)];
}

// The same actions as a mask pair for the line code: new = (old AND andMask) XOR xorMask,
// applied under the pixel's bit.
struct MonoMasks {
  uint8_t andMask, xorMask;
};
inline constexpr std::array<MonoMasks, 4> kMonoMasks = {{
    {0x00, 0x00},  // clear
    {0xFF, 0xFF},  // invert
    {0xFF, 0x00},  // leave
    {0x00, 0xFF},  // set
}};

inline MonoMasks monoMasks(int index, bool penBit) {
  return kMonoMasks[static_cast<int>(monoAction(index, penBit))];
}

// A pixel's bit of a monochrome byte through an action's masks.
inline uint8_t applyMonoMasks(uint8_t byte, uint8_t bit, MonoMasks m) {
  const auto changed = static_cast<uint8_t>((byte & m.andMask) ^ m.xorMask);
  return static_cast<uint8_t>((byte & ~bit) | (changed & bit));
}

}  // namespace orvane::driver
