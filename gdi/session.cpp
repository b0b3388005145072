/*
 * Brings a display driver up inside a simulated machine and makes the calls into its exported
 * entries. Construction loads the module, prepares the interrupt sources and, unless only loading
 * was asked for, enables the driver in two steps: the first fills the capability record, whose
 * device size the second uses.
 */
#include "gdi/session.h"

#include <stdexcept>

namespace orvane::gdi {

Session::Session(const std::string& build, const system::MachineConfig& config, Startup startup)
    : build_(build), machine_(std::make_unique<system::Machine>(config)) {
  module_ = machine_->loadLibrary(build);
  if (module_ == 0) throw std::runtime_error(build + ": the driver refused to load");
  makeInterruptSources();
  if (startup == Startup::Enabled) {
    requestGdiInfo();
    enableDevice();
  }
}

api::FarPtr Session::entry(uint16_t ordinal) {
  const api::FarPtr p = machine_->kernel().GetProcAddress(module_, ordinal);
  if (p.isNull()) throw std::runtime_error(build_ + " exports no entry " + std::to_string(ordinal));
  return p;
}

// The entry is resolved before counting, so a missing export throws without adding to calls_.
uint32_t Session::call(uint16_t ordinal, std::initializer_list<api::CallArg> args) {
  const api::FarPtr procedure = entry(ordinal);
  ++calls_;
  return machine_->callFar(procedure, args);
}

api::FarPtr Session::allocate(uint32_t bytes) {
  api::Kernel& k = machine_->kernel();
  const uint16_t h = k.GlobalAlloc(api::kGlobalFixed | api::kGlobalZeroInit, bytes);
  if (h == 0) throw std::runtime_error("GDI is out of memory");
  return k.GlobalLock(h);
}

uint32_t Session::requestGdiInfo() {
  // The block is allocated once and reused by later requests; gdiInfo_ is a host copy refreshed
  // after each call.
  if (gdiInfoRecord_.isNull()) gdiInfoRecord_ = allocate(sizeof(driver::GDIINFO));
  const uint32_t result = call(
      ordinal::kEnable, {gdiInfoRecord_, uint16_t{1}, api::FarPtr{}, api::FarPtr{}, api::FarPtr{}});
  gdiInfo_ = machine_->memory().load<driver::GDIINFO>(gdiInfoRecord_);
  return result;
}

uint32_t Session::enableDevice() {
  if (pdevice_.isNull()) {
    // A size of 0, as when no capability record has been requested, falls back to kPDeviceBytes.
    const auto bytes = static_cast<uint16_t>(gdiInfo_.dpDEVICEsize);
    pdevice_ = allocate(bytes ? bytes : driver::kPDeviceBytes);
  }
  return call(ordinal::kEnable,
              {pdevice_, uint16_t{0}, api::FarPtr{}, api::FarPtr{}, api::FarPtr{}});
}

void Session::disable() {
  call(ordinal::kDisable, {pdevice_});
}

}  // namespace orvane::gdi
