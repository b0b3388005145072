/*
 * Builds JSON as text, each raw() call adding a comma only if the body already holds something.
 * Values given to raw() must be valid JSON already, as nothing checks or escapes them.
 */
#include "tools/orvane/trace/json.h"

#include <cstdio>

namespace orvane::tools::trace {

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", c);
      out += escape;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

JsonObject& JsonObject::raw(std::string_view key, std::string_view json) {
  if (!body_.empty()) body_ += ',';
  body_ += jsonString(key);
  body_ += ':';
  body_ += json;
  return *this;
}

JsonArray& JsonArray::raw(std::string_view json) {
  if (!body_.empty()) body_ += ',';
  body_ += json;
  return *this;
}

std::string jsonHex(uint32_t value, int digits) {
  char text[16];
  // `digits` is a minimum: 0x1234 with 2 digits still gives "0x1234".
  std::snprintf(text, sizeof text, "\"0x%0*X\"", digits, value);
  return text;
}

}  // namespace orvane::tools::trace
