#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <vector>

#include "tests/driver/device_matrix.h"
#include "tests/reference/color_reference.h"
#include "tests/reference/dib_reference.h"
#include "tests/reference/hicolor_reference.h"

// How a device keeps the pixels its DIB entries convert, and the rules of its DIB code that
// follow from it: 4-bit indices two a byte (the S3 builds at 16 colours), 8-bit indices (at 256
// colours) or 5-5-5 values in two byte planes (drv32k, whose DEVICEBITMAPBITS sits at
// MEMORYDIBBITS' ordinal). The DIB suites ask the model wherever the builds' rules differ, so
// one case runs on every device; the colour arithmetic itself is the independent references'.
namespace orvane::dibtest {

enum class Pixels { Indexed4, Indexed8, Planes555 };

struct PixelModel {
  Pixels kind = Pixels::Indexed8;

  static PixelModel of(const devices::Device& d) {
    return {d.hiColor() ? Pixels::Planes555 : d.sixteen() ? Pixels::Indexed4 : Pixels::Indexed8};
  }

  bool sixteen() const { return kind == Pixels::Indexed4; }
  bool palette() const { return kind == Pixels::Indexed8; }
  bool hiColor() const { return kind == Pixels::Planes555; }
  // A colour memory bitmap's pixels (16: two byte planes a scan).
  int bitsPerPixel() const { return kind == Pixels::Indexed4 ? 4 : kind == Pixels::Indexed8 ? 8 : 16; }

  // ---- colour tables handed over on a set ----

  // Bytes of one entry: GDI resolves the colours at 256 colours and hands 16-bit indices; the
  // others get RGBQUADs as the DIB has them.
  int setEntryBytes() const { return palette() ? 2 : 4; }
  // A random table of `entries` as GDI would place it (drv32k's with black and white among
  // them, which RGBToColor15 treats apart).
  std::vector<uint8_t> randomSetTable(int entries, std::mt19937& rng) const {
    std::vector<uint8_t> t(static_cast<size_t>(entries) * setEntryBytes());
    for (uint8_t& b : t) b = static_cast<uint8_t>(rng());
    if (hiColor()) {
      for (size_t i = 3; i < t.size(); i += 4) t[i] = 0;
      if (entries > 2) {
        std::fill(t.begin(), t.begin() + 4, 0);
        std::fill(t.begin() + 4, t.begin() + 7, 255);
      }
    }
    return t;
  }
  // The device pixel (or the monochrome bit) that table entry v gives on a set; entries the
  // table does not hold give 0.
  uint16_t ofTableEntry(const std::vector<uint8_t>& table, uint32_t v, bool mono) const {
    if (v >= table.size() / setEntryBytes()) return 0;
    switch (kind) {
      case Pixels::Indexed8: return mono ? table[2 * v] & 1 : table[2 * v];
      case Pixels::Indexed4: {
        const auto colors = reference::sixteenColors();
        const auto& e = colors[static_cast<size_t>(
            reference::nearestLowest(colors, table[4 * v + 2], table[4 * v + 1], table[4 * v]))];
        return mono ? e.color.light : e.dacIndex;
      }
      case Pixels::Planes555: {
        const uint16_t p = reference::pixel15(table[4 * v + 2], table[4 * v + 1], table[4 * v]);
        return mono ? (reference::light15(p) ? 1 : 0) : p;
      }
    }
    return 0;
  }

  // ---- MEMORYDIBBITS (drv32k: DEVICEBITMAPBITS), uncompressed ----

