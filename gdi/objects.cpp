/*
 * Asks the driver to turn logical pens, brushes and colours into its physical form, and builds the
 * bitmaps that pattern brushes point at. Pens and brushes are first copied into a record in the
 * machine's memory, then go through realize(), which calls the driver for the size and again for
 * the object. A brush also needs colorInfo() beforehand, because its record ends with the physical
 * background colour.
 */
#include "gdi/objects.h"

#include <cstring>
#include <stdexcept>

namespace orvane::gdi {

namespace {

// GDI's scratch records live only for the call they are made for.
void release(Session& s, api::FarPtr p) {
  s.machine().kernel().GlobalFree(p.selector());
}

// Both halves go through uint16_t so that a negative x cannot sign-extend into y: {-1, 2} packs to
// 0x0002FFFF.
uint32_t packOrigin(driver::POINT p) {
  return static_cast<uint16_t>(p.x) | static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16;
}

// The first call passes a null output pointer and so only asks for the size. A size of 0 ends it
// there, with a null buffer, result 0 and no bytes.
PhysicalObject realize(Session& s, int16_t kind, api::FarPtr record, uint32_t origin) {
  PhysicalObject o;
  const api::FarPtr device = s.pdevice();
  const auto dword = api::CallArg::dword;
  o.size = s.call(ordinal::kRealizeObject, {device, kind, record, api::FarPtr{}, dword(origin)});
  if (o.size == 0) return o;
  o.buffer = s.allocate(o.size);
  o.result = s.call(ordinal::kRealizeObject, {device, kind, record, o.buffer, dword(origin)});
  const uint8_t* bytes = s.machine().memory().span(o.buffer, o.size);
  // A copy taken now, so later changes to the buffer do not show in `bytes`.
  o.bytes.assign(bytes, bytes + o.size);
  return o;
}

}  // namespace

ColorInfoResult colorInfo(Session& s, uint32_t color, api::FarPtr device) {
  const api::FarPtr physical = s.allocate(4);
  ColorInfoResult r;
  r.result = s.call(ordinal::kColorInfo,
                    {device.isNull() ? s.pdevice() : device, api::CallArg::dword(color), physical});
  r.physical = s.machine().memory().load<uint32_t>(physical);
  release(s, physical);
  return r;
}

uint32_t colorInfoToLogical(Session& s, uint32_t physical, api::FarPtr device) {
  return s.call(ordinal::kColorInfo, {device.isNull() ? s.pdevice() : device,
                                      api::CallArg::dword(physical), api::FarPtr{}});
}

PhysicalObject realizePen(Session& s, const driver::LOGPEN& pen) {
  const api::FarPtr record = s.allocate(sizeof pen);
  s.machine().memory().store(record, pen);
  PhysicalObject o = realize(s, kObjectPen, record, 0);
  release(s, record);
  return o;
}

PhysicalObject realizeBrush(Session& s, const driver::LOGBRUSH& brush, uint32_t background,
                            driver::POINT origin) {
  const api::FarPtr record = s.allocate(sizeof brush + 4);
  s.machine().memory().store(record, brush);
  // The colour goes directly behind the LOGBRUSH, in the 4 extra bytes allocated above.
  s.machine().memory().store(record + sizeof brush, colorInfo(s, background).physical);
  PhysicalObject o = realize(s, kObjectBrush, record, packOrigin(origin));
  release(s, record);
  return o;
}

api::FarPtr createBitmap(Session& s, const BitmapImage& image) {
  if (image.bits.empty()) throw std::invalid_argument("a bitmap needs bits");
  const api::FarPtr bits = s.allocate(static_cast<uint32_t>(image.bits.size()));
  std::memcpy(s.machine().memory().span(bits, static_cast<uint32_t>(image.bits.size())),
              image.bits.data(), image.bits.size());
  driver::BITMAP bm{};
  bm.bmWidth = image.width;
  bm.bmHeight = image.height;
  bm.bmWidthBytes = image.widthBytes;
  bm.bmPlanes = image.planes;
  bm.bmBitsPixel = image.bitsPixel;
  // The header is the only way back to the bits block, since only its pointer is returned.
  bm.bmBits = bits.raw();
  const api::FarPtr header = s.allocate(sizeof bm);
  s.machine().memory().store(header, bm);
  return header;
}

driver::LOGBRUSH patternBrush(api::FarPtr bitmap) {
  return {3, bitmap.raw(), 0};
}

}  // namespace orvane::gdi
