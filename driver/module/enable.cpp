#include "driver/module/enable.h"

#include <algorithm>
#include <cstring>

#include "driver/color/color_state.h"
#include "driver/core/gdi_info.h"
#include "driver/module/switch_hook.h"
#include "driver/output/output_state.h"
#include "driver/text/text_state.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

constexpr uint8_t kVideoVector = 0x10;
constexpr uint8_t kDosVector = 0x21;
constexpr uint16_t kRasterPalette = 0x100;
constexpr uint16_t kRasterBigFonts = 0x400;
constexpr int kDacAttempts = 4;

api::Regs videoBios(Driver& d, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
  api::Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  d.platform.interrupt(kVideoVector, r);
  return r;
}

void dosPrint(Driver& d, const char* text) {
  api::Regs r;
  r.ax = 0x0900;
  const api::FarPtr p = d.far(text);
  r.ds = p.selector();
  r.dx = p.offset();
  d.platform.interrupt(kDosVector, r);
}

// Long enough for the banner to be read before Windows takes the screen.
void bannerPause() {
  volatile uint32_t steps = 0;
  for (int round = 0; round < 40; ++round)
    for (uint32_t n = 65536; n != 0; --n) steps = steps + 1;
}

// Leaves 16 entries: the eight dark and the eight bright system colours.
void compactReservedColors(ColorState& c) {
  std::copy(c.reservedColors + 12, c.reservedColors + 20, c.reservedColors + 8);
  std::copy(c.reservedLightFlags + 12, c.reservedLightFlags + 20, c.reservedLightFlags + 8);
}

// drv640 runs 256 colours only and drv32k 32768: neither has a mode whose screen and
// off-screen map fit in 512 KB, nor a smaller depth to fall back to.
constexpr bool kNeedsOneMegabyte = kHiColor || kBuild.screenWidth == 640;

// True when this build cannot run on the board the depth decision found.
bool boardTooSmall(const CoreState& core) {
  return kNeedsOneMegabyte && !core.videoMemory1MB;
}

// The firmware's word on the board: the memory size into videoMemory1MB; returns CRTC 41h.
uint8_t readFirmwareFlags(Driver& d) {
  CoreState& core = d.ds.core;
  api::Ports& ports = d.ports();
  core.crtcIndexPort =
      (ports.in8(port::kMiscOutputRead) & 1) ? port::kCrtcIndex : port::kCrtcMonoIndex;
  d.engine.writeCrtc(crtc::kS3Lock, crtc::kS3Unlocked, core.crtcIndexPort);
  core.videoMemory1MB =
      (d.engine.readCrtc(crtc::kConfiguration1, core.crtcIndexPort) & crtc::kHalfMegabyteBit) ? 0
                                                                                              : 1;
  d.engine.writeCrtc(crtc::kS3Lock, 0, core.crtcIndexPort);
  return kHiColor ? 0 : d.engine.readCrtc(crtc::kBiosFlags, core.crtcIndexPort);
}

void depthDecisionAndBinding(Driver& d) {
  CoreState& core = d.ds.core;
  if (core.bindingDone) return;
  core.bindingDone = 1;

  const uint8_t flags = readFirmwareFlags(d);
  // A depth is never paired with a mode of another depth: a build that cannot run here
  // decides nothing and binds nothing.
  if (boardTooSmall(core)) return;

  ColorState& color = d.ds.color;
  for (int i = 0; i < 256; ++i) {
    color.paletteXlat[i] = static_cast<uint8_t>(i);
    color.paletteXlatInverse[i] = static_cast<uint8_t>(i);
  }

  const uint16_t module = d.kernel.GetExePtr(d.ctx.ds);
  const uint16_t winFlags = d.kernel.winFlags();
  core.extTextOutRoutine =
      d.kernel
          .GetProcAddress(module, protectedOn386(winFlags) ? kExtTextOutProtected : kExtTextOutReal)
          .raw();

  uint16_t first;
  if constexpr (kHiColor) {
    compactReservedColors(color);
    core.reservedColorCount = 16;
    core.bitsPerPixel = 16;
    core.maxColorIndex = 0xFF;
    first = kRoutines8;
  } else {
    // The 8-bit modes need the whole megabyte: on 512 KB the wide builds run 16 colours.
    const bool fourBits = kBuild.screenWidth == 1280 || !core.videoMemory1MB ||
                          (kBuild.screenWidth != 640 && !(flags & crtc::kWant256ColorsBit));
    if (fourBits) {
      compactReservedColors(color);
      core.reservedColorCount = 16;
      core.maxColorIndex = 0x0F;
      core.bitsPerPixel = 4;
      first = kRoutines4;
    } else {
      core.reservedColorCount = 20;
      core.maxColorIndex = 0xFF;
      core.bitsPerPixel = 8;
      first = kRoutines8;
    }
  }
  for (uint16_t k = 0; k < 5; ++k)
    core.boundRoutines[k] = d.kernel.GetProcAddress(module, static_cast<uint16_t>(first + k)).raw();
}

