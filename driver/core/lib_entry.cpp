#include "driver/core/lib_entry.h"

#include <new>

#include "driver/core/data_segment.h"

namespace orvane::driver::ORVANE_BUILD_NAME {

void initDataSegment(uint8_t* data, uint32_t size) {
  if (size < sizeof(DataSegment)) return;
  new (data) DataSegment{};
}

uint32_t LibEntry(api::CallContext& ctx) {
  api::Kernel& kernel = ctx.platform.kernel();
  // Interrupt-time code reads the data segment, so it must never move or be paged out.
  kernel.GlobalWire(ctx.ds);
  kernel.GlobalFix(ctx.ds);
  DataSegment& ds = dataSegment(ctx);
  ds.core.stackAliasSelector = kernel.AllocSelector(0);

  api::Regs regs;
  regs.ax = 0x3000;
  ctx.platform.interrupt(0x21, regs);
  ds.core.dosMajor = regs.al();
  ds.core.dosMinor = regs.ah();
  return 1;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
