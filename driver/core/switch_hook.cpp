/*
 * Puts a handler on INT 2Fh and takes it off again, keeping the earlier vector in the switching
 * state. Installing saves that vector before replacing it, because the handler chains to it and
 * removal writes it back. One flag bit makes a repeated install or removal leave the vector alone.
 */
#include "driver/core/switch_hook.h"

#include "driver/core/entry_table.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint8_t kHookInstalled = 0x01;
constexpr uint8_t kDosVector = 0x21;

}  // namespace

void InstallSwitchHook(Driver& d) {
  SwitchState& s = d.ds.switching;
  // Comes ahead of the flag test, so a lookup that gave 0 is tried again on the next call.
  if (s.repaintProc == 0) {
    const uint16_t user = d.kernel.GetModuleHandle(d.far(d.ds.core.userModuleName));
    s.repaintProc = d.kernel.GetProcAddress(user, kUserRepaintOrdinal).raw();
  }
  if (s.switchFlags & kHookInstalled) return;

  d.platform.disableInterrupts();
  s.switchFlags |= kHookInstalled;
  api::Regs get;
  // DOS takes the function in AH and the vector in AL: 352Fh reads INT 2Fh into ES:BX.
  get.ax = 0x3500 | kMultiplexVector;
  d.platform.interrupt(kDosVector, get);
  s.previousInt2F = api::FarPtr(get.es, get.bx).raw();
  const api::FarPtr handler = procedureAddress(d.ctx.cs, SwitchInterruptHandler);
  api::Regs set;
  set.ax = 0x2500 | kMultiplexVector;
  set.ds = handler.selector();
  set.dx = handler.offset();
  d.platform.interrupt(kDosVector, set);
  d.platform.enableInterrupts();
}

void RemoveSwitchHook(Driver& d) {
  SwitchState& s = d.ds.switching;
  // Without an install, previousInt2F holds no vector to put back.
  if (!(s.switchFlags & kHookInstalled)) return;
  d.platform.disableInterrupts();
  s.switchFlags &= static_cast<uint8_t>(~kHookInstalled);
  const api::FarPtr previous = api::FarPtr::fromRaw(s.previousInt2F);
  api::Regs set;
  set.ax = 0x2500 | kMultiplexVector;
  set.ds = previous.selector();
  set.dx = previous.offset();
  d.platform.interrupt(kDosVector, set);
  d.platform.enableInterrupts();
}

uint32_t SwitchInterruptHandler(api::CallContext& ctx) {
  Driver d(ctx);
  // Switching to and from full-screen DOS sessions is not handled yet: every function,
  // the two switch notifications included, goes on to the previous handler untouched.
  ctx.platform.chainInterrupt(api::FarPtr::fromRaw(d.ds.switching.previousInt2F), *ctx.regs);
  return 0;
}

}  // namespace orvane::driver::ORVANE_BUILD_NAME
