// Damaged font segments, drawing modes and strings fed to EXTTEXTOUT (screen, monochrome bitmap,
// extent) and GETCHARWIDTH: the driver reads nothing outside what it was handed (a protection
// fault aborts) and keeps the register protocol (the board is strict).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "driver/core/records.h"
#include "driver/module/entry_table.h"
#include "fuzz/fuzz_support.h"
#include "gdi/session.h"

namespace {

using orvane::api::FarPtr;
using orvane::fuzz::Blocks;
using orvane::fuzz::Input;
using orvane::gdi::Session;

// One enabled device per processor and depth, kept across inputs: enabling clears the whole
// of video memory, which under the sanitizers took most of each run. The processor decides
// which character table layout the driver reads.
Session& device(uint8_t setup) {
  using orvane::fuzz::makeSession;
  using orvane::system::Cpu;
  const auto& drv1024 = orvane::driver::drv1024::moduleDescription();
  static Session devices[] = {makeSession(drv1024, "drv1024", false, Cpu::i286),
                              makeSession(drv1024, "drv1024", false, Cpu::i386),
                              makeSession(drv1024, "drv1024", true, Cpu::i286),
                              makeSession(drv1024, "drv1024", true, Cpu::i386)};
  return devices[setup & 3];
}

FarPtr place(orvane::api::MemoryAccess& mem, Blocks& blocks, const uint8_t* bytes, uint32_t n) {
  const FarPtr p = blocks.take(n);
  if (n && bytes) std::copy(bytes, bytes + n, mem.span(p, n));
  return p;
}

void run(Session& s, const uint8_t* data, size_t size, Input& in, uint8_t setup) {
  orvane::api::MemoryAccess& mem = s.machine().memory();
  Blocks blocks(s.machine().kernel());
  const int16_t x = in.s16();
  const int16_t y = in.s16();
  const int16_t count = static_cast<int16_t>(static_cast<int8_t>(in.u8()));
  const uint16_t options = in.u8() & 6;
  const uint16_t fontOffset = in.u8() & 1 ? 0x42 : in.u16();
  uint8_t drawMode[32];
  in.bytes(drawMode, sizeof drawMode);
  const uint8_t rects[16] = {0, 0, 0, 0, 0, 1, 0, 1, 5, 0, 5, 0, 200, 0, 100, 0};
  const FarPtr clip = (setup & 4) ? place(mem, blocks, rects, 8) : FarPtr{};
  const FarPtr opaque = (setup & 8) ? place(mem, blocks, rects + 8, 8) : FarPtr{};
  const uint32_t stringBytes = in.u8() % 24;
  const size_t at = size - in.left();
  const FarPtr string = place(mem, blocks, data + at,
                              static_cast<uint32_t>(std::min<size_t>(stringBytes, in.left())));
  for (uint32_t i = 0; i < stringBytes; ++i) in.u8();
  if (in.empty()) return;
  const size_t fontAt = size - in.left();
  const FarPtr font =
      place(mem, blocks, data + fontAt, static_cast<uint32_t>(size - fontAt)) + fontOffset;
  const FarPtr dm = place(mem, blocks, drawMode, sizeof drawMode);
  const FarPtr widths = (setup & 16) ? place(mem, blocks, data, 48) : FarPtr{};

  uint8_t bits[40 * 8] = {};
  const FarPtr monoBits = place(mem, blocks, bits, sizeof bits);
  orvane::driver::BITMAP mono{};
  mono.bmWidth = 64;
  mono.bmHeight = 40;
  mono.bmWidthBytes = 8;
  mono.bmPlanes = 1;
  mono.bmBitsPixel = 1;
  mono.bmBits = monoBits.raw();
  const FarPtr monoHeader =
      place(mem, blocks, reinterpret_cast<const uint8_t*>(&mono), sizeof mono);

  const FarPtr pdevice = s.pdevice();
  for (const FarPtr dst : {pdevice, monoHeader})
    s.call(14, {dst, x, y, clip, string, count, font, dm, FarPtr{}, widths, opaque, options});
  s.call(14, {pdevice, x, y, clip, string, static_cast<int16_t>(-count), font, dm, FarPtr{}, widths,
              opaque, options});
  const FarPtr buffer = place(mem, blocks, nullptr, 512);
  s.call(15, {pdevice, buffer, int16_t{0}, int16_t{255}, font, dm, FarPtr{}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 48) return 0;
  Input in(data, size);
  const uint8_t setup = in.u8();
  // The processor and depth come from bits 0 and 1 as before; the rest picks the records.
  Session& s = device(static_cast<uint8_t>((setup & 1) | (setup & 2)));
  orvane::fuzz::runOrTrap([&] { run(s, data, size, in, setup); });
  return 0;
}
