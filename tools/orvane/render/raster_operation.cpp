/*
 * Reads one word as a raster operation. Names get the first try, and a word that
 * gdi::rop3CodeByName does not know must be a number.
 */
#include "tools/orvane/render/raster_operation.h"

#include "gdi/rop3_codes.h"

namespace orvane::tools::render {

uint32_t rasterOperation(Arguments& args) {
  const std::string_view text = args.word("ROP");
  if (const auto code = gdi::rop3CodeByName(text)) return *code;
  const auto n = parseInteger(text);
  // Checked before the cast, so -1 and 0x100000000 are refused instead of wrapping.
  if (!n || *n < 0 || *n > 0xFFFFFFFF)
    args.expected(
        "ROP: a 32-bit code (0x00CC0020), a name (SRCCOPY, PATCOPY, ...) or a "
        "reverse-Polish form (DPSoon)");
  return static_cast<uint32_t>(*n);
}

}  // namespace orvane::tools::render
