#include "platform/system/stand_in_modules.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/system/machine.h"

namespace orvane::system {

namespace {

// The cast is unchecked: these handlers may run only on a platform that is a Machine.
Machine& machineOf(api::CallContext& ctx) {
  return static_cast<Machine&>(ctx.platform);
}

uint32_t repaintScreen(api::CallContext& ctx) {
  Machine& m = machineOf(ctx);
  ++m.user().repaintCalls;
  // Stores the count so far, so a request made after three BIOS calls records 3.
  m.user().repaintAfterBiosCalls.push_back(m.bios().calls().size());
  return 0;
}

uint32_t colorToDeviceIndex(api::CallContext& ctx) {
  Machine& m = machineOf(ctx);
  api::FrameArgs args(ctx);
  const uint32_t color = args.dword();
  const api::FarPtr translate = args.farPtr();
  // Shifts bind tighter than &, so 0x00FF8040 gives b = 64, g = 128 and r = 255.
  const int b = color & 0xFF, g = color >> 8 & 0xFF, r = color >> 16 & 0xFF;
  const uint16_t best = m.gdi().nearest(r, g, b);
  // Table entries are two bytes wide, so palette index 5 is read at byte offset 10.
  const uint16_t result = translate ? m.memory().load<uint16_t>(translate + 2 * best) : best;
  m.gdi().calls.push_back({color, translate, result});
  return result;
}

uint32_t videoBiosHandler(api::CallContext& ctx) {
  // The registers go by reference, so what the BIOS changes is seen through ctx.regs. The pointer
  // must not be null, here or in the next two handlers.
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
// Ordinal 0 keeps these out of the module's exports; ModuleTable::addressOf() still finds them by
// name.
constexpr api::ProcedureDesc kRomProcedures[] = {
    {0, "VideoBios", videoBiosHandler, 0},
    {0, "Dos", dosHandler, 0},
    {0, "MultiplexDefault", multiplexDefaultHandler, 0},
};

template <size_t N>
constexpr api::ModuleDescription describe(const char* name, const api::ProcedureDesc (&p)[N]) {
  // N is deduced from the array, so the procedure count cannot drift from the table. The name
  // serves as the description too.
  return {api::kModuleAbiVersion, name, name, p, N, nullptr, 0, 0, nullptr, 0, nullptr};
}

constexpr api::ModuleDescription kUser = describe("USER", kUserProcedures);
// Written out in full because describe() needs an array, and C++ has none of length zero.
constexpr api::ModuleDescription kUserWithoutRepaint = {
    api::kModuleAbiVersion, "USER", "USER", nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr};
constexpr api::ModuleDescription kGdi = describe("GDI", kGdiProcedures);
constexpr api::ModuleDescription kRom = describe("ROM", kRomProcedures);

}  // namespace

namespace {

// The distances to all 256 planar entries and the first of the least, as vector arithmetic.
template <size_t N>
[[gnu::always_inline]] inline int nearestPlanarLoop(const int32_t* red, const int32_t* green,
                                                    const int32_t* blue, int r, int g, int b) {
  int32_t distance[N];
  int32_t least = INT32_MAX;
  // This pass finds only the least distance, without tracking an index, which keeps it free of
  // branches for vectorising. The second pass then takes the first index that has it, so ties go
  // to the lowest.
  for (size_t i = 0; i < N; ++i) {
    const int32_t dr = red[i] - r, dg = green[i] - g, db = blue[i] - b;
    distance[i] = dr * dr + dg * dg + db * db;
    least = std::min(least, distance[i]);
  }
  for (size_t i = 0; i < N; ++i)
    if (distance[i] == least) return static_cast<int>(i);
  return 0;
}
int nearestPlanar(const int32_t* red, const int32_t* green, const int32_t* blue, int r, int g,
                  int b) {
  return nearestPlanarLoop<256>(red, green, blue, r, g, b);
}
#if defined(__x86_64__)
// The shared loop is inlined here and compiled with AVX2 instructions, so this may be called only
// after the processor check in nearest().
[[gnu::target("avx2")]] int nearestPlanarWide(const int32_t* red, const int32_t* green,
                                              const int32_t* blue, int r, int g, int b) {
  return nearestPlanarLoop<256>(red, green, blue, r, g, b);
}
#endif

}  // namespace

uint16_t GdiStandIn::nearest(int r, int g, int b) {
  const size_t n = palette.size();
  // Larger palettes do not fit the planar arrays and are scanned directly; the strict comparison
  // below keeps the lowest index on a tie.
  if (n > kPlanarEntries) {
    uint16_t best = 0;
    int bestDistance = INT_MAX;
    for (size_t i = 0; i < n; ++i) {
      const int dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<uint16_t>(i);
      }
    }
    return best;
  }
  // memcmp() compares raw bytes, so Rgb must have no padding. Sizes are compared first, which
  // keeps it within both vectors.
  static_assert(sizeof(Rgb) == 3);
  // An empty palette has no data to compare (memcmp must not see its null pointer).
  if (planarOf_.size() != n ||
      (n != 0 && std::memcmp(palette.data(), planarOf_.data(), n * sizeof(Rgb)))) {
    planarOf_ = palette;
    // Entries past the palette's end lie farther than any colour can.
    red_.fill(4096);
    // For components of 0 to 255, real entries are at most 3 * 255 * 255 = 195075 away, while a
    // filler is at least 3 * 3841 * 3841 = 44259843 away, which still fits in int32_t.
    green_.fill(4096);
    blue_.fill(4096);
    for (size_t i = 0; i < n; ++i) {
      red_[i] = palette[i].r;
      green_[i] = palette[i].g;
      blue_[i] = palette[i].b;
    }
  }
  if (n == 0) return 0;
#if defined(__x86_64__)
  // The processor is asked once, on the first call that gets here.
  static const bool wide = __builtin_cpu_supports("avx2");
  if (wide) return static_cast<uint16_t>(nearestPlanarWide(red_.data(), green_.data(), blue_.data(), r, g, b));
#endif
  return static_cast<uint16_t>(nearestPlanar(red_.data(), green_.data(), blue_.data(), r, g, b));
}

// The descriptions have static storage, which matters because ModuleTable::add() keeps a pointer
// to the one it is given.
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
