/*
 * Routes port accesses to the attached devices through a table filled at attach time. A single
 * access first lets the interrupt controller count it and deliver what is due, then calls the
 * device, or yields all ones on a read when there is none. String accesses share one template,
 * which moves units singly while an interrupt waits and the rest in one call once none does.
 */
#include "platform/system/io_bus.h"

#include <cstring>
#include <stdexcept>

namespace orvane::system {

void IoBus::attach(board::IoDevice& device) {
  // Entry 0 is the null device, so places 1 to 255 fit the one-byte route; the 256th attach finds
  // a size of 256 and throws.
  if (devices_.size() > 255) throw std::length_error("the I/O bus takes at most 255 devices");
  const auto place = static_cast<uint8_t>(devices_.size());
  devices_.push_back(&device);
  for (uint32_t port = 0; port < route_.size(); ++port)
    if (route_[port] == 0 && device.claims(static_cast<uint16_t>(port))) route_[port] = place;
}

uint8_t IoBus::in8(uint16_t port) {
  interrupts_.beforePortAccess();
  board::IoDevice* d = device(port);
  return d ? d->read8(port) : 0xFF;
}

uint16_t IoBus::in16(uint16_t port) {
  interrupts_.beforePortAccess();
  board::IoDevice* d = device(port);
  return d ? d->read16(port) : 0xFFFF;
}

void IoBus::out8(uint16_t port, uint8_t value) {
  interrupts_.beforePortAccess();
  if (board::IoDevice* d = device(port)) d->write8(port, value);
}

void IoBus::out16(uint16_t port, uint16_t value) {
  interrupts_.beforePortAccess();
  if (board::IoDevice* d = device(port)) d->write16(port, value);
}

// Example: 10 units with a delivery scheduled for the 4th access and the flag on. Units 1 to 3 go
// singly, the delivery runs before unit 4, and if it touches no port and leaves nothing waiting,
// the last 7 go together, 6 of them counted in bulk. With the flag off it stays pending, and every
// unit goes singly.
template <size_t kStep, typename Unit, typename Bulk>
void IoBus::stringAccess(uint16_t port, Unit* data, size_t count, Bulk bulk) {
  // An empty string counts no access and delivers nothing.
  if (count == 0) return;
  board::IoDevice* d = device(port);
  while (count > 0) {
    interrupts_.beforePortAccess();
    if (interrupts_.quiet()) {
      // Nothing can arrive on this thread before the string ends: move it in one piece.
      interrupts_.countQuietAccesses(count - 1);
      if (d)
        bulk(d, data, count);
      else if constexpr (!std::is_const_v<Unit>)
        std::memset(data, 0xFF, count * sizeof(Unit));
      return;
    }
    if (d)
      bulk(d, data, 1);
    else if constexpr (!std::is_const_v<Unit>)
      std::memset(data, 0xFF, sizeof(Unit));
    data += kStep;
    --count;
  }
}

void IoBus::outsb(uint16_t port, const uint8_t* data, size_t count) {
  stringAccess<1>(port, data, count, [port](board::IoDevice* d, const uint8_t* p, size_t n) {
    d->writeString8(port, p, n);
  });
}

void IoBus::outsw(uint16_t port, const uint16_t* data, size_t count) {
  stringAccess<1>(port, data, count, [port](board::IoDevice* d, const uint16_t* p, size_t n) {
    d->writeString16(port, p, n);
  });
}

void IoBus::outswBytes(uint16_t port, const uint8_t* bytes, size_t count) {
  // Two bytes a unit, so that an interrupt due inside still lands between words.
  stringAccess<2>(port, bytes, count, [port](board::IoDevice* d, const uint8_t* p, size_t n) {
    d->writeString16Bytes(port, p, n);
  });
}

void IoBus::insb(uint16_t port, uint8_t* data, size_t count) {
  stringAccess<1>(port, data, count,
               [port](board::IoDevice* d, uint8_t* p, size_t n) { d->readString8(port, p, n); });
}

void IoBus::insw(uint16_t port, uint16_t* data, size_t count) {
  stringAccess<1>(port, data, count,
               [port](board::IoDevice* d, uint16_t* p, size_t n) { d->readString16(port, p, n); });
}

}  // namespace orvane::system
