// Any file, however damaged, is either read or refused with a FontError: never a read past its
// bytes, never an endless loop. What is read lays out and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gdi/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<orvane::gdi::RasterFont> fonts;
  try {
    fonts = orvane::gdi::parseFontFile("fuzz", bytes);
  } catch (const orvane::gdi::FontError&) {
    return 0;
  }
  for (const auto& f : fonts) {
    for (int layout : {orvane::gdi::kLayout2, orvane::gdi::kLayout3}) {
      std::vector<uint8_t> image;
      try {
        image = orvane::gdi::layoutFont(f, layout);
      } catch (const orvane::gdi::FontError&) {
        continue;  // too large for a segment
      }
      const auto again = orvane::gdi::parseFontFile("again", image);
      if (again.size() != 1 || again[0].glyphs.size() != f.glyphs.size()) std::abort();
      for (size_t i = 0; i < f.glyphs.size(); ++i)
        if (again[0].glyphs[i].width != f.glyphs[i].width ||
            again[0].glyphs[i].bits != f.glyphs[i].bits)
          std::abort();
    }
  }
  return 0;
}
