/*
 * Turns block-transfer requests into driver calls by ordinal, passing the arguments in the
 * driver's order and narrowing the result to 16 bits. Records the driver reads through a far
 * pointer are placed in session memory just for the call.
 */
#include "gdi/blt.h"

namespace orvane::gdi {

uint16_t bitBlt(Session& s, const BltCall& c) {
  return static_cast<uint16_t>(
      s.call(ordinal::kBitBlt, {c.dst, c.dstX, c.dstY, c.src, c.srcX, c.srcY, c.width, c.height,
                                api::CallArg::dword(c.rop), c.brush, c.drawMode}));
}

uint16_t stretchBlt(Session& s, const StretchCall& c) {
  // Stays null when the caller gives no clip, which also tells the end of the function that there
  // is nothing to free.
  api::FarPtr clip;
  if (c.clip) {
    clip = s.allocate(sizeof(driver::RECT));
    s.machine().memory().store(clip, *c.clip);
  }
  const auto result = static_cast<uint16_t>(
      s.call(ordinal::kStretchBlt,
             {c.dst, c.dstX, c.dstY, c.dstWidth, c.dstHeight, c.src, c.srcX, c.srcY, c.srcWidth,
              c.srcHeight, api::CallArg::dword(c.rop), c.brush, c.drawMode, clip}));
  if (!clip.isNull()) s.machine().kernel().GlobalFree(clip.selector());
  return result;
}

uint16_t saveScreenBitmap(Session& s, const driver::RECT& rect, uint16_t command) {
  const api::FarPtr record = s.allocate(sizeof rect);
  s.machine().memory().store(record, rect);
  const auto result = static_cast<uint16_t>(s.call(ordinal::kSaveScreenBitmap, {record, command}));
  s.machine().kernel().GlobalFree(record.selector());
  return result;
}

}  // namespace orvane::gdi
