/*
 * Inverts a rectangle of the screen or copies one screen rectangle to another through the drawing
 * engine's ports. Both operations read their rectangle from the shared d.ds.blt.work, which must
 * be filled in beforehand. Mix and extents go out first, because the write to the command port
 * starts the drawing.
 */
#include "driver/blt/blt_state.h"
#include "driver/blt/engine_ops.h"
#include "driver/blt/op_support.h"

namespace orvane::driver::inline ORVANE_BUILD_NAME {

namespace {

// Copy directions: left to right and top to bottom unless the source lies before the
// destination on that axis, when the copy starts at the far edge and walks back.
constexpr uint16_t kCopyDown = 0x0080;
constexpr uint16_t kCopyRight = 0x0020;

}  // namespace

void InvertTarget(Driver& d) {
  const BltWork& w = d.ds.blt.work;
  // The engine takes extents less one, so a width of 0 would go out as FFFFh.
  if (w.width <= 0 || w.height <= 0) return;
  if constexpr (kHiColor) {
    // Both byte halves of each pixel: the solid fill's two passes with "not D".
    PatternFillRequest r{};
    r.x = w.dstX;
    r.y = w.dstY;
    r.width = w.width;
    r.height = w.height;
    r.mix = 0;
    PatternFill(d, r);
    return;
  }
  Engine& e = d.engine;
  e.WaitIdle();
  e.out(port::kForegroundMix, mix::kInvert);
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kCurrentX, static_cast<uint16_t>(w.dstX));
  e.out(port::kCurrentY, static_cast<uint16_t>(w.dstY));
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(w.width - 1));
  e.out(port::kMultifunction, mfValue(mf::kMinorAxisCount, w.height - 1));
  e.out(port::kCommand, command::kFillRectangleYMajor);
}

void CopyScreen(Driver& d) {
  const BltWork& w = d.ds.blt.work;
  if (w.width - 1 < 0 || w.height - 1 < 0) return;
  Engine& e = d.engine;
  // Only the low four bits of the mix are kept, so the source selection comes from
  // kSourceVideoMemory alone.
  const auto m = static_cast<uint16_t>((w.mix & 0x0F) | mix::kSourceVideoMemory);
  e.WaitQueue(3);
  e.out(port::kBackgroundMix, m);
  e.out(port::kForegroundMix, m);
  e.out(port::kReadMask, 0xFF);
  e.WaitIdle();
  e.out(port::kMultifunction, mf::kPixelControl | pixel_control::kForegroundOnly);
  e.out(port::kMajorAxisCount, static_cast<uint16_t>(w.width - 1));
  e.out(port::kMultifunction, mfValue(mf::kMinorAxisCount, w.height - 1));

  uint16_t commandWord = command::kBlockCopyYMajor;
  int sx = w.srcX, dx = w.dstX, sy = w.srcY, dy = w.dstY;
  // With srcX 10, dstX 14 and width 8 the copy starts at columns 17 and 21 and walks left, reading
  // columns 14 to 17 before they are overwritten.
  if (w.srcX < w.dstX) {
    commandWord &= static_cast<uint16_t>(~kCopyRight);
    sx += w.width - 1;
    dx += w.width - 1;
  }
  if (w.srcY < w.dstY) {
    commandWord &= static_cast<uint16_t>(~kCopyDown);
    sy += w.height - 1;
    dy += w.height - 1;
  }
  const int passes = kHiColor ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int shift = pass * kHighByteColumn;
    // The second pass waits for room for its five writes; mix and extents carry over from the
    // first.
    if (pass) e.WaitQueue(5);
    e.out(port::kCurrentX, static_cast<uint16_t>((sx + shift) & 0x7FF));
    e.out(port::kDestinationX, static_cast<uint16_t>((dx + shift) & 0x7FF));
    e.out(port::kCurrentY, static_cast<uint16_t>(sy & 0x7FF));
    e.out(port::kDestinationY, static_cast<uint16_t>(dy & 0x7FF));
    e.out(port::kCommand, commandWord);
  }
}

}  // namespace orvane::driver::inline ORVANE_BUILD_NAME
