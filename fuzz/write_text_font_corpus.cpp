// Writes text_font_fuzz's starting inputs into a folder: every raster font of Debian's
// fonts-wine files (or the .fon files of the folder given second) as a font segment in both
// layouts, after a call the driver takes (a string in the default drawing mode, transparent
// and opaque, on each processor, clipped and not). The fuzzer damages them from there.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "driver/core/records.h"
#include "gdi/fonts.h"

namespace {

// The input layout text_font_fuzz reads: the set-up byte, X, Y, the count, the options, the
// font's offset (an odd byte: at 42h), the DRAWMODE, the string's length and bytes, then the
// font segment to the end.
std::vector<uint8_t> input(uint8_t setup, const std::vector<uint8_t>& font, bool opaque) {
  const std::string text = "Hello, Wg!";
  std::vector<uint8_t> in = {
      setup, 10, 0, 20, 0, static_cast<uint8_t>(text.size()), static_cast<uint8_t>(opaque ? 2 : 0),
      1};
  orvane::driver::DRAWMODE dm{};
  dm.Rop2 = 13;  // copy pen
  dm.bkMode = opaque ? 2 : 1;
  dm.bkColor = 0x00FFFFFF;
  dm.TextColor = 0;
  dm.LbkColor = 0x00FFFFFF;
  const auto* d = reinterpret_cast<const uint8_t*>(&dm);
  in.insert(in.end(), d, d + sizeof dm);
  in.push_back(static_cast<uint8_t>(text.size()));
  in.insert(in.end(), text.begin(), text.end());
  in.insert(in.end(), font.begin(), font.end());
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: text_font_corpus FOLDER [FONT-FOLDER]\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const std::filesystem::path fonts = argc > 2 ? argv[2] : "/usr/share/wine/fonts";
  std::filesystem::create_directories(out);
  int written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fonts)) {
    if (entry.path().extension() != ".fon") continue;
    std::vector<orvane::gdi::RasterFont> faces;
    try {
      faces = orvane::gdi::readFontFile(entry.path().string());
    } catch (const orvane::gdi::FontError&) {
      continue;  // not a raster font
    }
    for (size_t i = 0; i < faces.size(); ++i) {
      for (const int layout : {orvane::gdi::kLayout3, orvane::gdi::kLayout2}) {
        std::vector<uint8_t> segment;
        try {
          segment = orvane::gdi::layoutFont(faces[i], layout);
        } catch (const orvane::gdi::FontError&) {
          continue;  // larger than a segment
        }
        // The 3.0 layout is read in protected mode on a 386 (set-up bit 0), the 2.x one on a
        // 286; bit 1 the depth, bit 2 a clip, bit 3 an opaque rectangle.
        const uint8_t cpu = layout == orvane::gdi::kLayout3 ? 1 : 0;
        for (const uint8_t setup :
             {uint8_t(cpu), uint8_t(cpu | 2 | 4), uint8_t(cpu | 2 | 8), uint8_t(cpu | 4 | 16)}) {
          const std::string name = entry.path().stem().string() + "_" + std::to_string(i) + "_" +
                                   std::to_string(layout) + "_" + std::to_string(setup);
          const std::vector<uint8_t> bytes = input(setup, segment, setup & 8);
          std::ofstream(out / name, std::ios::binary)
              .write(reinterpret_cast<const char*>(bytes.data()),
                     static_cast<std::streamsize>(bytes.size()));
          ++written;
        }
      }
    }
  }
  std::cout << written << " inputs in " << out.string() << "\n";
  return written > 0 ? 0 : 1;
}
