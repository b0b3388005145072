#pragma once

#include <cstdint>

#include "driver/core/data_segment.h"
#include "driver/core/engine.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// The grid of the mode the depth decision chose; the widest one before it has run.
inline EngineGrid engineGridOf(const CoreState& core) {
  if constexpr (kHiColor) return kWidestGrid;
  switch (core.bitsPerPixel) {
    case 8: return {1024, 1024};
    case 4: return {static_cast<int16_t>(core.videoMemory1MB ? 2048 : 1024), 1024};
    default: return kWidestGrid;
  }
}

// What an entry works with once the platform has entered it: the machine, the data segment
// (as DS would hold it) and the engine.
class Driver {
 public:
  explicit Driver(api::CallContext& ctx)
      : ctx(ctx),
        platform(ctx.platform),
        mem(ctx.platform.memory()),
        kernel(ctx.platform.kernel()),
        ds(DataSegment::at(mem.span(api::FarPtr(ctx.ds, 0), kSegmentMap.bytes))),
        engine(ctx.platform.ports(), engineGridOf(ds.core)) {}

  // A far pointer to a field of the data segment.
  api::FarPtr far(const void* field) const {
    return api::FarPtr(ctx.ds, static_cast<uint16_t>(static_cast<const uint8_t*>(field) - ds.base));
  }
  api::Ports& ports() { return platform.ports(); }

  api::CallContext& ctx;
  api::Platform& platform;
  api::MemoryAccess& mem;
  api::Kernel& kernel;
  DataSegment ds;
  Engine engine;
};

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
