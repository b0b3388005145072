#pragma once

#include <cstdint>

#include "platform/api/far_ptr.h"

namespace orvane::api {

// __WINFLAGS bits.
inline constexpr uint16_t kWinFlagProtectedMode = 0x0001;
inline constexpr uint16_t kWinFlagCpu286 = 0x0002;
inline constexpr uint16_t kWinFlagCpu386 = 0x0004;
inline constexpr uint16_t kWinFlagCpu486 = 0x0008;

// GlobalAlloc flags.
inline constexpr uint16_t kGlobalFixed = 0x0000;
inline constexpr uint16_t kGlobalMoveable = 0x0002;
inline constexpr uint16_t kGlobalZeroInit = 0x0040;
inline constexpr uint16_t kGlobalDiscardable = 0x0100;

// The KERNEL services a display driver imports. Results follow the system's conventions:
// 0 (or a null far pointer) for failure, except where a routine says otherwise.
class Kernel {
 public:
  virtual ~Kernel() = default;

  // Global heap. A handle is the selector of the object's first segment.
  virtual uint16_t GlobalAlloc(uint16_t flags, uint32_t bytes) = 0;
  virtual FarPtr GlobalLock(uint16_t handle) = 0;
  virtual bool GlobalUnlock(uint16_t handle) = 0;    // true while still locked
  virtual uint16_t GlobalFree(uint16_t handle) = 0;  // 0 when freed, else the handle
  virtual FarPtr GlobalWire(uint16_t handle) = 0;
  virtual void GlobalFix(uint16_t handle) = 0;

  // Selectors.
  virtual uint16_t AllocSelector(uint16_t selector) = 0;  // 0: a fresh, empty selector
  virtual uint16_t FreeSelector(uint16_t selector) = 0;   // 0 when freed, else the selector
  virtual uint16_t AllocCStoDSAlias(uint16_t codeSelector) = 0;
  virtual uint16_t PrestoChangoSelector(uint16_t source, uint16_t destination) = 0;

  // Modules.
  virtual uint16_t GetExePtr(uint16_t handle) = 0;
  virtual uint16_t GetModuleHandle(FarPtr moduleName) = 0;
  virtual FarPtr GetProcAddress(uint16_t module, uint16_t ordinal) = 0;

  // Values the loader patches into importing modules.
  virtual uint16_t winFlags() const = 0;      // __WINFLAGS
  virtual uint16_t ahIncr() const = 0;        // __AHINCR
  virtual uint16_t a000Selector() const = 0;  // the A000h video window
};

}  // namespace orvane::api
