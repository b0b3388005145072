#include "driver/module/switch_hook.h"

#include "driver/color/palette.h"
#include "driver/core/procedure_address.h"
#include "driver/cursor/pointer.h"
#include "driver/module/enable.h"
#include "driver/output/output_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint8_t kHookInstalled = 0x01;
constexpr uint8_t kDosVector = 0x21;
constexpr uint8_t kVideoVector = 0x10;
constexpr uint16_t kForegroundBit = 0x0002;  // in AX: 4002h
constexpr uint8_t kRepaintWaiting = 0xFF;
constexpr int kDacComponents = kSavedDacBytes;

namespace reg {
constexpr uint8_t kSystemConfig = 0x40;  // bit 0: engine registers on
constexpr uint8_t kMode42 = 0x42;
constexpr uint8_t kMiscellaneous1 = 0x3A;
constexpr uint8_t kMemoryConfig = 0x31;
constexpr uint8_t kBackwardCompat1 = 0x32;
constexpr uint8_t kBackwardCompat3 = 0x34;
}  // namespace reg

void setVector(Driver& d, api::FarPtr handler) {
  api::Regs set;
  set.ax = 0x2500 | kMultiplexVector;
  set.ds = handler.selector();
  set.dx = handler.offset();
  d.platform.interrupt(kDosVector, set);
}

void repaintRequest(Driver& d) {
  SwitchState& s = d.ds.switching;
  if (s.repaintProc == 0) return;
  if (s.repaintDisabled)
    s.repaintPending = kRepaintWaiting;
  else
    d.platform.callFar(api::FarPtr::fromRaw(s.repaintProc), {});
}

void andCrtc(Engine& e, uint8_t index, uint8_t mask) {
  e.writeCrtc(index, static_cast<uint8_t>(e.readCrtc(index) & mask));
}

// Leaves the board in a state from which a DOS program's BIOS mode set works.
void switchAway(Driver& d) {
  d.ds.core.deviceEnabled = 0;
  if constexpr (kHiColor) {
    api::Regs r;
    r.ax = 0x0003;
    d.platform.interrupt(kVideoVector, r);
    return;
  }
  Engine& e = d.engine;
  e.out(port::kAdvancedFunction, 0x0006);
  e.UnlockSystem();
  andCrtc(e, reg::kSystemConfig, 0xFE);
  e.writeCrtc(reg::kMode42, 0);
  e.writeCrtc(crtc::kCursorMode, 0);
  e.LockSystem();
  e.UnlockS3();
  andCrtc(e, reg::kMiscellaneous1, 0xEF);
  andCrtc(e, reg::kMemoryConfig, 0xC5);
  andCrtc(e, reg::kBackwardCompat1, 0xB7);
  andCrtc(e, reg::kBackwardCompat3, 0xEC);
  e.LockS3();
}

// The board again as Windows had it, but for the screen's contents, which USER repaints. The
// pointer's busy flag is held throughout, so a move that arrives meanwhile is placed at the end.
void switchBack(Driver& d) {
  const uint8_t flags = HoldPointer(d);
  if constexpr (!kHiColor) {
    // Gives the system's own switching time to settle.
    volatile uint32_t steps = 0;
    for (uint32_t n = 65536; n != 0; --n) steps = steps + 1;
    // Windows's colours as the system gave them back; the initialisation resets the DAC.
    // The copy borrows the polygon area: no drawing runs between the read and the write.
    api::Ports& ports = d.ports();
    uint8_t* const savedDac = d.ds.output.savedDac();
    ports.out8(port::kDacReadIndex, 0);
    ports.insb(port::kDacData, savedDac, kDacComponents);
    HardwareInit(d);
    ports.out8(port::kDacWriteIndex, 0);
    ports.outsb(port::kDacData, savedDac, kDacComponents);
    // The system's copy predates what GDI set while away.
    WritePendingPaletteEntries(d);
  } else {
    HardwareInit(d);
  }
  RestoreCursor(d);
  ReleasePointer(d, flags);
}

}  // namespace

void InstallSwitchHook(Driver& d) {
  SwitchState& s = d.ds.switching;
  if (s.repaintProc == 0) {
    const uint16_t user = d.kernel.GetModuleHandle(d.far(d.ds.core.userModuleName));
    s.repaintProc = d.kernel.GetProcAddress(user, kUserRepaintOrdinal).raw();
  }
  if (s.switchFlags & kHookInstalled) return;

  d.platform.disableInterrupts();
  s.switchFlags |= kHookInstalled;
  api::Regs get;
  get.ax = 0x3500 | kMultiplexVector;
  d.platform.interrupt(kDosVector, get);
  s.previousInt2F = api::FarPtr(get.es, get.bx).raw();
  setVector(d, procedureAddress(d.ctx.cs, SwitchInterruptHandler));
  d.platform.enableInterrupts();
}

void RemoveSwitchHook(Driver& d) {
  SwitchState& s = d.ds.switching;
  if (!(s.switchFlags & kHookInstalled)) return;
  d.platform.disableInterrupts();
  s.switchFlags &= static_cast<uint8_t>(~kHookInstalled);
  setVector(d, api::FarPtr::fromRaw(s.previousInt2F));
  d.platform.enableInterrupts();
}

uint32_t SwitchInterruptHandler(api::CallContext& ctx) {
  Driver d(ctx);
  api::Regs& regs = *ctx.regs;
  if (regs.ax != kSwitchToBackground && regs.ax != kSwitchToForeground) {
    ctx.platform.chainInterrupt(api::FarPtr::fromRaw(d.ds.switching.previousInt2F), regs);
    return 0;
  }
  const api::Regs entry = regs;
  // A mode set must not hold the mouse off.
  d.platform.enableInterrupts();
  if (entry.ax & kForegroundBit) {
    repaintRequest(d);
    switchBack(d);
  } else {
    switchAway(d);
  }
  regs = entry;
  regs.carry = false;
  return 0;
}

uint32_t USERREPAINTDISABLE(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const uint16_t disable = args.word();
  Driver d(ctx);
  SwitchState& s = d.ds.switching;
  s.repaintDisabled = static_cast<uint8_t>(disable);
  if (s.repaintDisabled == 0 && s.repaintPending == kRepaintWaiting) {
    s.repaintPending = 0;
    if (s.repaintProc != 0) d.platform.callFar(api::FarPtr::fromRaw(s.repaintProc), {});
  }
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
