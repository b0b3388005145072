#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane::gdi {

struct Rop3Code {
  uint32_t code;            // what GDI passes to BITBLT: index in bits 16-23
  std::string_view polish;  // "DPSoon"; "0" and "1" for BLACKNESS and WHITENESS
  std::string_view name;    // "SRCCOPY", or empty
};

// Indexed by the ROP3 index.
extern const std::array<Rop3Code, 256> kRop3Codes;

// The 32-bit code of a raster operation named by its common name or its reverse-Polish form
// (letters in either case for the name, exactly as tabled for the form).
std::optional<uint32_t> rop3CodeByName(std::string_view name);

}  // namespace orvane::gdi