uint32_t gdiInfoRequest(Driver& d, api::FarPtr lpDevice) {
  CoreState& core = d.ds.core;
  // Decided before the banner, so that a build refusing the board leaves the screen as it was.
  depthDecisionAndBinding(d);
  if (boardTooSmall(core)) return 0;
  if (!core.bannerShown) {
    videoBios(d, 0x0003);
    dosPrint(d, core.bannerProduct);
    dosPrint(d, core.bannerNotice);
    bannerPause();
  }
  core.bannerShown = 1;

  GDIINFO info = gdiInfoTemplate();
  if constexpr (!kHiColor) {
    info.dpBitsPixel = core.bitsPerPixel;
    info.dpPalColors = static_cast<int16_t>(1 << core.bitsPerPixel);
    if (info.dpPalColors == 256) {
      info.dpRaster = static_cast<int16_t>(info.dpRaster + kRasterPalette);
      info.dpNumColors = core.reservedColorCount;
      info.dpPalReserved = core.reservedColorCount;
      info.dpNumPens = core.reservedColorCount;
    }
  }
  if (protectedOn386(d.kernel.winFlags()))
    info.dpRaster = static_cast<int16_t>(info.dpRaster + kRasterBigFonts);
  d.mem.store(lpDevice, info);
  return sizeof(GDIINFO);
}

void fillPDevice(Driver& d, api::FarPtr lpDevice) {
  BITMAP head{};
  head.bmType = kScreenDeviceType;
  head.bmWidth = static_cast<int16_t>(kBuild.screenWidth);
  head.bmHeight = static_cast<int16_t>(kBuild.screenHeight);
  if constexpr (kHiColor) {
    head.bmWidthBytes = 1024;
    head.bmPlanes = 2;
    head.bmBitsPixel = 8;
    head.bmBits = api::FarPtr(d.kernel.a000Selector(), 0).raw();
    std::memcpy(d.mem.span(lpDevice, 14), &head, 14);
  } else {
    head.bmPlanes = 1;
    head.bmBitsPixel = d.ds.core.bitsPerPixel;
    std::memcpy(d.mem.span(lpDevice, 10), &head, 10);
  }
}

void clearScreen(Driver& d) {
  const CoreState& core = d.ds.core;
  Engine& e = d.engine;
  e.WaitIdle();
  e.out(port::kWriteMask, core.maxColorIndex);
  e.out(port::kCurrentX, 0);
  e.out(port::kCurrentY, 0);
  e.out(port::kBackgroundColor, 0);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(kBuild.screenWidth - 1));
  e.out(port::kMultifunction,
        static_cast<uint16_t>(mf::kMinorAxisCount | (kBuild.screenHeight - 1)));
  e.WaitIdle();
  e.out(port::kBackgroundMix, mix::kSourceBackground | mix::kReplace);
  e.out(port::kForegroundMix, mix::kSourceBackground | mix::kReplace);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kCommand, command::kFillRectangle);
}

void ioDelay(Driver& d) {
  d.ports().in8(port::kIoDelay);
}

void blackenDac(Driver& d) {
  api::Ports& ports = d.ports();
  auto black = [&](uint8_t index) {
    ports.out8(port::kDacWriteIndex, index);
    for (int c = 0; c < 3; ++c) {
      if (c) ioDelay(d);
      ports.out8(port::kDacData, 0);
    }
  };
  black(0);
  for (int i = 255; i >= 1; --i) black(static_cast<uint8_t>(i));
}

// The DAC is 6 bits a component; the 80h components are raised to C0h except in the grey.
uint8_t dacComponent(const Rgb& c, uint8_t v) {
  const bool grey = c.red == 0x80 && c.green == 0x80 && c.blue == 0x80;
  return static_cast<uint8_t>(((v == 0x80 && !grey) ? 0xC0 : v) >> 2);
}

