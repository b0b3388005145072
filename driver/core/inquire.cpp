/*
 * Stores the build's two mickey ratios as consecutive words at the caller's pointer and returns 4,
 * the bytes written.
 */
#include "driver/core/inquire.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

uint32_t INQUIRE(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const api::FarPtr lpCursorInfo = args.farPtr();
  api::MemoryAccess& mem = ctx.platform.memory();
  mem.store<uint16_t>(lpCursorInfo, kBuild.mickeysX);
  mem.store<uint16_t>(lpCursorInfo + 2, kBuild.mickeysY);
  return 4;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
