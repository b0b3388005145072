/*
 * Copies a message byte by byte, keeping printable ASCII and whole UTF-8 sequences that
 * shownSequence() accepts, and writes each other byte as an escape.
 */
#include "tools/orvane/render/printable.h"

#include <cstdint>
#include <cstdio>

namespace orvane::tools::render {

namespace {

// The length of the well-formed UTF-8 sequence at the start of `s` that encodes a character
// a terminal shows (not a C1 control), or 0.
size_t shownSequence(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const uint8_t lead = b(0);
  size_t n;
  uint32_t cp;
  // Leads 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 would pass 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, cp = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  // The bound 0xA0 drops the C1 controls: C2 85 decodes to 0x85 and is refused.
  if (overlong || surrogate || cp > 0x10FFFF || cp < 0xA0) return 0;
  return n;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<uint8_t>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (const size_t n = c >= 0x80 ? shownSequence(text.substr(i)) : 0) {
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    // Four characters such as \x1B and the closing NUL. Only one byte is consumed, so decoding
    // resumes at the very next one.
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    out += hex;
    ++i;
  }
  return out;
}

}  // namespace orvane::tools::render
