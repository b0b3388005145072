/*
 * Checks selectors and looks up modules before acting on the shared descriptor table. Selectors
 * that belong to the heap or to a module can be aliased here, but not freed or overwritten.
 */
#include "platform/system/kernel.h"

namespace orvane::system {

// Selector 0 asks for a fresh one with no bytes behind it; a live one gets an alias of the same
// kind, and a dead one gives 0.
uint16_t KernelServices::AllocSelector(uint16_t selector) {
  if (selector == 0) return memory_.reserve();
  if (!memory_.isLive(selector)) return 0;
  return memory_.alias(selector, memory_.kind(selector));
}

bool KernelServices::ownedElsewhere(uint16_t selector) const {
  return heap_.owner(selector) || modules_.owner(selector);
}

// Returns 0 on success and the selector itself on refusal.
uint16_t KernelServices::FreeSelector(uint16_t selector) {
  // Every selector of a heap object or a module segment is freed by its owner, not here.
  if (!memory_.isLive(selector) || ownedElsewhere(selector)) return selector;
  memory_.free(selector);
  return 0;
}

uint16_t KernelServices::AllocCStoDSAlias(uint16_t codeSelector) {
  if (!memory_.isLive(codeSelector)) return 0;
  return memory_.alias(codeSelector, memory::SegmentKind::Data);
}

uint16_t KernelServices::PrestoChangoSelector(uint16_t source, uint16_t destination) {
  // Rewriting a selector of a heap object or a module would swap another owner's bytes.
  if (!memory_.isLive(source) || !memory_.isLive(destination) || ownedElsewhere(destination))
    return 0;
  // The destination gets the opposite kind, so a data source yields a code selector; the source
  // keeps its own.
  const auto kind = memory_.kind(source) == memory::SegmentKind::Code ? memory::SegmentKind::Data
                                                                      : memory::SegmentKind::Code;
  memory_.copyDescriptor(source, destination, kind);
  return destination;
}

uint16_t KernelServices::GetExePtr(uint16_t handle) {
  const Module* m = modules_.owner(handle);
  return m ? m->handle : 0;
}

uint16_t KernelServices::GetModuleHandle(api::FarPtr moduleName) {
  const Module* m = modules_.byName(memory_.loadString(moduleName, 64));
  return m ? m->handle : 0;
}

api::FarPtr KernelServices::GetProcAddress(uint16_t module, uint16_t ordinal) {
  // Recorded before the lookup, so requests for unknown modules appear too.
  procAddressCalls_.push_back({module, ordinal});
  const Module* m = modules_.byHandle(module);
  return m ? modules_.address(*m, ordinal) : api::FarPtr{};
}

}  // namespace orvane::system
