#pragma once

#include <cstdint>

#include "driver/core/driver.h"

// EngineBlt: a block transfer with any ROP3 that has an engine plan, wherever the screen takes
// part. Each plan is a short
// list of single-mix engine operations; plans that need a temporary, and memory-bitmap
// destinations, work through the scratch band. The caller clips.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// BITBLT's eleven arguments.
struct EngineBltArgs {
  api::FarPtr dstDev;
  int16_t dstX = 0, dstY = 0;
  api::FarPtr srcDev;
  int16_t srcX = 0, srcY = 0;
  int16_t width = 0, height = 0;
  uint32_t rop = 0;
  api::FarPtr brush;
  api::FarPtr drawMode;
};

enum class EngineBltResult : uint8_t {
  kRefused,  // no plan, no brush for a pattern, no scratch rows: nothing drawn
  kDrawn,
  kUnchanged,  // ROP3 AAh: the destination keeps its pixels
};

EngineBltResult EngineBlt(Driver& d, const EngineBltArgs& a);

// The far entry for the text and bitmap code (unexported; reached by address): the eleven
// arguments in BITBLT's order, 32 bytes, removed by the callee; 1 when drawn, else 0.
inline constexpr uint16_t kEngineBltArgBytes = 32;
uint32_t EngineBltFar(api::CallContext& ctx);

// Whether a device header's first word names the screen's PDEVICE.
constexpr bool isScreenDevice(int16_t bmType) {
  if constexpr (kHiColor) return static_cast<uint16_t>(bmType) >= 0x2000;
  return bmType != 0;
}

// Reads the eleven arguments from a far call's frame.
EngineBltArgs readBltArgs(api::FrameArgs& args);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
