#pragma once

// The three configuration resources USER reads from the display module (numeric type 7006h):
//   1  nine 16-bit metrics, then the default colours of system colour indices 0-18 (112 bytes)
//   2  the colour table of the colour dialog: a count, then 48 colours (208 bytes)
//   3  three font descriptions: the OEM terminal font, the fixed font and the system font
//      (80 bytes)
// Colours are red, green, blue and a zero byte. The first set serves drv1024 and drv32k, the
// second drv1024l, drv800 and drv640.

#include <array>
#include <cstdint>
#include <string_view>

#include "driver/builds/build_config.h"
#include "driver/builds/resource_records.h"

namespace orvane::driver::rc {

inline constexpr uint16_t kConfigResourceType = 0x7006;
inline constexpr uint16_t kSystemConfigId = 1;
inline constexpr uint16_t kColorTableId = 2;
inline constexpr uint16_t kFontsId = 3;

inline constexpr size_t kSystemConfigBytes = 112;
inline constexpr size_t kColorTableBytes = 208;
inline constexpr size_t kFontsBytes = 80;

struct FontDesc {
  std::string_view face;
  int16_t height, width;
  uint8_t charSet, clipPrecision, quality, pitchAndFamily;
};

struct ConfigSet {
  uint16_t metrics[9];
  uint32_t systemColors[19];  // 0xRRGGBB, by system colour index
  std::array<uint32_t, 48> colorTable;
  FontDesc fonts[3];
};

inline constexpr std::array<uint32_t, 48> kColorTableA = {
    0xFF8080, 0xFFFFE8, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF,
    0xFF0000, 0xFFFF80, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF,
    0x804040, 0xFFFF00, 0x00FF00, 0x008080, 0x004080, 0x8080FF, 0x800040, 0xFF0080,
    0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0, 0x800080, 0x8000FF,
    0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
    0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x828282, 0xFFFFFF,
};

// The second colour table differs in six entries.
constexpr std::array<uint32_t, 48> colorTableB() {
  struct Change {
    int index;
    uint32_t rgb;
  };
  constexpr Change kChanges[] = {{2, 0xFFFBF0},  {11, 0xC0DCC0}, {13, 0xA6CAF0},
                                 {29, 0x000040}, {37, 0xA0A0A4}, {46, 0x400040}};
  std::array<uint32_t, 48> t = kColorTableA;
  for (const Change& c : kChanges) t[c.index] = c.rgb;
  return t;
}

inline constexpr ConfigSet kConfigSetA = {
    {17, 17, 2, 2, 1, 1, 0, 1, 1},
    {0xE0E0E0, 0xC0C0C0, 0x004080, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
     0xFFFFFF, 0x808080, 0xFFFFFF, 0xFFFFE8, 0x000000, 0xFFFFFF, 0xC0C0C0, 0x808080, 0xC0C0C0,
     0x000000},
    kColorTableA,
    {{"Terminal", 12, 8, 0xFF, 2, 2, 1},
     {"Courier", 12, 9, 0, 2, 2, 1},
     {"Helv", 12, 9, 0, 2, 2, 2}},
};

inline constexpr ConfigSet kConfigSetB = {
    {22, 21, 2, 2, 1, 1, 0, 1, 1},
    {0xC0C0C0, 0xA0A0A4, 0xA4C8F0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
     0x000000, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0xA4C8F0, 0xFFFFFF, 0xC0C0C0, 0x808080, 0xC0C0C0,
     0x000000},
    colorTableB(),
    {{"Terminal", 20, 10, 0xFF, 2, 2, 1},
     {"Courier", 12, 9, 0, 2, 2, 1},
     {"Helv", 12, 9, 0, 2, 2, 2}},
};

constexpr const ConfigSet& configSetFor(BuildId id) {
  return id == BuildId::drv1024 || id == BuildId::drv32k ? kConfigSetA : kConfigSetB;
}

constexpr ConfigColor configColor(uint32_t rgb) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
          static_cast<uint8_t>(rgb), 0};
}

// The resources are fixed-size blocks; what the records leave is zero.
template <size_t N>
constexpr std::array<uint8_t, N> padded(ByteWriter<N> w) {
  while (w.at < N) w.byte(0);
  return w.done();
}

constexpr std::array<uint8_t, kSystemConfigBytes> systemConfigBytes(const ConfigSet& set) {
  ByteWriter<kSystemConfigBytes> w;
  for (uint16_t m : set.metrics) w.record(m);
  for (uint32_t rgb : set.systemColors) w.record(configColor(rgb));
  return padded(w);
}

constexpr std::array<uint8_t, kColorTableBytes> colorTableBytes(const ConfigSet& set) {
  ByteWriter<kColorTableBytes> w;
  w.record(static_cast<uint16_t>(set.colorTable.size()));
  for (uint32_t rgb : set.colorTable) w.record(configColor(rgb));
  return padded(w);
}

constexpr std::array<uint8_t, kFontsBytes> fontBytes(const ConfigSet& set) {
  ByteWriter<kFontsBytes> w;
  for (const FontDesc& f : set.fonts) {
    w.record(FontRecordHead{f.height, f.width, 0, 0, 0, 0, 0, 0, f.charSet, 0, f.clipPrecision,
                            f.quality, f.pitchAndFamily});
    w.text(f.face);
  }
  return padded(w);
}

}  // namespace orvane::driver::rc