// Loads reserved entries [first, first + count) at DAC indices from dacBase, then reads them
// back; a half that does not read back as written is written again, four times in all.
void loadReservedHalf(Driver& d, int first, int count, uint8_t dacBase) {
  api::Ports& ports = d.ports();
  ColorState& color = d.ds.color;
  for (int i = 0; i < count; ++i)
    color.reservedDacIndex[color.reservedDacCount++] = static_cast<uint8_t>(dacBase + i);
  for (int attempt = 0; attempt < kDacAttempts; ++attempt) {
    const bool was = d.platform.disableInterrupts();
    for (int i = 0; i < count; ++i) {
      const Rgb& c = color.reservedColors[first + i];
      const int index = dacBase + i;
      ports.out8(port::kDacWriteIndex, static_cast<uint8_t>(index));
      const uint8_t components[3] = {c.red, c.green, c.blue};
      for (int k = 0; k < 3; ++k) {
        if (k) ioDelay(d);
        const uint8_t v = dacComponent(c, components[k]);
        ports.out8(port::kDacData, v);
        color.dacShadow[index * 3 + k] = v;
      }
    }
    d.platform.restoreInterrupts(was);

    ports.out8(port::kDacReadIndex, dacBase);
    bool same = true;
    for (int k = 0; k < count * 3; ++k)
      if (ports.in8(port::kDacData) != color.dacShadow[dacBase * 3 + k]) same = false;
    if (same) return;
  }
}

}  // namespace

void HardwareInit(Driver& d) {
  CoreState& core = d.ds.core;
  core.textRows = static_cast<uint8_t>(videoBios(d, 0x1130).dl() + 1);
  if constexpr (!kHiColor) {
    if (core.codeAlias == 0) core.codeAlias = d.kernel.AllocCStoDSAlias(d.ctx.cs);
  }
  // Off-screen memory is about to be wiped: nothing saved there can come back.
  core.scratchBandFlags = 0;
  d.ds.text.systemFontLoaded = 0;
  d.ds.text.systemFontReload = 1;
  d.ds.text.smallIdentity.faceLength = 0;
  // What a scanline group had set up in the engine is gone with the mode set.
  d.ds.output.groupOpen = 0;
  d.ds.output.groupReady = 0;

  uint16_t mode;
  if constexpr (kHiColor) {
    mode = 0x301;
  } else {
    const bool eight = core.bitsPerPixel == 8;
    switch (kBuild.screenWidth) {
      case 1280: mode = 0x206; break;
      case 800: mode = eight ? 0x203 : 0x202; break;
      case 1024: mode = eight ? 0x205 : 0x204; break;
      default: mode = 0x201; break;
    }
  }
  videoBios(d, 0x4F02, mode);
  clearScreen(d);

  if constexpr (kHiColor) {
    d.engine.SetEngineClip(core.engineClipRect);
    core.deviceEnabled = 1;
    d.engine.UnlockS3();
    d.engine.writeCrtc(crtc::kMemoryConfig, d.engine.readCrtc(crtc::kMemoryConfig) | 0x01);
    // Between entries the S3 registers stay locked.
    d.engine.LockS3();
    return;
  }

  d.engine.WaitIdle();
  d.ports().out8(port::kDacPixelMask, core.maxColorIndex);
  blackenDac(d);
  ColorState& color = d.ds.color;
  color.reservedDacCount = 0;
  const int half = core.reservedColorCount / 2;
  loadReservedHalf(d, 0, half, 0);
  loadReservedHalf(d, half, half, static_cast<uint8_t>(core.maxColorIndex + 1 - half));

  d.engine.SetEngineClip(core.engineClipRect);
  core.deviceEnabled = 1;
}

uint32_t ENABLE(api::CallContext& ctx) {
  api::FrameArgs args(ctx);
  const api::FarPtr lpDevice = args.farPtr();
  const uint16_t style = args.word();
  Driver d(ctx);
  if (style != 0) return gdiInfoRequest(d, lpDevice);
  if (boardTooSmall(d.ds.core)) return 0;

  InstallSwitchHook(d);
  fillPDevice(d, lpDevice);
  HardwareInit(d);
  return 1;
}

uint32_t DISABLE(api::CallContext& ctx) {
  Driver d(ctx);
  CoreState& core = d.ds.core;
  d.platform.disableInterrupts();
  // The display hardware is no longer the driver's: the entries that check this now refuse.
  core.deviceEnabled = 0;
  d.engine.out(port::kAdvancedFunction, 0x0002);
  if (core.textRows != 25) videoBios(d, core.textRows == 50 ? 0x1202 : 0x1201, 0x0030);
  videoBios(d, 0x1200, 0x0031);
  videoBios(d, 0x0003);
  if (core.textRows != 25) {
    videoBios(d, 0x1112, 0x0000);
    videoBios(d, 0x0100, 0, 0x0407);
  }
  if constexpr (!kHiColor) {
    d.kernel.FreeSelector(core.codeAlias);
    // A later enable makes a fresh alias.
    core.codeAlias = 0;
  }
  RemoveSwitchHook(d);
  // Removing the hook turns interrupts back on; without one installed, do it here.
  d.platform.enableInterrupts();
  return 0;
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
