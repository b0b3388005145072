// Memory bitmaps as GDI hands them to OUTPUT, PIXEL and SCANLR, with any header, points, clip,
// style, pen, brush and drawing mode: the driver draws or refuses, but never touches memory
// outside the records it was given (a protection fault), never hangs and never upsets the
// board (the board runs strict).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "driver/core/records.h"
#include "platform/system/machine.h"

namespace orvane::driver {
namespace drv1024 {
const api::ModuleDescription& moduleDescription();
}
namespace drv32k {
const api::ModuleDescription& moduleDescription();
}
}  // namespace orvane::driver

namespace {

using orvane::api::CallArg;
using orvane::api::FarPtr;

// Takes bytes off the input; zeros once it is used up.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return at_ >= size_; }
  uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | u8() << 8); }
  int16_t s16() { return static_cast<int16_t>(u16()); }
  uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
  void bytes(uint8_t* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = u8();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// One enabled device per configuration, kept across inputs: enabling takes long.
struct Device {
  std::unique_ptr<orvane::system::Machine> machine;
  uint16_t module = 0;
  bool hiColor = false;

  FarPtr entry(uint16_t ordinal) { return machine->kernel().GetProcAddress(module, ordinal); }
};

Device makeDevice(const orvane::api::ModuleDescription& description, bool want256, bool hiColor) {
  orvane::system::MachineConfig config;
  config.board.want256Colors = want256;
  Device d;
  d.machine = std::make_unique<orvane::system::Machine>(config);
  d.module = d.machine->loadModule(description);
  d.hiColor = hiColor;
  orvane::api::Kernel& k = d.machine->kernel();
  auto block = [&](uint32_t n) {
    return k.GlobalLock(k.GlobalAlloc(orvane::api::kGlobalFixed | orvane::api::kGlobalZeroInit, n));
  };
  const FarPtr info = block(sizeof(orvane::driver::GDIINFO)), pdevice = block(32);
  d.machine->callFar(d.entry(5), {info, uint16_t{1}, FarPtr{}, FarPtr{}, FarPtr{}});
  d.machine->callFar(d.entry(5), {pdevice, uint16_t{0}, FarPtr{}, FarPtr{}, FarPtr{}});
  return d;
}

Device& device(int which) {
  static Device devices[] = {
      makeDevice(orvane::driver::drv1024::moduleDescription(), true, false),
      makeDevice(orvane::driver::drv1024::moduleDescription(), false, false),
      makeDevice(orvane::driver::drv32k::moduleDescription(), true, true),
  };
  return devices[which % 3];
}

// GDI's blocks of one input, freed at its end.
class Blocks {
 public:
  explicit Blocks(orvane::api::Kernel& k) : k_(k) {}
  ~Blocks() {
    for (const uint16_t h : handles_) k_.GlobalFree(h);
  }
  FarPtr take(uint32_t n) {
    const uint16_t h =
        k_.GlobalAlloc(orvane::api::kGlobalFixed | orvane::api::kGlobalZeroInit, n ? n : 1);
    if (h == 0) return {};
    handles_.push_back(h);
    return k_.GlobalLock(h);
  }

 private:
  orvane::api::Kernel& k_;
  std::vector<uint16_t> handles_;
};

void fill(orvane::api::MemoryAccess& mem, FarPtr p, uint32_t n, Input& in) {
  uint8_t* b = mem.span(p, n);
  for (uint32_t i = 0; i < n; ++i) b[i] = in.u8();
}

constexpr int16_t kStyles[] = {4, 18, 4, 18, 6, 22, 80, 81};

void run(Device& d, Input& in) {
  orvane::api::MemoryAccess& mem = d.machine->memory();
  Blocks blocks(d.machine->kernel());

  // The bitmap: any header; bits of any size up to three segments, filled with noise.
  orvane::driver::BITMAP h{};
  h.bmWidth = static_cast<int16_t>(in.s16() % 2100);
  h.bmHeight = static_cast<int16_t>(in.s16() % 300);
  h.bmWidthBytes = static_cast<int16_t>(in.s16() % 4200);
  const uint8_t format = in.u8();
  // Mostly the formats the driver takes, sometimes any plane and bit count.
  static constexpr uint8_t kBits[] = {1, 4, 8, 8};
  h.bmPlanes = (format & 0x80) ? static_cast<uint8_t>(format & 3)
                               : static_cast<uint8_t>(d.hiColor && (format & 1) ? 2 : 1);
  h.bmBitsPixel = (format & 0x40) ? static_cast<uint8_t>(format & 0x1F) : kBits[(format >> 1) & 3];
  const uint8_t layout = in.u8();
  uint32_t bytes = in.u16();
  if (layout & 1) {
    h.bmSegmentIndex = (layout & 2) ? 8 : static_cast<int16_t>(in.s16());
    h.bmScanSegment = in.s16();
    bytes += static_cast<uint32_t>(layout >> 6) * 65536;
  }
  const FarPtr bits = blocks.take(bytes);
  if (bits.isNull()) return;
  const uint32_t noise = std::min<uint32_t>(bytes, 64);
  fill(mem, bits, noise, in);
  h.bmBits = bits.raw();
  const FarPtr header = blocks.take(sizeof h);
  mem.store(header, h);

  const uint32_t penBytes = d.hiColor ? 5 : 3, brushBytes = d.hiColor ? 151 : 87;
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
      d.machine->callFar(d.entry(8), {header, style, static_cast<int16_t>(count), points, pen,
                                      brush, drawMode, clip});
    } else if (op % 3 == 1) {
      FarPtr drawMode;
      if (op & 0x04) {
        drawMode = blocks.take(32);
        fill(mem, drawMode, 32, in);
      }
      d.machine->callFar(d.entry(9),
                         {header, in.s16(), in.s16(), CallArg::dword(in.u32()), drawMode});
    } else {
      d.machine->callFar(d.entry(12),
                         {header, in.s16(), in.s16(), CallArg::dword(in.u32()), in.u16()});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Input in(data, size);
  Device& d = device(in.u8());
  try {
    run(d, in);
  } catch (const std::exception& e) {
    // A protection fault or a protocol violation: the driver touched what it must not.
    std::fprintf(stderr, "%s\n", e.what());
    __builtin_trap();
  }
  return 0;
}
