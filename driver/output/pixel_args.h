#pragma once

#include <cstdint>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

// PIXEL's argument list, which it hands over unchanged to the routine boundRoutines[2] holds
// (membitmap/pixel.h): (lpDestDev: far, X: word, Y: word, PhysColor: dword, lpDrawMode: far;
// null to read), 16 bytes.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

inline constexpr uint16_t kPixelArgBytes = 16;

struct PixelArgs {
  api::FarPtr dest;
  int16_t x, y;
  uint32_t color;
  api::FarPtr drawMode;  // null: read
};

inline PixelArgs readPixelArgs(const api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  PixelArgs a;
  a.dest = args.farPtr();
  a.x = args.sword();
  a.y = args.sword();
  a.color = args.dword();
  a.drawMode = args.farPtr();
  return a;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
