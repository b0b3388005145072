#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::api {

// The processor's I/O instructions. String forms move whole pixel streams in one call, as
// REP OUTSW / REP INSW do.
class Ports {
 public:
  virtual ~Ports() = default;
  virtual uint8_t in8(uint16_t port) = 0;
  virtual uint16_t in16(uint16_t port) = 0;
  virtual void out8(uint16_t port, uint8_t value) = 0;
  virtual void out16(uint16_t port, uint16_t value) = 0;
  virtual void outsb(uint16_t port, const uint8_t* data, size_t count) = 0;
  virtual void outsw(uint16_t port, const uint16_t* data, size_t count) = 0;
  virtual void insb(uint16_t port, uint8_t* data, size_t count) = 0;
  virtual void insw(uint16_t port, uint16_t* data, size_t count) = 0;
};

}  // namespace orvane::api
