#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "driver/blt/engine_ops.h"
#include "driver/core/data_segment.h"
#include "driver/core/driver.h"
#include "driver/core/procedure_address.h"
#include "driver/module/entry_table.h"
#include "platform/system/machine.h"
#include "tests/driver/device_matrix.h"
#include "tests/driver/full_queue.h"
#include "tests/reference/blt_reference.h"

// A device enabled at one depth, with the driver's working record in reach, memory bitmaps in
// platform memory and video memory seen as plain pixels.
namespace orvane::driver::blt_test {

using api::FarPtr;
using reference::PlainBitmap;
using reference::PlainScreen;

// Depths a case runs at in this build, from the device matrix: 8 and 4 bits per pixel on the
// S3 builds, 16 on drv32k; drv640 runs 8 bits per pixel only. The filters keep those a rule
// applies to: an empty list registers no case in this build.
inline std::vector<int> depthsOfThisBuild(const devices::Filter& keep = {}) {
  std::vector<int> v;
  for (const devices::Device& d : devices::devicesOf(kBuild.name, [&](const devices::Device& d) {
         return !d.halfMegabyte() && (!keep || keep(d));
       }))
    v.push_back(d.bpp);
  return v;
}
inline std::vector<int> s3Depths() {
  return depthsOfThisBuild([](const devices::Device& d) { return !d.hiColor(); });
}
inline std::vector<int> paletteDepths() {
  return depthsOfThisBuild(&devices::Device::palette);
}
inline std::vector<int> sixteenColourDepths() {
  return depthsOfThisBuild(&devices::Device::sixteen);
}
inline std::vector<int> hiColorDepths() {
  return depthsOfThisBuild(&devices::Device::hiColor);
}

inline std::string depthName(const ::testing::TestParamInfo<int>& info) {
  return "bpp" + std::to_string(info.param);
}

// A memory bitmap in platform memory: its header and where its scans lie.
struct MemBitmap {
  BITMAP header{};
  int bitsPerPixel = 8;
  int scanBytes = 0;
  int scansPerSegment = 0;  // 0: one segment
  uint16_t firstSelector = 0;
  int segments = 1;

  FarPtr scanAt(int y) const {
    if (scansPerSegment == 0) return FarPtr(firstSelector, static_cast<uint16_t>(y * scanBytes));
    return FarPtr(static_cast<uint16_t>(firstSelector + (y / scansPerSegment) * 8),
                  static_cast<uint16_t>((y % scansPerSegment) * scanBytes));
  }
};

class BltFixture : public ::testing::TestWithParam<int> {
 protected:
  BltFixture()
      : machine(configFor(GetParam())),
        module(machine.loadModule(moduleDescription())),
        ctx(makeContext()),
        d(ctx) {
    enable();
  }

  static system::MachineConfig configFor(int bpp) {
    system::MachineConfig c;
    c.board.want256Colors = bpp != 4;
    return c;
  }

  api::CallContext makeContext() {
    const auto* m = machine.modules().byHandle(module);
    return api::CallContext{machine, m->dataSelector, m->codeSelector};
  }

  FarPtr allocate(uint32_t bytes) {
    api::Kernel& k = machine.kernel();
    const uint16_t h = k.GlobalAlloc(api::kGlobalFixed | api::kGlobalZeroInit, bytes);
    EXPECT_NE(h, 0);
    return k.GlobalLock(h);
  }

  void enable() {
    api::Kernel& k = machine.kernel();
    const FarPtr enableEntry = k.GetProcAddress(module, 5);
    const FarPtr info = allocate(sizeof(GDIINFO));
    machine.callFar(enableEntry, {info, uint16_t{1}, FarPtr{}, FarPtr{}, FarPtr{}});
    const FarPtr pdevice = allocate(64);
    machine.callFar(enableEntry, {pdevice, uint16_t{0}, FarPtr{}, FarPtr{}, FarPtr{}});
    ASSERT_EQ(d.ds.core.deviceEnabled, 1);
    ASSERT_EQ(d.ds.core.bitsPerPixel, GetParam());
    testkit::fillEngineQueue(board());
  }

  int bpp() const { return GetParam(); }
  bool hiColor() const { return kHiColor; }
  BltWork& work() { return d.ds.blt.work; }
  board::S3Board& board() { return machine.board(); }

  // ---- memory bitmaps ----

  static int widthBytesFor(int width, int bpp) {
    const int bits = width * (bpp == 16 ? 8 : bpp);
    return (bits + 15) / 16 * 2;
  }

  // A bitmap of the given format; scansPerSegment > 0 makes it huge, its last segment holding
  // exactly what is left, so that nothing past its last scan is addressable. Scans are a whole
  // number of words unless widthBytes says otherwise.
  MemBitmap makeBitmap(int width, int height, int bitsPerPixel, int scansPerSegment = 0,
                       int widthBytes = 0) {
    MemBitmap b;
    b.bitsPerPixel = bitsPerPixel;
    BITMAP& h = b.header;
    h.bmWidth = static_cast<int16_t>(width);
    h.bmHeight = static_cast<int16_t>(height);
    h.bmWidthBytes =
        static_cast<int16_t>(widthBytes ? widthBytes : widthBytesFor(width, bitsPerPixel));
    h.bmPlanes = bitsPerPixel == 16 ? 2 : 1;
    h.bmBitsPixel = static_cast<uint8_t>(bitsPerPixel == 16 ? 8 : bitsPerPixel);
    b.scanBytes = h.bmWidthBytes * (bitsPerPixel == 16 ? 2 : 1);
    b.scansPerSegment = scansPerSegment;
    uint32_t bytes;
    if (scansPerSegment == 0) {
      bytes = static_cast<uint32_t>(height * b.scanBytes);
    } else {
      EXPECT_LE(scansPerSegment * b.scanBytes, 65536);
      b.segments = (height + scansPerSegment - 1) / scansPerSegment;
      bytes = static_cast<uint32_t>((b.segments - 1) * 65536 +
                                    (height - (b.segments - 1) * scansPerSegment) * b.scanBytes);
      h.bmSegmentIndex = static_cast<int16_t>(machine.kernel().ahIncr());
      h.bmScanSegment = static_cast<int16_t>(scansPerSegment);
    }
    const FarPtr bits = allocate(bytes);
    b.firstSelector = bits.selector();
    h.bmBits = bits.raw();
    // The bitmap is the last allocation: the selector after its last segment is no one's.
    EXPECT_FALSE(
        machine.segments().isLive(static_cast<uint16_t>(b.firstSelector + 8 * b.segments)));
    return b;
  }