  // The result of a conversion that converted `converted` scans: the bitmap's height on the
  // S3 builds (0 for null bits), the scans converted on drv32k.
  int conversionResult(int bmHeight, int converted, bool nullBits) const {
    if (hiColor()) return converted;
    return nullBits ? 0 : bmHeight;
  }
  // biSizeImage after a get: the scans of the call on the S3 builds, the whole DIB on drv32k.
  uint32_t getSizeImage(uint32_t scanBytes, int count, int dibHeight, int bmHeight) const {
    return scanBytes * static_cast<uint32_t>(hiColor() ? dibHeight : std::min(count, bmHeight));
  }
  // An S3 get writes whole DIB scans, its fill bytes 0; drv32k's writes the pixels' bytes and
  // keeps the bytes after them.
  bool getWritesWholeScans() const { return !hiColor(); }
  // drv32k's get clears biClrUsed (the case sets it first to see that).
  uint32_t getClrUsedBefore() const { return hiColor() ? 7 : 0; }

  // The colour table a get writes over `before` (entries of the format): at 16 colours the
  // reserved colours, at 256 none (GDI writes it), on drv32k the read-back table, once a scan
  // is converted.
  std::vector<uint8_t> getTable(int dibBits, bool mono, int converted,
                                std::vector<uint8_t> before) const {
    const int n = dibBits == 24 ? 0 : 1 << dibBits;
    if (n == 0 || palette()) return before;
    std::vector<uint8_t> t;
    if (sixteen()) {
      if (dibBits == 1) return {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
      t.assign(4u * n, 0);
      const auto colors = reference::sixteenColors();
      for (int i = 0; i < 16; ++i) {
        t[4 * i] = colors[i].color.b;
        t[4 * i + 1] = colors[i].color.g;
        t[4 * i + 2] = colors[i].color.r;
      }
      return t;
    }
    if (converted == 0) return before;
    return readBackTable(dibBits, mono);
  }
  // drv32k's fixed read-back tables; from a monochrome bitmap all black but the last entry.
  static std::vector<uint8_t> readBackTable(int dibBits, bool mono) {
    std::vector<uint8_t> t;
    const int n = 1 << dibBits;
    for (int i = 0; i < n; ++i) {
      reference::Rgb8 c;
      if (dibBits == 1 || mono)
        c = i == n - 1 ? reference::Rgb8{255, 255, 255} : reference::Rgb8{0, 0, 0};
      else if (dibBits == 4)
        c = reference::kReadBack16[static_cast<size_t>(i)];
      else
        c = reference::readBack256(i);
      t.insert(t.end(), {c.b, c.g, c.r, 0});
    }
    return t;
  }

  // ---- the screen ----

  // Where video memory keeps pixel (x, y): a nibble or a byte of the engine's grid, or drv32k's
  // low byte at column x and high byte at x + 1024 of a 2048-byte row.
  uint16_t screenPixel(const uint8_t* vram, int gridWidth, int x, int y) const {
    switch (kind) {
      case Pixels::Indexed8: return vram[static_cast<size_t>(y) * gridWidth + x];
      case Pixels::Indexed4: {
        const uint8_t b = vram[(static_cast<size_t>(y) * gridWidth + x) / 2];
        return (x & 1) ? b & 0x0F : b >> 4;
      }
      case Pixels::Planes555:
        return static_cast<uint16_t>(vram[static_cast<size_t>(y) * 2048 + x] |
                                     vram[static_cast<size_t>(y) * 2048 + 1024 + x] << 8);
    }
    return 0;
  }
  void setScreenPixel(uint8_t* vram, int gridWidth, int x, int y, uint16_t v) const {
    switch (kind) {
      case Pixels::Indexed8: vram[static_cast<size_t>(y) * gridWidth + x] = static_cast<uint8_t>(v); return;
      case Pixels::Indexed4: {
        uint8_t& b = vram[(static_cast<size_t>(y) * gridWidth + x) / 2];
        b = (x & 1) ? static_cast<uint8_t>((b & 0xF0) | (v & 0x0F))
                    : static_cast<uint8_t>((b & 0x0F) | (v & 0x0F) << 4);
        return;
      }
      case Pixels::Planes555:
        vram[static_cast<size_t>(y) * 2048 + x] = static_cast<uint8_t>(v);
        vram[static_cast<size_t>(y) * 2048 + 1024 + x] = static_cast<uint8_t>(v >> 8);
        return;
    }
  }
};

// A device of the matrix with the pixel model of its DIB code.
struct DibDevice : devices::Device {
  PixelModel pixels;
};

inline void PrintTo(const DibDevice& d, std::ostream* os) {
  devices::PrintTo(d, os);
}

inline std::vector<DibDevice> withPixelModels(const std::vector<devices::Device>& v) {
  std::vector<DibDevice> out;
  for (const devices::Device& d : v) out.push_back({d, PixelModel::of(d)});
  return out;
}

inline std::string deviceName(const ::testing::TestParamInfo<DibDevice>& info) {
  return info.param.name;
}

// ---- what a set makes of a DIB pixel, and a get of a device pixel ----

// The device pixel (or the monochrome bit) a set makes of DIB pixel v: through the colour
// table, or for 24-bit pixels MatchColor at 16 colours, GDI's colour routine and translate
// table at 256, RGBToColor15 on drv32k.
struct SetRule {
  PixelModel model;
  int dibBits;
  bool mono;
  std::vector<uint8_t> table;       // as placed
  std::vector<uint16_t> translate;  // 24 bits at 256 colours: GDI's translate table
  std::function<int(uint32_t)> paletteIndex;

