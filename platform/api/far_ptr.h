#pragma once

#include <cstdint>

namespace orvane::api {

// A 16:16 far pointer: offset in the low word, selector in the high word, as it sits on the
// stack or in a record. Selector 0 is the null selector.
class FarPtr {
 public:
  constexpr FarPtr() = default;
  constexpr FarPtr(uint16_t selector, uint16_t offset)
      : raw_(static_cast<uint32_t>(selector) << 16 | offset) {}
  static constexpr FarPtr fromRaw(uint32_t raw) {
    FarPtr p;
    p.raw_ = raw;
    return p;
  }

  constexpr uint32_t raw() const { return raw_; }
  constexpr uint16_t selector() const { return static_cast<uint16_t>(raw_ >> 16); }
  constexpr uint16_t offset() const { return static_cast<uint16_t>(raw_); }
  constexpr bool isNull() const { return selector() == 0; }
  constexpr explicit operator bool() const { return !isNull(); }

  // Offset arithmetic stays inside the segment, wrapping at 64 KB as 16-bit code does.
  constexpr FarPtr operator+(int32_t delta) const {
    return FarPtr(selector(), static_cast<uint16_t>(offset() + delta));
  }

  friend constexpr bool operator==(FarPtr, FarPtr) = default;

 private:
  uint32_t raw_ = 0;
};

}  // namespace orvane::api
