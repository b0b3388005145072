#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/api/module.h"
#include "platform/memory/global_heap.h"
#include "platform/memory/memory.h"

namespace orvane::system {

// A module in memory: its segments, its procedures at their far addresses, its resources.
struct Module {
  std::string name;
  std::string description;
  bool hidden = false;  // not found by GetModuleHandle (the ROM and DOS code)
  uint16_t handle = 0;  // the selector of its module database
  uint16_t codeSelector = 0;
  uint16_t dataSelector = 0;  // also the data segment's global handle; 0 if none
  const api::ModuleDescription* desc = nullptr;
  void* library = nullptr;               // dlopen handle, when loaded from a shared library
  std::map<uint16_t, uint16_t> exports;  // ordinal -> offset in the code segment
};

struct Procedure {
  const Module* module;
  const api::ProcedureDesc* desc;
};

// The loaded modules and the map from far addresses to the procedures behind them.
class ModuleTable {
 public:
  ModuleTable(memory::Memory& memory, memory::GlobalHeap& heap) : memory_(memory), heap_(heap) {}
  ~ModuleTable();
  ModuleTable(const ModuleTable&) = delete;
  ModuleTable& operator=(const ModuleTable&) = delete;

  // Makes the module's segments and address map; does not call LibEntry. Throws
  // std::runtime_error when the description is unusable or memory runs out.
  Module& add(const api::ModuleDescription& desc, void* library, bool hidden = false);
  // Undoes add() for a module whose LibEntry refused to load.
  void remove(uint16_t handle);

  const Module* byHandle(uint16_t handle) const;
  // The loaded modules' handles, in load order.
  std::vector<uint16_t> handles() const;
  const Module* byName(const std::string& name) const;  // case-insensitive, hidden excluded
  // The module owning a selector: its module database, code or data segment.
  const Module* owner(uint16_t selector) const;
  const Procedure* procedure(api::FarPtr address) const;
  api::FarPtr address(const Module& module, uint16_t ordinal) const;
  // The far address of a procedure of `module` by name, exported or not.
  api::FarPtr addressOf(const Module& module, const std::string& name) const;
  std::optional<std::span<const uint8_t>> resource(const Module& module, uint16_t type,
                                                   uint16_t id) const;

 private:
  memory::Memory& memory_;
  memory::GlobalHeap& heap_;
  std::vector<std::unique_ptr<Module>> modules_;
  std::map<uint32_t, Procedure> procedures_;
};

// The folder module libraries are loaded from: the environment variable ORVANE_DRIVER_DIR when
// it is set, else `configured` when it is not empty, else orvane/ beside the platform library
// (lib/orvane/ in the build tree as in an installation).
std::filesystem::path driverFolder(const std::string& configured);

// Loads a module library by build name ("drv1024") from the driver folder.
struct LoadedLibrary {
  void* handle;
  const api::ModuleDescription* description;
};
LoadedLibrary openModuleLibrary(const std::string& name, const std::string& folder = {});
void closeModuleLibrary(void* handle);

}  // namespace orvane::system
