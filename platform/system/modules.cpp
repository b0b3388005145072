/*
 * Sets up modules in emulated memory, answers lookups about them and opens the shared libraries
 * their descriptions come from. openModuleLibrary() yields a library handle and a description, and
 * add() turns the pair into a Module with its own selectors, exports and procedure addresses. The
 * table keeps pointers into the description, so its library has to stay open while the module is
 * in use; remove() and the destructor close it. Lookups read the module list and the address map
 * that add() filled.
 */
#include "platform/system/modules.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#ifndef ORVANE_DRIVER_SUBDIR
// The build may define another folder. It is joined to ownFolder(), so an absolute path would
// replace that folder altogether.
#define ORVANE_DRIVER_SUBDIR "orvane"
#endif

namespace orvane::system {

namespace {

// The folder of the file this code was loaded from: the platform library, or the program it
// was linked into.
std::filesystem::path ownFolder() {
  // dladdr() looks up which loaded file contains this function's own address. The reported name
  // can be relative, so it is made absolute against the current directory, which is also the
  // fallback when no name is found.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname ||
      !*info.dli_fname)
    return std::filesystem::current_path();
  return std::filesystem::absolute(info.dli_fname).parent_path();
}

std::string upper(std::string s) {
  // toupper() is undefined for negative values, which a plain char above 127 may have, hence the
  // cast through unsigned char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

ModuleTable::~ModuleTable() {
  // Closing a library leaves desc dangling, which does no harm here because destroying a Module
  // does not read it.
  for (auto& m : modules_)
    if (m->library) closeModuleLibrary(m->library);
}

Module& ModuleTable::add(const api::ModuleDescription& desc, void* library, bool hidden) {
  if (desc.abiVersion != api::kModuleAbiVersion)
    throw std::runtime_error("module built for another platform version");
  if (!desc.name || !*desc.name) throw std::runtime_error("module without a name");
  const size_t procedureCount = desc.procedureCount;
  // The segment must reach the offset one procedure past the last, even if the description asks
  // for less.
  const uint32_t codeBytes = std::max<uint32_t>(
      desc.codeSegmentSize, static_cast<uint32_t>(api::procedureOffset(procedureCount)));
  if (codeBytes > memory::Memory::kSegmentBytes)
    throw std::runtime_error("module has more procedures than a code segment holds");

  auto m = std::make_unique<Module>();
  m->name = desc.name;
  m->description = desc.description ? desc.description : "";
  m->hidden = hidden;
  m->desc = &desc;
  m->handle = memory_.allocate(64);
  m->codeSelector = memory_.allocate(codeBytes, memory::SegmentKind::Code);
  if (m->handle == 0 || m->codeSelector == 0) throw std::runtime_error("no selectors left");
  // At most 63 of the 64 bytes are filled: a 70-character name is cut to 63, and the last byte is
  // not written.
  const size_t nameBytes = std::min<size_t>(m->name.size(), 63);
  std::memcpy(memory_.span(api::FarPtr(m->handle, 0), 64), m->name.data(), nameBytes);

  if (desc.dataSegmentSize > 0) {
    if (desc.dataSegmentSize > memory::Memory::kSegmentBytes)
      throw std::runtime_error("data segment larger than 64 KB");
    // The heap hands out this segment, not memory_ directly, so remove() must give it back through
    // heap_.free().
    m->dataSelector =
        heap_.alloc(api::kGlobalMoveable | api::kGlobalZeroInit, desc.dataSegmentSize);
    if (m->dataSelector == 0) throw std::runtime_error("no memory for the data segment");
    if (desc.initDataSegment)
      desc.initDataSegment(memory_.span(api::FarPtr(m->dataSelector, 0), desc.dataSegmentSize),
                           desc.dataSegmentSize);
  }

  for (size_t i = 0; i < procedureCount; ++i) {
    const api::ProcedureDesc& p = desc.procedures[i];
    const uint16_t offset = api::procedureOffset(i);
    // Ordinal 0 marks a procedure that is not exported, so several may have it, while any other
    // ordinal may occur once. Both kinds get an address below.
    if (p.ordinal != 0 && !m->exports.emplace(p.ordinal, offset).second)
      throw std::runtime_error("module exports an ordinal twice");
    // The Module lives on the heap behind its unique_ptr, so this pointer stays good when m moves
    // into modules_ and when that vector grows.
    procedures_[api::FarPtr(m->codeSelector, offset).raw()] = Procedure{m.get(), &p};
  }
  m->library = library;
  modules_.push_back(std::move(m));
  return *modules_.back();
}

void ModuleTable::remove(uint16_t handle) {
  auto it = std::find_if(modules_.begin(), modules_.end(),
                         [&](const auto& m) { return m->handle == handle; });
  if (it == modules_.end()) return;
  Module& m = **it;
  // Address entries go first, since they point at the Module and its description. The library is
  // closed before the erase because the handle is read from the Module. An unknown handle changes
  // nothing.
  std::erase_if(procedures_, [&](const auto& entry) { return entry.second.module == &m; });
  if (m.dataSelector) heap_.free(m.dataSelector);
  memory_.free(m.codeSelector);
  memory_.free(m.handle);
  if (m.library) closeModuleLibrary(m.library);
  modules_.erase(it);
}

std::vector<uint16_t> ModuleTable::handles() const {
  std::vector<uint16_t> v;
  for (const auto& m : modules_) v.push_back(m->handle);
  return v;
}

const Module* ModuleTable::byHandle(uint16_t handle) const {
  for (const auto& m : modules_)
    if (m->handle == handle) return m.get();
  return nullptr;
}

const Module* ModuleTable::byName(const std::string& name) const {
  // Both sides are folded to upper case, and the earliest loaded match wins.
  const std::string wanted = upper(name);
  for (const auto& m : modules_)
    if (!m->hidden && upper(m->name) == wanted) return m.get();
  return nullptr;
}

const Module* ModuleTable::owner(uint16_t selector) const {
  // A module without a data segment has dataSelector 0, so selector 0 would otherwise match it.
  if (selector == 0) return nullptr;
  for (const auto& m : modules_)
    if (m->handle == selector || m->codeSelector == selector || m->dataSelector == selector)
      return m.get();
  return nullptr;
}

const Procedure* ModuleTable::procedure(api::FarPtr address) const {
  // Only the exact address registered by add() matches; one a byte further on gives null.
  auto it = procedures_.find(address.raw());
  return it == procedures_.end() ? nullptr : &it->second;
}

api::FarPtr ModuleTable::address(const Module& module, uint16_t ordinal) const {
  auto it = module.exports.find(ordinal);
  if (it == module.exports.end()) return {};
  return api::FarPtr(module.codeSelector, it->second);
}

api::FarPtr ModuleTable::addressOf(const Module& module, const std::string& name) const {
  // Searches the description rather than the exports, so procedures with ordinal 0 are found too.
  // The offset comes from the index just as in add(), and case matters.
  for (size_t i = 0; i < module.desc->procedureCount; ++i)
    if (name == module.desc->procedures[i].name)
      return api::FarPtr(module.codeSelector, api::procedureOffset(i));
  return {};
}

std::optional<std::span<const uint8_t>> ModuleTable::resource(const Module& module, uint16_t type,
                                                              uint16_t id) const {
  for (size_t i = 0; i < module.desc->resourceCount; ++i) {
    const api::ResourceDesc& r = module.desc->resources[i];
    // The span points at the description's own data and is valid only while the module's library
    // stays open.
    if (r.type == type && r.id == id) return std::span<const uint8_t>(r.data, r.size);
  }
  return std::nullopt;
}

std::filesystem::path driverFolder(const std::string& configured) {
  const char* environment = std::getenv("ORVANE_DRIVER_DIR");
  // A variable that is set but empty counts as unset.
  if (environment && *environment) return environment;
  if (!configured.empty()) return configured;
  return ownFolder() / ORVANE_DRIVER_SUBDIR;
}

LoadedLibrary openModuleLibrary(const std::string& name, const std::string& folder) {
  // The name picks a file in the driver folder and nothing else.
  if (name.empty() || name.size() > 32 || !std::all_of(name.begin(), name.end(), [](char c) {
        // "drv1024" passes, while "DRV1024" and "../x" throw, because capitals, dots and slashes
        // are refused.
        return std::islower(static_cast<unsigned char>(c)) ||
               std::isdigit(static_cast<unsigned char>(c));
      }))
    throw std::runtime_error("not a module name: '" + name + "'");
  const std::string path = (driverFolder(folder) / (name + ".so")).string();
  // RTLD_NOW makes an unresolved function fail here instead of at its first call. RTLD_LOCAL keeps
  // one module's symbols from resolving references in libraries loaded later.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error("cannot load " + path + ": " + dlerror());
  using DescribeFn = const api::ModuleDescription* (*)();
  auto describe = reinterpret_cast<DescribeFn>(dlsym(handle, ORVANE_MODULE_SYMBOL));
  if (!describe) {
    // No caller has the handle yet, so it must be closed before the throw.
    dlclose(handle);
    throw std::runtime_error(path + " is not a module library");
  }
  // The caller now owns the handle, until add() takes it over with the module.
  return {handle, describe()};
}

void closeModuleLibrary(void* handle) {
  dlclose(handle);
}

}  // namespace orvane::system
