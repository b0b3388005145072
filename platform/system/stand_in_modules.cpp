#include "platform/system/stand_in_modules.h"

#include <climits>

#include "platform/system/machine.h"

namespace orvane::system {

namespace {

// The cast is unchecked, so these procedures may be called only on a platform that really is a
// Machine.
Machine& machineOf(api::CallContext& ctx) {
  return static_cast<Machine&>(ctx.platform);
}

uint32_t repaintScreen(api::CallContext& ctx) {
  Machine& m = machineOf(ctx);
  ++m.user().repaintCalls;
  m.user().repaintAfterBiosCalls.push_back(m.bios().calls().size());
  return 0;
}

uint32_t colorToDeviceIndex(api::CallContext& ctx) {
  Machine& m = machineOf(ctx);
  api::FrameArgs args(ctx);
  const uint32_t color = args.dword();
  const api::FarPtr translate = args.farPtr();
  const int b = color & 0xFF, g = color >> 8 & 0xFF, r = color >> 16 & 0xFF;
  uint16_t best = 0;
  int bestDistance = INT_MAX;
  const auto& palette = m.gdi().palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
    // The largest sum is 3 * 255 * 255 = 195075, well within an int. For colour F01000h (r 240, g
    // 16, b 0), black is 57856 away and pure red 481, so red wins.
    const int distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<uint16_t>(i);
    }
  }
  // Table entries are two bytes wide, so index 3 is read at offset 6. An empty palette leaves best
  // at 0.
  const uint16_t result = translate ? m.memory().load<uint16_t>(translate + 2 * best) : best;
  m.gdi().calls.push_back({color, translate, result});
  return result;
}

uint32_t videoBiosHandler(api::CallContext& ctx) {
  // The BIOS works on the caller's registers in place, so its answers are there and not in the
  // return value.
  machineOf(ctx).bios().call(*ctx.regs);
  return 0;
}

uint32_t dosHandler(api::CallContext& ctx) {
  machineOf(ctx).dos().call(*ctx.regs);
  return 0;
}

uint32_t multiplexDefaultHandler(api::CallContext& ctx) {
  machineOf(ctx).recordMultiplexCall(*ctx.regs);
  return 0;
}

constexpr api::ProcedureDesc kUserProcedures[] = {
    {UserStandIn::kRepaintOrdinal, "RepaintScreen", repaintScreen, 0},
};
constexpr api::ProcedureDesc kGdiProcedures[] = {
    {GdiStandIn::kColorToIndexOrdinal, "ColorToDeviceIndex", colorToDeviceIndex, 8},
};
// With ordinal 0 none of these is exported; ModuleTable::addressOf finds them by name.
constexpr api::ProcedureDesc kRomProcedures[] = {
    {0, "VideoBios", videoBiosHandler, 0},
    {0, "Dos", dosHandler, 0},
    {0, "MultiplexDefault", multiplexDefaultHandler, 0},
};

template <size_t N>
constexpr api::ModuleDescription describe(const char* name, const api::ProcedureDesc (&p)[N]) {
  return {api::kModuleAbiVersion, name, name, p, N, nullptr, 0, 0, nullptr, 0, nullptr};
}

constexpr api::ModuleDescription kUser = describe("USER", kUserProcedures);
// Written out because describe() takes an array, and an array cannot have zero elements.
constexpr api::ModuleDescription kUserWithoutRepaint = {
    api::kModuleAbiVersion, "USER", "USER", nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr};
constexpr api::ModuleDescription kGdi = describe("GDI", kGdiProcedures);
constexpr api::ModuleDescription kRom = describe("ROM", kRomProcedures);

}  // namespace

// The references are to constants that live as long as the program, as ModuleTable::add needs,
// since it keeps the address.
const api::ModuleDescription& userModuleDescription(bool exportsRepaint) {
  return exportsRepaint ? kUser : kUserWithoutRepaint;
}
const api::ModuleDescription& gdiModuleDescription() {
  return kGdi;
}
const api::ModuleDescription& romModuleDescription() {
  return kRom;
}

}  // namespace orvane::system