  PlainBitmap plainOf(const MemBitmap& b) {
    PlainBitmap p(b.header.bmWidth, b.header.bmHeight, b.header.bmWidthBytes, b.bitsPerPixel);
    for (int y = 0; y < p.height; ++y)
      std::memcpy(p.scan(y), machine.memory().span(b.scanAt(y), static_cast<uint32_t>(b.scanBytes)),
                  static_cast<size_t>(b.scanBytes));
    return p;
  }

  void store(const MemBitmap& b, const PlainBitmap& p) {
    for (int y = 0; y < p.height; ++y)
      std::memcpy(machine.memory().span(b.scanAt(y), static_cast<uint32_t>(b.scanBytes)), p.scan(y),
                  static_cast<size_t>(b.scanBytes));
  }

  // Random bytes in every scan, padding included.
  PlainBitmap scribble(const MemBitmap& b, uint32_t noise) {
    PlainBitmap p(b.header.bmWidth, b.header.bmHeight, b.header.bmWidthBytes, b.bitsPerPixel);
    std::mt19937 rng(noise);
    for (uint8_t& v : p.bytes) v = static_cast<uint8_t>(rng());
    if (b.bitsPerPixel == 16)
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.widthBytes; ++x) p.scan(y)[p.widthBytes + x] &= 0x7F;
    store(b, p);
    return p;
  }

  // ---- video memory ----

  PlainScreen screen() {
    PlainScreen s;
    s.width = board().gridWidth();
    s.height = board().gridHeight();
    s.bitsPerPixel = board().gridBitsPerPixel();
    const auto vram = board().videoMemory();
    s.bytes.assign(vram.begin(), vram.begin() + static_cast<ptrdiff_t>(s.stride()) * s.height);
    return s;
  }

  PlainScreen scribbleScreen(uint32_t noise) {
    std::mt19937 rng(noise);
    for (uint8_t& v : board().videoMemory()) v = static_cast<uint8_t>(rng());
    return screen();
  }

  void expectScreen(const PlainScreen& expected) {
    const PlainScreen now = screen();
    ASSERT_EQ(now.bytes.size(), expected.bytes.size());
    int shown = 0;
    for (int y = 0; y < now.height && shown < 8; ++y)
      for (int x = 0; x < now.width && shown < 8; ++x)
        if (now.get(x, y) != expected.get(x, y)) {
          ADD_FAILURE() << "engine pixel (" << x << ", " << y << ") is " << int(now.get(x, y))
                        << ", expected " << int(expected.get(x, y));
          ++shown;
        }
  }

  void expectBitmap(const MemBitmap& b, const PlainBitmap& expected) {
    const PlainBitmap now = plainOf(b);
    int shown = 0;
    for (int y = 0; y < now.height && shown < 8; ++y)
      for (int i = 0; i < now.scanBytes() && shown < 8; ++i)
        if (now.scan(y)[i] != expected.scan(y)[i]) {
          ADD_FAILURE() << "scan " << y << " byte " << i << " is " << int(now.scan(y)[i])
                        << ", expected " << int(expected.scan(y)[i]);
          ++shown;
        }
  }

  // What every operation must leave: no protocol violation, the default clip, the write mask
  // at maxColorIndex and an engine that waits for nothing. The next operation then starts on
  // a full queue.
  void expectEngineAtRest() {
    EXPECT_TRUE(board().violations().empty());
    const auto& r = board().engineRegisters();
    const RECT& c = d.ds.core.engineClipRect;
    EXPECT_EQ(r.clipLeft(), c.left);
    EXPECT_EQ(r.clipTop(), c.top);
    EXPECT_EQ(r.clipRight(), c.right - 1);
    EXPECT_EQ(r.clipBottom(), c.bottom - 1);
    EXPECT_EQ(r.writeMask, d.ds.core.maxColorIndex);
    d.engine.WaitIdle();
    EXPECT_FALSE(board().engineBusy());
    testkit::fillEngineQueue(board());
  }

  // The port accesses `run` makes.
  template <typename F>
  std::vector<board::PortAccess> accessesOf(F run) {
    board().startAccessLog();
    run();
    auto log = board().takeAccessLog();
    board().stopAccessLog();
    return log;
  }

  // Register writes of the access log, in order.
  std::vector<std::pair<uint16_t, uint16_t>> writesOf(const std::vector<board::PortAccess>& log) {
    std::vector<std::pair<uint16_t, uint16_t>> w;
    for (const auto& a : log)
      if (a.isWrite()) w.emplace_back(a.port, a.value);
    return w;
  }

  system::Machine machine;
  uint16_t module;
  api::CallContext ctx;
  Driver d;
};

}  // namespace orvane::driver::blt_test
