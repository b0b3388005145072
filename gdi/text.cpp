/*
 * Builds the driver's text calls from host values. Strings, rectangles and widths are first copied
 * into blocks of the session's memory, then their far pointers are passed to the entry. Extent
 * queries reuse the ordinary text output path with a negated count, while character widths come
 * back through a buffer that is copied out after the call.
 */
#include "gdi/text.h"

#include <algorithm>
#include <cstring>

namespace orvane::gdi {

namespace {

template <typename T>
api::FarPtr placeOptional(Session& s, const std::optional<T>& v) {
  return v ? placeBytes(s, &*v, sizeof(T)) : api::FarPtr{};
}

struct Placed {
  api::FarPtr dst, clip, text, widths, opaque;
  int16_t count;
};

// Parts that are absent stay null far pointers. An explicit count overrides the text length and
// may differ from it.
Placed place(Session& s, const TextOut& c) {
  Placed p;
  p.dst = c.dst.isNull() ? s.pdevice() : c.dst;
  p.clip = placeOptional(s, c.clip);
  p.opaque = placeOptional(s, c.opaque);
  // Even an empty string has an address; only a NULL string has none.
  if (!c.nullString)
    p.text = placeBytes(s, c.text.empty() ? "" : c.text.data(),
                        static_cast<uint32_t>(std::max<size_t>(c.text.size(), 1)));
  if (c.widths)
    p.widths = placeBytes(s, c.widths->data(), static_cast<uint32_t>(2 * c.widths->size()));
  p.count = c.count.value_or(static_cast<int16_t>(c.text.size()));
  return p;
}

}  // namespace

api::FarPtr placeBytes(Session& s, const void* bytes, uint32_t size) {
  if (size == 0) return {};
  const api::FarPtr p = s.allocate(size);
  std::memcpy(s.machine().memory().span(p, size), bytes, size);
  return p;
}

uint32_t extTextOut(Session& s, const TextOut& c) {
  const Placed p = place(s, c);
  return s.call(ordinal::kExtTextOut, {p.dst, c.x, c.y, p.clip, p.text, p.count, c.font, c.drawMode,
                                       api::FarPtr{}, p.widths, p.opaque, c.options});
}

// Widths and the opaque rectangle are still placed if set, but are not passed on.
uint32_t strBlt(Session& s, const TextOut& c) {
  const Placed p = place(s, c);
  return s.call(ordinal::kStrBlt,
                {p.dst, c.x, c.y, p.clip, p.text, p.count, c.font, c.drawMode, api::FarPtr{}});
}

uint32_t textExtent(Session& s, api::FarPtr font, api::FarPtr drawMode, const std::string& text) {
  TextOut c;
  c.text = text;
  c.font = font;
  c.drawMode = drawMode;
  // The negative count asks for a measurement: "abc" passes -3.
  c.count = static_cast<int16_t>(-static_cast<int>(text.size()));
  return extTextOut(s, c);
}

std::vector<uint16_t> getCharWidth(Session& s, api::FarPtr font, int16_t first, int16_t last,
                                   uint32_t* result) {
  // Characters 32 to 34 give 3 entries, or 6 bytes; a reversed range still gets one entry.
  const int n = std::max(last - first + 1, 1);
  const api::FarPtr buffer = s.allocate(static_cast<uint32_t>(2 * n));
  // The buffer is prefilled with 0xEEEE, so entries the driver leaves unwritten come back with
  // that value instead of a plausible zero.
  std::vector<uint16_t> widths(static_cast<size_t>(n), 0xEEEE);
  std::memcpy(s.machine().memory().span(buffer, static_cast<uint32_t>(2 * n)), widths.data(),
              static_cast<size_t>(2 * n));
  const uint32_t r = s.call(ordinal::kGetCharWidth,
                            {s.pdevice(), buffer, first, last, font, api::FarPtr{}, api::FarPtr{}});
  if (result) *result = r;
  std::memcpy(widths.data(), s.machine().memory().span(buffer, static_cast<uint32_t>(2 * n)),
              static_cast<size_t>(2 * n));
  return widths;
}

}  // namespace orvane::gdi