  uint16_t operator()(uint32_t v) const {
    if (dibBits != 24) return model.ofTableEntry(table, v, mono);
    const int r = static_cast<int>(v >> 16 & 0xFF), g = static_cast<int>(v >> 8 & 0xFF),
              b = static_cast<int>(v & 0xFF);
    switch (model.kind) {
      case Pixels::Indexed4: {
        const auto p = reference::physicalOf(4, r, g, b);
        return mono ? p.mono : p.index & 0x0F;
      }
      case Pixels::Indexed8: {
        const uint8_t index = static_cast<uint8_t>(translate[static_cast<size_t>(paletteIndex(v))]);
        return mono ? index & 1 : index;
      }
      case Pixels::Planes555: {
        const uint16_t p = reference::pixel15(r, g, b);
        return mono ? (reference::light15(p) ? 1 : 0) : p;
      }
    }
    return 0;
  }
};

// The DIB value a get makes of device pixel v (0 or 1 from a monochrome bitmap).
struct GetRule {
  PixelModel model;
  int dibBits;
  bool mono;
  std::vector<uint8_t> translate;  // 256 colours: 256 bytes, or 1024 for 24 bits

  uint32_t operator()(uint16_t device) const {
    switch (model.kind) {
      case Pixels::Indexed8:
        if (dibBits == 24) {
          if (mono) return device ? 0xFFFFFF : 0;
          return translate[4u * device] | translate[4u * device + 1] << 8 |
                 static_cast<uint32_t>(translate[4u * device + 2]) << 16;
        }
        return dibBits == 8 ? device : translate[device] & ((1u << dibBits) - 1);
      case Pixels::Indexed4: {
        const auto colors = reference::sixteenColors();
        if (dibBits == 24) {
          if (mono) return device ? 0xFFFFFF : 0;
          const auto& c = colors[device].color;
          return c.b | c.g << 8 | static_cast<uint32_t>(c.r) << 16;
        }
        if (dibBits == 1) return mono ? device : colors[device].color.light;
        return mono && device == 1 ? 15 : device;
      }
      case Pixels::Planes555:
        if (mono) {
          if (!device) return 0;
          return dibBits == 24 ? 0xFFFFFF : (1u << dibBits) - 1;
        }
        switch (dibBits) {
          case 1: return reference::light15(device) ? 1 : 0;
          case 4: return static_cast<uint32_t>(reference::reduce16(device));
          case 8: return static_cast<uint32_t>(reference::reduce256(device));
          default: {
            const reference::Rgb8 c = reference::colorOf15(device);
            return c.b | c.g << 8 | static_cast<uint32_t>(c.r) << 16;
          }
        }
    }
    return 0;
  }
};

}  // namespace orvane::dibtest
