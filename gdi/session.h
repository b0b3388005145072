#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/api/far_ptr.h"
#include "platform/system/machine.h"

namespace orvane::gdi {

// Plays the part of Windows for one display driver: a machine with the build loaded, and the
// records GDI passes, kept in the machine's own memory.
class Session {
 public:
  explicit Session(const std::string& build, const system::MachineConfig& config = {});

  system::Machine& machine() { return *machine_; }
  uint16_t module() const { return module_; }
  const std::string& build() const { return build_; }

  // The driver's exported entry at `ordinal`; throws when the build does not export it.
  api::FarPtr entry(uint16_t ordinal);
  uint32_t call(uint16_t ordinal, std::initializer_list<api::CallArg> args);

  // A zero-filled block of GDI's own memory, locked, for records passed to the driver.
  api::FarPtr allocate(uint32_t bytes);

 private:
  std::string build_;
  std::unique_ptr<system::Machine> machine_;
  uint16_t module_ = 0;
};

}  // namespace orvane::gdi
