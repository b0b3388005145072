#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::board {

// Something on the machine's I/O bus. A device answers the ports it claims; 16-bit accesses
// reach it whole, so the device decides how a word maps onto its byte-wide registers.
class IoDevice {
 public:
  virtual ~IoDevice() = default;
  virtual bool claims(uint16_t port) const = 0;
  virtual uint8_t read8(uint16_t port) = 0;
  virtual uint16_t read16(uint16_t port) = 0;
  virtual void write8(uint16_t port, uint8_t value) = 0;
  virtual void write16(uint16_t port, uint16_t value) = 0;

  // String forms; a device may override them to move pixel streams in bulk.
  virtual void writeString8(uint16_t port, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) write8(port, data[i]);
  }
  virtual void writeString16(uint16_t port, const uint16_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) write16(port, data[i]);
  }
  virtual void readString8(uint16_t port, uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) data[i] = read8(port);
  }
  virtual void readString16(uint16_t port, uint16_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) data[i] = read16(port);
  }
  // 16-bit units taken from bytes, low byte first (REP OUTSW from a byte buffer).
  virtual void writeString16Bytes(uint16_t port, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
      write16(port, static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
  }
};

}  // namespace orvane::board
