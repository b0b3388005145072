#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Just enough JSON for the traces: objects and arrays built left to right as text.
namespace orvane::tools::trace {

// A JSON string: quotes, and every byte outside printable ASCII as \u00XX (script strings are
// bytes in the font's character set, not UTF-8).
std::string jsonString(std::string_view text);

class JsonObject {
 public:
  JsonObject& raw(std::string_view key, std::string_view json);
  JsonObject& number(std::string_view key, int64_t value) {
    return raw(key, std::to_string(value));
  }
  JsonObject& text(std::string_view key, std::string_view value) {
    return raw(key, jsonString(value));
  }
  JsonObject& boolean(std::string_view key, bool value) { return raw(key, value ? "true" : "false"); }
  JsonObject& null(std::string_view key) { return raw(key, "null"); }
  std::string str() const { return "{" + body_ + "}"; }

 private:
  std::string body_;
};

class JsonArray {
 public:
  JsonArray& raw(std::string_view json);
  JsonArray& number(int64_t value) { return raw(std::to_string(value)); }
  std::string str() const { return "[" + body_ + "]"; }

 private:
  std::string body_;
};

// "0x" and `digits` upper-case hexadecimal digits, as a JSON string.
std::string jsonHex(uint32_t value, int digits);

}  // namespace orvane::tools::trace
