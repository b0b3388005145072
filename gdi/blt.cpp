#include "gdi/blt.h"

namespace orvane::gdi {

uint16_t bitBlt(Session& s, const BltCall& c) {
  return static_cast<uint16_t>(
      s.call(ordinal::kBitBlt, {c.dst, c.dstX, c.dstY, c.src, c.srcX, c.srcY, c.width, c.height,
                                api::CallArg::dword(c.rop), c.brush, c.drawMode}));
}

uint16_t saveScreenBitmap(Session& s, const driver::RECT& rect, uint16_t command) {
  const api::FarPtr record = s.allocate(sizeof rect);
  s.machine().memory().store(record, rect);
  const auto result = static_cast<uint16_t>(s.call(ordinal::kSaveScreenBitmap, {record, command}));
  s.machine().kernel().GlobalFree(record.selector());
  return result;
}

}  // namespace orvane::gdi
