#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/core/records.h"
#include "gdi/session.h"

// Text calls as GDI makes them: the string, the rectangles and the advances each in a block of
// GDI's own memory exactly as large as it is, so that any read past them faults.
namespace orvane::gdi {

inline constexpr uint16_t kEtoOpaque = 0x0002;
inline constexpr uint16_t kEtoClipped = 0x0004;

struct TextOut {
  api::FarPtr dst;  // the screen's PDEVICE when null
  int16_t x = 0, y = 0;
  std::optional<driver::RECT> clip;
  std::string text;
  api::FarPtr font;      // FONTINFO, as loadFont gives it
  api::FarPtr drawMode;  // a DRAWMODE of GDI's
  std::optional<std::vector<int16_t>> widths;
  std::optional<driver::RECT> opaque;
  uint16_t options = 0;
  // The count passed; the length of text when not set (negative asks for an extent).
  std::optional<int16_t> count;
  bool nullString = false;  // pass a NULL string pointer instead of the text
};

// EXTTEXTOUT; the driver's 32-bit result.
uint32_t extTextOut(Session& s, const TextOut& call);
// STRBLT with the first nine arguments of `call`.
uint32_t strBlt(Session& s, const TextOut& call);
// The extent EXTTEXTOUT reports for the string (count negated): height high, width low.
uint32_t textExtent(Session& s, api::FarPtr font, api::FarPtr drawMode, const std::string& text);

// GETCHARWIDTH into a buffer of last - first + 1 entries (at least one); `result` gets what it
// answered.
std::vector<uint16_t> getCharWidth(Session& s, api::FarPtr font, int16_t first, int16_t last,
                                   uint32_t* result = nullptr);

// A far pointer to a copy of `bytes` in a block of GDI's memory of exactly that size (null for
// no bytes).
api::FarPtr placeBytes(Session& s, const void* bytes, uint32_t size);

}  // namespace orvane::gdi
