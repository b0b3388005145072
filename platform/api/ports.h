#pragma once

#include <algorithm>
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

  // REP OUTSW straight from memory: `count` words, each two bytes low byte first, as the
  // processor reads them from a byte buffer. A host may move them without packing; this one
  // packs them in pieces.
  virtual void outswBytes(uint16_t port, const uint8_t* bytes, size_t count) {
    uint16_t words[256];
    while (count > 0) {
      const size_t n = std::min(count, std::size(words));
      for (size_t i = 0; i < n; ++i)
        words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      outsw(port, words, n);
      bytes += 2 * n;
      count -= n;
    }
  }
};

}  // namespace orvane::api
