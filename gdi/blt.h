#pragma once

#include <cstdint>
#include <optional>

#include "gdi/session.h"

// Block transfers as GDI asks the driver for them.
namespace orvane::gdi {

// GDI's 32-bit raster-operation codes of the common operations: the ROP3 index in bits
// 16-23, GDI's operation-code word in bits 0-15.
namespace rop {
inline constexpr uint32_t kSrcCopy = 0x00CC0020;
inline constexpr uint32_t kSrcPaint = 0x00EE0086;
inline constexpr uint32_t kSrcAnd = 0x008800C6;
inline constexpr uint32_t kSrcInvert = 0x00660046;
inline constexpr uint32_t kSrcErase = 0x00440328;
inline constexpr uint32_t kNotSrcCopy = 0x00330008;
inline constexpr uint32_t kNotSrcErase = 0x001100A6;
inline constexpr uint32_t kMergeCopy = 0x00C000CA;
inline constexpr uint32_t kMergePaint = 0x00BB0226;
inline constexpr uint32_t kPatCopy = 0x00F00021;
inline constexpr uint32_t kPatPaint = 0x00FB0A09;
inline constexpr uint32_t kPatInvert = 0x005A0049;
inline constexpr uint32_t kDstInvert = 0x00550009;
inline constexpr uint32_t kBlackness = 0x00000042;
inline constexpr uint32_t kWhiteness = 0x00FF0062;
}  // namespace rop

// One BITBLT call with the records GDI passes: devices are the screen's PDEVICE or BITMAP
// headers (null where the operation takes no source), the brush a physical brush, the
// DRAWMODE a record of GDI's. Returns the driver's result.
struct BltCall {
  api::FarPtr dst;
  int16_t dstX = 0, dstY = 0;
  api::FarPtr src;
  int16_t srcX = 0, srcY = 0;
  int16_t width = 0, height = 0;
  uint32_t rop = rop::kSrcCopy;
  api::FarPtr brush;
  api::FarPtr drawMode;
};
uint16_t bitBlt(Session& s, const BltCall& call);

// One STRETCHBLT call (drv32k only): W x H of the source onto DW x DH of the destination, an
// axis mirrored when the signs of its two extents differ; the clip placed in a RECT of GDI's,
// or a null pointer. Returns the driver's result: 0 drawn, FFFFh for GDI to stretch itself.
struct StretchCall {
  api::FarPtr dst;
  int16_t dstX = 0, dstY = 0, dstWidth = 0, dstHeight = 0;
  api::FarPtr src;
  int16_t srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
  uint32_t rop = rop::kSrcCopy;
  api::FarPtr brush;
  api::FarPtr drawMode;
  std::optional<driver::RECT> clip;
};
uint16_t stretchBlt(Session& s, const StretchCall& call);

// SAVESCREENBITMAP: command 0 save, 1 restore, 2 discard, for the rectangle (left, top,
// right, bottom) placed in a RECT of GDI's.
inline constexpr uint16_t kSaveScreen = 0;
inline constexpr uint16_t kRestoreScreen = 1;
inline constexpr uint16_t kDiscardScreen = 2;
uint16_t saveScreenBitmap(Session& s, const driver::RECT& rect, uint16_t command);

}  // namespace orvane::gdi
