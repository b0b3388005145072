/*
 * Reads or writes one pixel, either on the screen through the engine's registers or in a memory
 * bitmap by editing its bytes. The destination's first word picks the path: nonzero goes to the
 * screen, zero to a bitmap. On both paths a null draw mode means read; otherwise its Rop2 becomes
 * the index that selects the raster operation. Bounds are checked before a port or pixel byte is
 * touched, and the two exported entries differ only in the routine set they pass as template
 * argument.
 */
#include "driver/membitmap/pixel.h"

#include "driver/bitmaps/memory_bitmap.h"
#include "driver/membitmap/rop2.h"
#include "driver/membitmap/routine_set.h"
#include "driver/output/output_args.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// Bit 31 cannot be mistaken for a pixel: the largest value a bitmap read returns is 00FFFFFFh, for
// a set monochrome bit.
constexpr uint32_t kOutside = 0x80000000u;
// The 32768-colour build keeps the high byte of screen pixel x at engine column x + 1024.
constexpr int kHighByteColumn = 1024;
// A successful write: 0 in the S3 builds, 1 in the 32768-colour build.
constexpr uint32_t kWritten = kHiColor ? 1 : 0;

// ---- the screen ----

// One engine pixel, read through an 8-bit transfer. At 4 bits per pixel the engine delivers
// the pixel asked for in the high nibble.
uint8_t readEnginePixel(Engine& e, int x, int y, bool fourBits) {
  // Six queue entries cover the six register writes up to and including the command.
  e.WaitQueue(6);
  if (fourBits)
    e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  else
    e.out(port::kReadMask, 0xFF);
  e.out(port::kMajorAxisCount, 0);
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  e.out(port::kCurrentX, static_cast<uint16_t>(x));
  e.out(port::kCurrentY, static_cast<uint16_t>(y));
  e.out(port::kCommand, command::kReadPixels8);
  e.WaitReadData();
  // A 16-bit port read, of which only the low byte is kept.
  const auto v = static_cast<uint8_t>(e.ports().in16(port::kPixelData));
  return fourBits ? static_cast<uint8_t>(v >> 4) : v;
}

void writeEnginePixel(Engine& e, int x, int y, int index, uint8_t color) {
  e.WaitIdle();
  e.out(port::kForegroundMix, static_cast<uint16_t>(rop2MixTable[index] | mix::kSourceForeground));
  e.out(port::kForegroundColor, color);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kCurrentX, static_cast<uint16_t>(x));
  e.out(port::kCurrentY, static_cast<uint16_t>(y));
  // Axis counts hold the size minus one, so zero in both makes a rectangle of one pixel.
  e.out(port::kMajorAxisCount, 0);
  e.out(port::kMultifunction, mf::kMinorAxisCount);
  e.out(port::kCommand, command::kFillRectangle);
}

template <RoutineSet kSet>
uint32_t screenPixel(Driver& d, const PixelArgs& a) {
  // The casts to unsigned let one comparison reject both ends: x = -1 becomes 65535, beyond the
  // screen width.
  const CoreState& core = d.ds.core;
  // Nothing outside the screen, and no port while the display is not ours.
  if (core.deviceEnabled != 1 || static_cast<uint16_t>(a.x) >= core.screenWidth ||
      static_cast<uint16_t>(a.y) >= core.screenHeight)
    return kOutside;
  constexpr bool kFour = kSet == RoutineSet::Four;
  constexpr bool kTwoPlanes = SetTraits<kSet>::colorFormat == BitmapFormat::Sixteen;
  Engine& e = d.engine;
  if (a.drawMode.isNull()) {
    const uint32_t low = readEnginePixel(e, a.x, a.y, kFour);
    if constexpr (kTwoPlanes)
      return low | uint32_t{readEnginePixel(e, a.x + kHighByteColumn, a.y, false)} << 8;
    return low;
  }
  const int index = rop2Index(d.mem.load<DRAWMODE>(a.drawMode).Rop2);
  const auto low = static_cast<uint8_t>(kFour ? a.color & 0x0F : a.color & 0xFF);
  writeEnginePixel(e, a.x, a.y, index, low);
  if constexpr (kTwoPlanes)
    writeEnginePixel(e, a.x + kHighByteColumn, a.y, index, static_cast<uint8_t>(a.color >> 8));
  return kWritten;
}

