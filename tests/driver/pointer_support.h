#pragma once

// What the pointer and switching tests share: the devices (every device of the matrix, the
// 512 KB board too), shapes, and the monitor's frame as the reference says it must look.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "gdi/blt.h"
#include "gdi/draw_mode.h"
#include "gdi/objects.h"
#include "gdi/pointer.h"
#include "gdi/session.h"
#include "tests/driver/device_matrix.h"
#include "tests/reference/pointer_reference.h"

namespace orvane::pointertest {

using PointerDeviceCase = devices::Device;
using devices::deviceName;

inline system::MachineConfig configFor(const PointerDeviceCase& c) {
  return c.config();
}

inline reference::PointerDevice referenceDevice(const PointerDeviceCase& c) {
  return {c.width, c.height, c.bpp, c.memory >= (1u << 20)};
}

inline reference::PointerMasks masksOf(const gdi::PointerShape& s) {
  return {s.hotX, s.hotY, s.width, s.height, s.andMask, s.xorMask};
}

// A shape of random bits. With `padding` every bit past the width in a row's last byte is
// set in both masks, which the pointer must not show.
inline gdi::PointerShape randomShape(int16_t width, int16_t height, int16_t hotX, int16_t hotY,
                                     uint32_t picture, bool padding = false) {
  gdi::PointerShape s;
  s.width = width;
  s.height = height;
  s.hotX = hotX;
  s.hotY = hotY;
  const size_t bytes = static_cast<size_t>(s.rowBytes()) * static_cast<size_t>(height);
  std::mt19937 rng(picture);
  s.andMask.resize(bytes);
  s.xorMask.resize(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    s.andMask[i] = static_cast<uint8_t>(rng());
    s.xorMask[i] = static_cast<uint8_t>(rng());
  }
  if (padding && width % 8)
    for (int y = 0; y < height; ++y) {
      const auto at = static_cast<size_t>(y * s.rowBytes() + s.rowBytes() - 1);
      const auto tail = static_cast<uint8_t>(0xFF >> (width % 8));
      s.andMask[at] |= tail;
      s.xorMask[at] |= tail;
    }
  return s;
}

// The board's DAC and memory as the monitor reads them.
inline reference::MonitorInput monitorInput(gdi::Session& s, const PointerDeviceCase& c) {
  board::S3Board& board = s.machine().board();
  reference::MonitorInput in;
  in.device = referenceDevice(c);
  in.videoMemory = board.videoMemory();
  for (int i = 0; i < 256; ++i) {
    const board::DacEntry e = board.dacEntry(i);
    in.dac[static_cast<size_t>(i)] = {e.red, e.green, e.blue};
  }
  in.pixelMask = board.dacPixelMask();
  return in;
}

// Where the pointer is, as the reference sees it: a shape with its hot spot at (x, y), or
// none shown.
struct PointerView {
  const reference::PointerMasks* shape = nullptr;
  int x = 0, y = 0;
};

// The frame the monitor must show for the session's screen with the pointer as `view` says.
inline std::vector<uint8_t> expectedFrame(gdi::Session& s, const PointerDeviceCase& c,
                                          const PointerView& view) {
  reference::MonitorInput in = monitorInput(s, c);
  reference::PointerRegisters regs;
  std::array<uint8_t, 1024> pattern{};
  if (view.shape) {
    regs =
        reference::pointerRegisters(in.device, view.shape->hotX, view.shape->hotY, view.x, view.y);
    pattern = reference::pointerPattern(in.device, *view.shape);
    in.pointer = &regs;
    in.pattern = &pattern;
  }
  return reference::monitorFrame(in);
}

// Registers 45h-4Fh as the board holds them.
inline reference::PointerRegisters boardRegisters(gdi::Session& s) {
  reference::PointerRegisters r;
  for (int i = 0x45; i <= 0x4F; ++i)
    r.at(i) = s.machine().board().crtcRegister(static_cast<uint8_t>(i));
  return r;
}

// BITBLT filling a rectangle of `dst` with a solid blue brush (PATCOPY); the driver's result.
inline uint16_t blueFill(gdi::Session& s, api::FarPtr dst, int16_t x, int16_t y, int16_t w,
                         int16_t h) {
  const gdi::PhysicalObject brush = gdi::realizeBrush(s, {0, 0x00FF0000, 0});
  gdi::BltCall call;
  call.dst = dst;
  call.dstX = x;
  call.dstY = y;
  call.width = w;
  call.height = h;
  call.rop = gdi::rop::kPatCopy;
  call.brush = brush.buffer;
  call.drawMode = gdi::createDrawMode(s, {});
  return gdi::bitBlt(s, call);
}

// Counts the first differing pixel for a readable failure.
inline ::testing::AssertionResult framesEqual(const std::vector<uint8_t>& expected,
                                              const board::Frame& actual) {
  if (expected.size() != actual.bytes.size())
    return ::testing::AssertionFailure()
           << "frame of " << actual.bytes.size() / 3 << " pixels, expected " << expected.size() / 3;
  for (size_t i = 0; i < expected.size(); ++i)
    if (expected[i] != actual.bytes[i]) {
      const size_t px = i / 3;
      return ::testing::AssertionFailure()
             << "pixel (" << px % static_cast<size_t>(actual.width) << ", "
             << px / static_cast<size_t>(actual.width) << ") differs";
    }
  return ::testing::AssertionSuccess();
}

}  // namespace orvane::pointertest
