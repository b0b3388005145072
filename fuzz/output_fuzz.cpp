// Memory bitmaps as GDI hands them to OUTPUT, PIXEL and SCANLR, with any header, points, clip,
// style, pen, brush and drawing mode: the driver draws or refuses, but never touches memory
// outside the records it was given (a protection fault), never hangs and never upsets the
// board (the board runs strict).
#include <cstddef>
#include <cstdint>

#include "driver/core/records.h"
#include "fuzz/fuzz_support.h"
#include "gdi/session.h"

namespace {

using orvane::api::CallArg;
using orvane::api::FarPtr;
using orvane::fuzz::Blocks;
using orvane::fuzz::fill;
using orvane::fuzz::Input;
using orvane::gdi::Session;

constexpr int16_t kStyles[] = {4, 18, 4, 18, 6, 22, 80, 81};

void run(Session& d, Input& in) {
  orvane::api::MemoryAccess& mem = d.machine().memory();
  Blocks blocks(d.machine().kernel());
  const bool hiColor = d.build() == "drv32k";
  const FarPtr header = orvane::fuzz::anyBitmap(mem, blocks, in, hiColor);
  if (header.isNull()) return;

  const uint32_t penBytes = hiColor ? 5 : 3, brushBytes = hiColor ? 151 : 87;
  while (!in.empty()) {
    const uint8_t op = in.u8();
    if (op % 3 == 0) {
      const int16_t style = (op & 0x80) ? in.s16() : kStyles[(op >> 2) % 8];
      const int count = in.u8() % 40;
      const FarPtr points = count ? blocks.take(4u * count) : FarPtr{};
      if (count) {
        // Mostly near the bitmap, sometimes anywhere.
        auto* p = reinterpret_cast<int16_t*>(mem.span(points, 4u * count));
        for (int i = 0; i < 2 * count; ++i)
          p[i] = (op & 0x40) ? in.s16() : static_cast<int16_t>(in.s16() % 80);
      }
      FarPtr pen, brush, drawMode, clip;
      if (op & 0x08) {
        pen = blocks.take(penBytes);
        fill(mem, pen, penBytes, in);
        mem.span(pen, 1)[0] &= (op & 0x20) ? 0xFF : 0x05;
      }
      if (op & 0x10) {
        brush = blocks.take(brushBytes);
        fill(mem, brush, brushBytes, in);
        mem.span(brush, 1)[0] %= (op & 0x20) ? 255 : 6;
      }
      if (!(op & 0x04)) {
        drawMode = blocks.take(32);
        fill(mem, drawMode, 32, in);
      }
      if (op & 0x02) {
        clip = blocks.take(8);
        fill(mem, clip, 8, in);
      }
      d.machine().callFar(d.entry(8), {header, style, static_cast<int16_t>(count), points, pen,
                                       brush, drawMode, clip});
    } else if (op % 3 == 1) {
      FarPtr drawMode;
      if (op & 0x04) {
        drawMode = blocks.take(32);
        fill(mem, drawMode, 32, in);
      }
      d.machine().callFar(d.entry(9),
                          {header, in.s16(), in.s16(), CallArg::dword(in.u32()), drawMode});
    } else {
      d.machine().callFar(d.entry(12),
                          {header, in.s16(), in.s16(), CallArg::dword(in.u32()), in.u16()});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Input in(data, size);
  Session& d = orvane::fuzz::device(in.u8());
  // A protection fault or a protocol violation: the driver touched what it must not.
  orvane::fuzz::runOrTrap([&] { run(d, in); });
  return 0;
}
