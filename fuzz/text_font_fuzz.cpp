// Damaged font segments, drawing modes and strings fed to EXTTEXTOUT (screen, monochrome bitmap,
// extent) and GETCHARWIDTH: the driver reads nothing outside what it was handed (a protection
// fault aborts) and keeps the register protocol (the board is strict).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver/core/records.h"
#include "driver/module/entry_table.h"
#include "platform/system/machine.h"

namespace {

using orvane::api::CallArg;
using orvane::api::FarPtr;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t byte() { return at < size ? data[at++] : 0; }
  uint16_t word() { return static_cast<uint16_t>(byte() | byte() << 8); }
};

FarPtr place(orvane::system::Machine& m, const uint8_t* bytes, uint32_t n) {
  orvane::api::Kernel& k = m.kernel();
  const FarPtr p = k.GlobalLock(k.GlobalAlloc(orvane::api::kGlobalZeroInit, n ? n : 1));
  if (n && bytes) std::memcpy(m.memory().span(p, n), bytes, n);
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 48) return 0;
  Input in{data, size};
  orvane::system::MachineConfig config;
  const uint8_t setup = in.byte();
  config.cpu = (setup & 1) ? orvane::system::Cpu::i386 : orvane::system::Cpu::i286;
  config.board.want256Colors = setup & 2;
  orvane::system::Machine m(config);
  const uint16_t module = m.loadModule(orvane::driver::drv1024::moduleDescription());
  orvane::api::Kernel& k = m.kernel();
  const FarPtr info = place(m, nullptr, 110);
  m.callFar(k.GetProcAddress(module, 5), {info, uint16_t{1}, FarPtr{}, FarPtr{}, FarPtr{}});
  const FarPtr pdevice = place(m, nullptr, 32);
  m.callFar(k.GetProcAddress(module, 5), {pdevice, uint16_t{0}, FarPtr{}, FarPtr{}, FarPtr{}});

  const int16_t x = static_cast<int16_t>(in.word());
  const int16_t y = static_cast<int16_t>(in.word());
  const int16_t count = static_cast<int16_t>(static_cast<int8_t>(in.byte()));
  const uint16_t options = in.byte() & 6;
  const uint16_t fontOffset = in.byte() & 1 ? 0x42 : in.word();
  uint8_t drawMode[32];
  for (uint8_t& b : drawMode) b = in.byte();
  const uint8_t rects[16] = {0, 0, 0, 0, 0, 1, 0, 1, 5, 0, 5, 0, 200, 0, 100, 0};
  const FarPtr clip = (setup & 4) ? place(m, rects, 8) : FarPtr{};
  const FarPtr opaque = (setup & 8) ? place(m, rects + 8, 8) : FarPtr{};
  const uint32_t stringBytes = in.byte() % 24;
  const FarPtr string =
      place(m, data + in.at, static_cast<uint32_t>(std::min<size_t>(stringBytes, size - in.at)));
  in.at += stringBytes;
  if (in.at >= size) return 0;
  const FarPtr font = place(m, data + in.at, static_cast<uint32_t>(size - in.at)) + fontOffset;
  const FarPtr dm = place(m, drawMode, sizeof drawMode);
  const FarPtr widths = (setup & 16) ? place(m, data, 48) : FarPtr{};

  uint8_t bits[40 * 8] = {};
  const FarPtr monoBits = place(m, bits, sizeof bits);
  orvane::driver::BITMAP mono{};
  mono.bmWidth = 64;
  mono.bmHeight = 40;
  mono.bmWidthBytes = 8;
  mono.bmPlanes = 1;
  mono.bmBitsPixel = 1;
  mono.bmBits = monoBits.raw();
  const FarPtr monoHeader = place(m, reinterpret_cast<const uint8_t*>(&mono), sizeof mono);

  const FarPtr extTextOut = k.GetProcAddress(module, 14);
  for (const FarPtr dst : {pdevice, monoHeader})
    m.callFar(extTextOut,
              {dst, x, y, clip, string, count, font, dm, FarPtr{}, widths, opaque, options});
  m.callFar(extTextOut, {pdevice, x, y, clip, string, static_cast<int16_t>(-count), font, dm,
                         FarPtr{}, widths, opaque, options});
  const FarPtr buffer = place(m, nullptr, 512);
  m.callFar(k.GetProcAddress(module, 15),
            {pdevice, buffer, int16_t{0}, int16_t{255}, font, dm, FarPtr{}});
  return 0;
}
