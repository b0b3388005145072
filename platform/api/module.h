#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/api/platform.h"

namespace orvane::api {

// The C symbol every module library exports; it returns the module's description.
#define ORVANE_MODULE_SYMBOL "orvane_module_description"

inline constexpr uint32_t kModuleAbiVersion = 1;

// Far calls return DX:AX; interrupt handlers work on ctx.regs and return 0.
using ProcedureFn = uint32_t (*)(CallContext& ctx);

struct ProcedureDesc {
  uint16_t ordinal;  // 0: not exported (reached only through its address)
  const char* name;
  ProcedureFn fn;
  uint16_t argBytes;  // bytes of arguments the procedure removes
};

// Resource types as USER and GDI name them.
inline constexpr uint16_t kResourceCursor = 1;
inline constexpr uint16_t kResourceBitmap = 2;
inline constexpr uint16_t kResourceIcon = 3;
inline constexpr uint16_t kResourceCursorGroup = 12;
inline constexpr uint16_t kResourceIconGroup = 14;
inline constexpr uint16_t kResourceNameTable = 15;

struct ResourceDesc {
  uint16_t type;
  uint16_t id;
  const uint8_t* data;
  uint32_t size;
};

// Procedure i of a description sits at this offset of the module's code segment, so a module
// can name its own unexported procedures (an interrupt handler) by far address.
inline constexpr uint16_t kProcedureSpacing = 16;
constexpr uint16_t procedureOffset(size_t index) {
  return static_cast<uint16_t>((index + 1) * kProcedureSpacing);
}

struct ModuleDescription {
  uint32_t abiVersion;
  const char* name;         // module name, e.g. DISPLAY
  const char* description;  // first entry of the non-resident name table
  const ProcedureDesc* procedures;
  size_t procedureCount;
  const ResourceDesc* resources;
  size_t resourceCount;
  uint32_t dataSegmentSize;
  // Lays the data segment's initial values into freshly allocated memory.
  void (*initDataSegment)(uint8_t* data, uint32_t size);
  uint16_t codeSegmentSize;
  // Called once by the loader after the segments exist; nonzero means success.
  ProcedureFn libEntry;
};

}  // namespace orvane::api
