#pragma once

#include <cstdint>

#include "driver/core/data_segment.h"
#include "driver/core/engine.h"
#include "platform/api/platform.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

// What an entry works with once the platform has entered it: the machine, the data segment
// (as DS would hold it) and the engine.
class Driver {
 public:
  explicit Driver(api::CallContext& ctx)
      : ctx(ctx),
        platform(ctx.platform),
        mem(ctx.platform.memory()),
        kernel(ctx.platform.kernel()),
        engine(ctx.platform.ports()),
        ds(*reinterpret_cast<DataSegment*>(mem.span(api::FarPtr(ctx.ds, 0), sizeof(DataSegment)))) {
  }

  // A far pointer to a field of the data segment.
  api::FarPtr far(const void* field) const {
    return api::FarPtr(ctx.ds, static_cast<uint16_t>(static_cast<const uint8_t*>(field) -
                                                     reinterpret_cast<const uint8_t*>(&ds)));
  }
  api::Ports& ports() { return platform.ports(); }

  api::CallContext& ctx;
  api::Platform& platform;
  api::MemoryAccess& mem;
  api::Kernel& kernel;
  Engine engine;
  DataSegment& ds;
};

}  // namespace orvane::driver::ORVANE_BUILD_NAME