// ---- memory bitmaps ----

template <RoutineSet kSet>
uint32_t memoryPixel(Driver& d, const PixelArgs& a, const BITMAP& header) {
  using Traits = SetTraits<kSet>;
  constexpr const ObjectLayout& L = Traits::layout;
  const std::optional<MemoryBitmap> bm = OpenMemoryBitmap(d, header, Traits::formats);
  if (!bm || static_cast<uint16_t>(a.x) >= bm->width || static_cast<uint16_t>(a.y) >= bm->height ||
      !bm->scansFit(d, a.y, a.y))
    return kOutside;
  uint8_t* row = bm->row(d, a.y);
  const int x = a.x;
  const bool read = a.drawMode.isNull();
  // The 0 is a placeholder: on a read each case returns before index is used.
  const int index = read ? 0 : rop2Index(d.mem.load<DRAWMODE>(a.drawMode).Rop2);
  switch (bm->format) {
    case BitmapFormat::Mono: {
      uint8_t& b = row[x / 8];
      // The leftmost pixel is the top bit: x = 10 gives byte 1 and mask 20h.
      const auto bit = static_cast<uint8_t>(0x80 >> (x & 7));
      if (read) return (b & bit) ? (L.wideColors ? 0x00FFFFFFu : 0xFFu) : 0u;
      b = applyMonoMasks(b, bit, monoMasks(index, L.monoOf(a.color) & 1));
      return kWritten;
    }
    case BitmapFormat::Four: {
      uint8_t& b = row[x / 2];
      const uint8_t mask = (x & 1) ? 0x0F : 0xF0;
      if (read) return (x & 1) ? b & 0x0Fu : uint32_t{b} >> 4;
      // The operation runs on the whole byte, then the mask puts the neighbour's nibble back. For
      // odd x, with b = A3h and r = 77h, the byte becomes A7h.
      const uint8_t r = rop2Byte(index, bothNibbles(static_cast<uint16_t>(a.color)), b);
      b = static_cast<uint8_t>((r & mask) | (b & ~mask));
      return kWritten;
    }
    case BitmapFormat::Sixteen: {
      uint8_t& lo = row[x];
      uint8_t& hi = row[bm->widthBytes + static_cast<uint32_t>(x)];
      if (read) return lo | uint32_t{hi} << 8;
      lo = rop2Byte(index, static_cast<uint8_t>(a.color), lo);
      // Bit 15 of the pixel stays clear even when the raster operation, an inversion for instance,
      // would set it.
      hi = static_cast<uint8_t>(rop2Byte(index, static_cast<uint8_t>(a.color >> 8), hi) & 0x7F);
      return kWritten;
    }
    default: {
      uint8_t& b = row[x];
      if (read) return b;
      b = rop2Byte(index, static_cast<uint8_t>(a.color), b);
      return kWritten;
    }
  }
}

template <RoutineSet kSet>
uint32_t pixel(api::CallContext& ctx) {
  const PixelArgs a = readPixelArgs(ctx);
  Driver d(ctx);
  if (a.dest.isNull()) return kOutside;
  // The screen's PDEVICE holds only the head of a BITMAP: its type word comes first.
  if (d.mem.load<int16_t>(a.dest) != 0) return screenPixel<kSet>(d, a);
  return memoryPixel<kSet>(d, a, d.mem.load<BITMAP>(a.dest));
}

}  // namespace

uint32_t PIXEL8(api::CallContext& ctx) {
  return pixel<RoutineSet::Eight>(ctx);
}

uint32_t PIXEL4(api::CallContext& ctx) {
  return pixel<RoutineSet::Four>(ctx);
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
