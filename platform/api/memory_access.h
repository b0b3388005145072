#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/api/far_ptr.h"

namespace orvane::api {

// What code sees of segmented memory: a bounds-checked host view of bytes behind a far
// pointer. Records are packed little-endian structs (the host is little-endian), so typed
// access is a copy through a checked span.
class MemoryAccess {
 public:
  virtual ~MemoryAccess() = default;

  // Host pointer to `length` bytes at `p`; raises ProtectionFault unless the whole range lies
  // inside a live segment.
  virtual uint8_t* span(FarPtr p, uint32_t length) = 0;

  // What the processor's LSL instruction tells: the offset of the last byte addressable
  // through the selector, or nothing for a null, free or empty selector. Code that is handed
  // objects learns where they end this way, so it can refuse instead of faulting.
  virtual std::optional<uint32_t> segmentLimit(uint16_t selector) const = 0;

  template <typename T>
  T load(FarPtr p) {
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(&v, span(p, sizeof(T)), sizeof(T));
    return v;
  }

  template <typename T>
  void store(FarPtr p, const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(span(p, sizeof(T)), &v, sizeof(T));
  }

  // A zero-terminated string of at most `maxLength` characters.
  std::string loadString(FarPtr p, uint32_t maxLength = 256) {
    std::string s;
    for (uint32_t i = 0; i < maxLength; ++i) {
      const char c = static_cast<char>(*span(p + static_cast<int32_t>(i), 1));
      if (c == 0) break;
      s.push_back(c);
    }
    return s;
  }
};

}  // namespace orvane::api
