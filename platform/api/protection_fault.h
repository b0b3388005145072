#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace orvane::api {

// Raised for any access that does not lie wholly inside a live segment. The driver never
// catches it: a fault is a driver bug, and a test that sees one fails.
class ProtectionFault : public std::runtime_error {
 public:
  ProtectionFault(uint16_t selector, uint32_t offset, uint32_t length, const std::string& why)
      : std::runtime_error(describe(selector, offset, length, why)),
        selector_(selector),
        offset_(offset),
        length_(length) {}

  uint16_t selector() const { return selector_; }
  uint32_t offset() const { return offset_; }
  uint32_t length() const { return length_; }

 private:
  static std::string describe(uint16_t selector, uint32_t offset, uint32_t length,
                              const std::string& why);

  uint16_t selector_;
  uint32_t offset_;
  uint32_t length_;
};

inline std::string ProtectionFault::describe(uint16_t selector, uint32_t offset, uint32_t length,
                                             const std::string& why) {
  char buf[96];
  std::snprintf(buf, sizeof buf,
                "protection fault: selector %04Xh offset %04Xh length %u: ", selector, offset,
                length);
  return buf + why;
}

}  // namespace orvane::api
