/*
 * Loads a display driver build into a simulated machine and calls its exported entries by ordinal,
 * with the records they need kept in the machine's own memory. Both constructors end in start(),
 * which must have a module handle before it makes the interrupt sources and, if asked, runs the
 * two ENABLE calls. The first ENABLE fills the GDIINFO whose dpDEVICEsize sizes the PDEVICE for
 * the second. Calls take their address from entry() and run through callObserved(), which tells
 * the observers before and after.
 */
#include "gdi/session.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace orvane::gdi {

Session::Session(const std::string& build, const system::MachineConfig& config, Startup startup)
    : build_(build), machine_(std::make_unique<system::Machine>(config)) {
  start(machine_->loadLibrary(build), startup);
}

Session::Session(const api::ModuleDescription& module, const std::string& build,
                 const system::MachineConfig& config, Startup startup)
    : build_(build), machine_(std::make_unique<system::Machine>(config)) {
  start(machine_->loadModule(module), startup);
}

void Session::start(uint16_t module, Startup startup) {
  module_ = module;
  // makeInterruptSources() dereferences the module found by this handle, so a zero has to stop
  // here.
  if (module_ == 0) throw std::runtime_error(build_ + ": the driver refused to load");
  makeInterruptSources();
  if (startup == Startup::Enabled) enable();
}

void Session::enable() {
  // As Windows would, a refused ENABLE ends the start with the reason, before any drawing.
  if (requestGdiInfo() == 0) throw EnableRefused(capabilityRefusal(build_, machine_->config()));
  if (enableDevice() == 0)
    throw EnableRefused(build_ + " did not enable the device on this machine");
}

std::string capabilityRefusal(const std::string& build, const system::MachineConfig& config) {
  // The one reason a build refuses the capability request is a board it cannot run on.
  return build + (config.board.videoMemoryBytes < (1u << 20) ? " needs 1 MB of video memory"
                                                             : " refused the capability request");
}

api::FarPtr Session::entry(uint16_t ordinal) {
  // GDI looks each entry up once and keeps it, as it keeps a driver's dispatch table.
  if (ordinal < entries_.size() && !entries_[ordinal].isNull()) return entries_[ordinal];
  const api::FarPtr p = machine_->kernel().GetProcAddress(module_, ordinal);
  if (p.isNull()) throw std::runtime_error(build_ + " exports no entry " + std::to_string(ordinal));
  // Ordinals of 256 and up, such as kUserRepaintDisable (500), do not fit the table and are looked
  // up on each call.
  if (ordinal < entries_.size()) entries_[ordinal] = p;
  return p;
}

uint32_t Session::call(uint16_t ordinal, std::initializer_list<api::CallArg> args) {
  const api::FarPtr procedure = entry(ordinal);
  // Counted after entry(), so a missing export changes nothing, but before the call, so one that
  // faults still counts.
  ++calls_;
  lastCall_ = ordinal;
  return callObserved(*machine_, *observers_, ordinal, procedure,
                      std::span<const api::CallArg>(args.begin(), args.size()), false);
}

uint32_t callObserved(system::Machine& machine, const std::vector<CallObserver*>& observers,
                      uint16_t ordinal, api::FarPtr procedure, std::span<const api::CallArg> args,
                      bool interrupt) {
  if (observers.empty()) return machine.callFar(procedure, args);
  const system::Procedure* p = machine.modules().procedure(procedure);
  const EntryCall call{ordinal, p ? std::string_view(p->desc->name) : std::string_view("?"), args,
                       interrupt};
  // A copy: an observer may remove itself while it is told.
  const std::vector<CallObserver*> told = observers;
  for (CallObserver* o : told) o->entering(call);
  // The clock starts once the observers have been told, which keeps their own work out of the
  // time.
  const auto start = std::chrono::steady_clock::now();
  uint32_t result = 0;
  try {
    result = machine.callFar(procedure, args);
  } catch (...) {
    const auto took = std::chrono::steady_clock::now() - start;
    for (CallObserver* o : told) o->left(call, 0, took, true);
    throw;
  }
  const auto took = std::chrono::steady_clock::now() - start;
  for (CallObserver* o : told) o->left(call, result, took, false);
  return result;
}

void Session::removeObserver(CallObserver& observer) {
  // Drops every registration of this observer if it was added more than once; one never added is
  // no error.
  std::erase(*observers_, &observer);
}

std::string Session::entryName(uint16_t ordinal) {
  const system::Procedure* p = machine_->modules().procedure(entry(ordinal));
  return p ? p->desc->name : "entry " + std::to_string(ordinal);
}

api::FarPtr Session::allocate(uint32_t bytes) {
  api::Kernel& k = machine_->kernel();
  const uint16_t h = k.GlobalAlloc(api::kGlobalFixed | api::kGlobalZeroInit, bytes);
  if (h == 0) throw std::runtime_error("GDI is out of memory");
  return k.GlobalLock(h);
}

// Blocks only grow, to a power of two from 256 bytes to 64 KB. A request for 300 bytes gets a
// 512-byte block and offset 212, so the record ends at 512. Growing frees the old block, so
// pointers handed out earlier for that slot die with it. Refusing zero bytes also keeps the offset
// within 16 bits when the block is 65536 long.
api::FarPtr Session::scratch(int slot, uint32_t bytes) {
  if (bytes == 0 || bytes > kScratchBytes) throw std::invalid_argument("no scratch block that size");
  ScratchBlock& b = scratch_.at(static_cast<size_t>(slot));
  if (b.size < bytes) {
    api::Kernel& k = machine_->kernel();
    if (b.size) k.GlobalFree(b.at.selector());
    b.size = std::min<uint32_t>(std::bit_ceil(std::max<uint32_t>(bytes, 256)), kScratchBytes);
    const uint16_t h = k.GlobalAlloc(api::kGlobalFixed, b.size);
    if (h == 0) {
      // Marks the slot empty, so that the next request does not free the old block a second time.
      b.size = 0;
      throw std::runtime_error("GDI is out of memory");
    }
    b.at = k.GlobalLock(h);
  }
  return api::FarPtr(b.at.selector(), static_cast<uint16_t>(b.size - bytes));
}

uint32_t Session::requestGdiInfo() {
  if (gdiInfoRecord_.isNull()) gdiInfoRecord_ = allocate(sizeof(driver::GDIINFO));
  const uint32_t result = call(
      ordinal::kEnable, {gdiInfoRecord_, uint16_t{1}, api::FarPtr{}, api::FarPtr{}, api::FarPtr{}});
  gdiInfo_ = machine_->memory().load<driver::GDIINFO>(gdiInfoRecord_);
  return result;
}

uint32_t Session::enableDevice() {
  if (pdevice_.isNull()) {
    // A size of zero, as when no capability record has been read yet, falls back to kPDeviceBytes.
    // The block is made once and reused by later enables, even if dpDEVICEsize has changed.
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
