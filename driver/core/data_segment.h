#pragma once

#include <cstdint>
#include <type_traits>

#include "driver/builds/this_build.h"
#include "platform/api/platform.h"

namespace orvane::driver::ORVANE_BUILD_NAME {

// Driver-wide state of the core that the loader entry sets.
struct CoreState {
  uint16_t stackAliasSelector;
  uint8_t dosMajor;
  uint8_t dosMinor;
};

// The driver's one data segment, placed in platform memory when the module loads; far
// pointers into it are real far pointers. Each subsystem owns its own part.
struct DataSegment {
  CoreState core;
};

static_assert(std::is_trivially_copyable_v<DataSegment> && std::is_standard_layout_v<DataSegment>);

// The data segment of the module the platform entered, as DS would hold it.
inline DataSegment& dataSegment(api::CallContext& ctx) {
  return *reinterpret_cast<DataSegment*>(
      ctx.platform.memory().span(api::FarPtr(ctx.ds, 0), sizeof(DataSegment)));
}

void initDataSegment(uint8_t* data, uint32_t size);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
