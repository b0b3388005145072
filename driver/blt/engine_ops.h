#pragma once

#include <cstdint>

#include "driver/blt/blt_state.h"
#include "driver/core/driver.h"

// The single engine operations that EngineBlt's plans are made of, and the two services of the
// text code. The operations read their operands from the working record d.ds.blt.work; each
// programs every register it relies on and leaves the clip at engineClipRect.
namespace orvane::driver::inline ORVANE_BUILD_NAME {

// NOT of the target rectangle (dstX, dstY, width, height).
void InvertTarget(Driver& d);

// Screen rectangle (srcX, srcY) onto (dstX, dstY) with the record's mix; the directions follow
// the overlap.
void CopyScreen(Driver& d);

// Memory bitmap work.src at (srcX, srcY) onto the screen at (dstX, dstY) with the record's mix.
// Colour bitmaps go through the bound screen-write routine; monochrome ones by colour
// expansion, set bits in the background colour and clear bits in the text colour.
void PutMemory(Driver& d);

// Screen rectangle at (srcX, srcY) into memory bitmap work.dst at (dstX, dstY). Into a
// monochrome bitmap a pixel of the background colour becomes 1, any other 0.
void GetMemory(Driver& d);

// The pattern fill's operands: GDI's physical brush and DRAWMODE, the rectangle, the pattern
// origin and the mix (FFh: keep the mixes the caller programmed).
struct PatternFillRequest {
  api::FarPtr brush;
  api::FarPtr drawMode;
  int16_t x, y, width, height;
  int16_t originX, originY;
  uint8_t mix;
};
inline constexpr uint8_t kKeepMixes = 0xFF;

void PatternFill(Driver& d, const PatternFillRequest& r);
// The same with the operands of the working record (target dstX, dstY, width, height).
void PatternFillWork(Driver& d);

// Fills the opaque rectangle of a text call in a colour memory bitmap with the DRAWMODE
// background colour; only with ETO_OPAQUE in the options.
inline constexpr uint16_t kEtoOpaque = 0x0002;
void OpaqueFillMemory(Driver& d, api::FarPtr lpDevice, uint16_t options, api::FarPtr lpOpaque,
                      api::FarPtr lpClip, api::FarPtr lpDrawMode);

// a := a ∩ b; false (a possibly half updated) when either axis has no overlap.
bool IntersectRect(RECT& a, const RECT& b);

// Far entries for the code outside the block-transfer path (unexported; reached by address):
//   PatternFill(lpBrush, lpDrawMode, x, y, width, height, originX, originY, mix): 22 bytes
//   OpaqueFillMemory(lpDevice, options, lpOpaqueRect, lpClipRect, lpDrawMode): 18 bytes
//   IntersectRect(lpA, lpB) -> 0 when empty, else 1: 8 bytes
uint32_t PatternFillFar(api::CallContext& ctx);
uint32_t OpaqueFillMemoryFar(api::CallContext& ctx);
uint32_t IntersectRectFar(api::CallContext& ctx);

}  // namespace orvane::driver::ORVANE_BUILD_NAME
