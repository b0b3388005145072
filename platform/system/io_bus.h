#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/api/ports.h"
#include "platform/board/io_device.h"
#include "platform/system/interrupts.h"

namespace orvane::system {

// The processor's I/O space. Each access first gives pending interrupts their chance, then
// goes to the device that claims the port; unclaimed ports read as all ones. Who claims a
// port is looked up once, when a device is attached: an access is one table load.
class IoBus : public api::Ports {
 public:
  explicit IoBus(InterruptController& interrupts) : interrupts_(interrupts) {}

  // Devices attached first keep the ports they claim.
  void attach(board::IoDevice& device);

  uint8_t in8(uint16_t port) override;
  uint16_t in16(uint16_t port) override;
  void out8(uint16_t port, uint8_t value) override;
  void out16(uint16_t port, uint16_t value) override;
  void outsb(uint16_t port, const uint8_t* data, size_t count) override;
  void outsw(uint16_t port, const uint16_t* data, size_t count) override;
  void insb(uint16_t port, uint8_t* data, size_t count) override;
  void insw(uint16_t port, uint16_t* data, size_t count) override;
  void outswBytes(uint16_t port, const uint8_t* bytes, size_t count) override;

 private:
  board::IoDevice* device(uint16_t port) const { return devices_[route_[port]]; }
  // Runs a string access in pieces so that an interrupt due inside it lands between units.
  // kStep: elements of data a unit.
  template <size_t kStep, typename Unit, typename Bulk>
  void stringAccess(uint16_t port, Unit* data, size_t count, Bulk bulk);

  InterruptController& interrupts_;
  std::vector<board::IoDevice*> devices_{nullptr};  // [0]: no device
  std::array<uint8_t, 65536> route_{};               // per port: its device's place in devices_
};

}  // namespace orvane::system
