#pragma once

// The records of the resources USER and GDI read from the display module, and the constexpr
// writers that lay them out. Everything here runs at compile time: the resource bytes are
// constant data of the library.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/builds/resource_canvas.h"

namespace orvane::driver::rc {

static_assert(std::endian::native == std::endian::little,
              "the records are copied to the little-endian machine as they lie in memory");

#pragma pack(push, 1)

// The header of a device-independent bitmap, as icons, cursors and bitmaps carry it.
struct BitmapInfoHeader {
  uint32_t size;  // 40
  int32_t width;
  int32_t height;  // icons and cursors: twice the image height (XOR bits, then AND bits)
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;  // 0: uncompressed
  uint32_t sizeImage;    // bytes of bits that follow the colour table
  int32_t xPelsPerMeter;
  int32_t yPelsPerMeter;
  uint32_t clrUsed;  // 0: the full table of the depth
  uint32_t clrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

struct RgbQuad {
  uint8_t blue, green, red, reserved;
};
static_assert(sizeof(RgbQuad) == 4);

// A cursor resource starts with its hot spot.
struct CursorHotSpot {
  uint16_t x, y;
};
static_assert(sizeof(CursorHotSpot) == 4);

// The directory of a cursor or icon group.
struct GroupHeader {
  uint16_t reserved;  // 0
  uint16_t type;      // 1 icons, 2 cursors
  uint16_t count;
};
static_assert(sizeof(GroupHeader) == 6);

// One image of a cursor group. The height counts the XOR and AND halves, as the image's
// header does.
struct CursorDirEntry {
  uint16_t width;
  uint16_t height;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t bytesInRes;
  uint16_t id;  // of the cursor resource (type 1)
};
static_assert(sizeof(CursorDirEntry) == 14);

// One image of an icon group.
struct IconDirEntry {
  uint8_t width;
  uint8_t height;
  uint8_t colorCount;
  uint8_t reserved;
  uint16_t planes;
  uint16_t bitCount;
  uint32_t bytesInRes;
  uint16_t id;  // of the icon resource (type 3)
};
static_assert(sizeof(IconDirEntry) == 14);

// A colour of the configuration resources: red, green, blue and a zero byte.
struct ConfigColor {
  uint8_t red, green, blue, zero;
};
static_assert(sizeof(ConfigColor) == 4);

// The fixed part of a font description of configuration resource 3; the face name follows
// with its terminating zero.
struct FontRecordHead {
  int16_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strikeOut, charSet;
  uint8_t outPrecision, clipPrecision, quality, pitchAndFamily;
};
static_assert(sizeof(FontRecordHead) == 18);

// The fixed part of a name table entry; see nameTableBytes().
struct NameEntryHead {
  uint16_t length;
  uint16_t type;
  uint16_t id;
};
static_assert(sizeof(NameEntryHead) == 6);

#pragma pack(pop)

// Lays records and bytes one after the other into a fixed-size block; bytes not written stay
// zero. Writing past the end stops compilation.
template <size_t N>
struct ByteWriter {
  std::array<uint8_t, N> bytes{};
  size_t at = 0;

  constexpr void byte(uint8_t b) {
    if (at >= N) throw "resource record larger than its block";
    bytes[at++] = b;
  }
  template <class T>
  constexpr void record(const T& r) {
    for (uint8_t b : std::bit_cast<std::array<uint8_t, sizeof(T)>>(r)) byte(b);
  }
  constexpr void text(std::string_view s) {
    for (char c : s) byte(static_cast<uint8_t>(c));
    byte(0);
  }
  // The block must be filled exactly (the caller computed its size).
  constexpr std::array<uint8_t, N> done() const {
    if (at != N) throw "resource record smaller than its block";
    return bytes;
  }
};

// --- Bitmaps -------------------------------------------------------------------------------

// Scan lines are padded to 32 bits.
constexpr uint32_t stride(int width, int bitCount) {
  return static_cast<uint32_t>((width * bitCount + 31) / 32 * 4);
}
constexpr uint32_t colorCount(int bitCount) {
  return 1u << bitCount;
}
constexpr size_t tableBytes(int bitCount) {
  return colorCount(bitCount) * sizeof(RgbQuad);
}

constexpr size_t bitmapBytes(int width, int height, int bitCount) {
  return sizeof(BitmapInfoHeader) + tableBytes(bitCount) + stride(width, bitCount) * height;
}
// An icon: the header, the colour table, the XOR bits at the image's depth, the AND bits.
constexpr size_t iconBytes(int width, int height, int bitCount) {
  return sizeof(BitmapInfoHeader) + tableBytes(bitCount) +
         (stride(width, bitCount) + stride(width, 1)) * height;
}
constexpr size_t cursorBytes(int width, int height) {
  return sizeof(CursorHotSpot) + iconBytes(width, height, 1);
}
constexpr size_t groupBytes(size_t images) {
  return sizeof(GroupHeader) + 14 * images;
}

template <size_t N>
constexpr void writeHeader(ByteWriter<N>& w, int width, int height, int bitCount,
                           uint32_t bitsBytes) {
  w.record(BitmapInfoHeader{40, width, height, 1, static_cast<uint16_t>(bitCount), 0, bitsBytes, 0,
                            0, 0, 0});
}

// The colour table: 1 bpp black and white; 4 bpp the sixteen colours in the order the driver
// loads them into the DAC at 4 bpp, so a 4-bit bitmap needs no translation on this device.
template <size_t N>
constexpr void writeColorTable(ByteWriter<N>& w, int bitCount) {
  if (bitCount == 1) {
    w.record(RgbQuad{0x00, 0x00, 0x00, 0});
    w.record(RgbQuad{0xFF, 0xFF, 0xFF, 0});
    return;
  }
  for (uint32_t rgb : art::kSixteenColors)
    w.record(RgbQuad{static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                     static_cast<uint8_t>(rgb >> 16), 0});
}

// Bits of a plane, bottom scan line first. `value` gives the pixel's bits (1 or 4 of them).
template <size_t N, class Value>
constexpr void writeBits(ByteWriter<N>& w, const art::Canvas& c, int bitCount, Value value) {
  const uint32_t rowBytes = stride(c.width, bitCount);
  for (int y = c.height - 1; y >= 0; --y) {
    uint32_t written = 0;
    for (int x = 0; x < c.width; x += 8 / bitCount) {
      uint8_t b = 0;
      for (int i = 0; i < 8 / bitCount; ++i) {
        const int px = x + i;
        const uint8_t v = px < c.width ? static_cast<uint8_t>(value(c.at(px, y))) : 0;
        b = static_cast<uint8_t>(b | (v << (8 - bitCount * (i + 1))));
      }
      w.byte(b);
      ++written;
    }
    for (; written < rowBytes; ++written) w.byte(0);
  }
}

// A system bitmap: every pixel of the canvas is a colour index.
template <size_t N>
constexpr std::array<uint8_t, N> encodeBitmap(const art::Canvas& c, int bitCount) {
  ByteWriter<N> w;
  writeHeader(w, c.width, c.height, bitCount, stride(c.width, bitCount) * c.height);
  writeColorTable(w, bitCount);
  writeBits(w, c, bitCount, [&](uint8_t v) {
    if (v >= colorCount(bitCount)) throw "bitmap pixel outside its colour table";
    return v;
  });
  return w.done();
}

// The image part of an icon or cursor: transparent pixels have AND 1 and XOR 0, inverting ones
// AND 1 and XOR 1, the others AND 0 and their colour in the XOR bits.
template <size_t N>
constexpr void writeIconImage(ByteWriter<N>& w, const art::Canvas& c, int bitCount) {
  writeHeader(w, c.width, c.height * 2, bitCount,
              (stride(c.width, bitCount) + stride(c.width, 1)) * c.height);
  writeColorTable(w, bitCount);
  writeBits(w, c, bitCount, [&](uint8_t v) -> uint8_t {
    if (v == art::kClear) return 0;
    if (v == art::kInvert) return static_cast<uint8_t>(colorCount(bitCount) - 1);
    if (v >= colorCount(bitCount)) throw "icon pixel outside its colour table";
    return v;
  });
  writeBits(w, c, 1, [](uint8_t v) -> uint8_t { return v == art::kClear || v == art::kInvert; });
}

template <size_t N>
constexpr std::array<uint8_t, N> encodeIcon(const art::Canvas& c, int bitCount) {
  ByteWriter<N> w;
  writeIconImage(w, c, bitCount);
  return w.done();
}

template <size_t N>
constexpr std::array<uint8_t, N> encodeCursor(const art::Canvas& c, uint16_t hotX, uint16_t hotY) {
  ByteWriter<N> w;
  w.record(CursorHotSpot{hotX, hotY});
  writeIconImage(w, c, 1);
  return w.done();
}

// --- The name table ---------------------------------------------------------------------------
//
// Resource type 15, id 1: the names of numbered resources. A run of entries, then a zero word:
//   word    length of the entry in bytes, this word included
//   word    resource type number
//   word    resource id number
//   string  the type's name, zero-terminated (empty: the type has no name)
//   string  the resource's name, zero-terminated (empty: only its number names it)
// Names compare without regard to case. The platform's reader (platform/system/resources.h)
// resolves names through it.

struct NameEntry {
  uint16_t type, id;
  std::string_view typeName, name;
};

constexpr size_t nameEntryBytes(const NameEntry& e) {
  return sizeof(NameEntryHead) + e.typeName.size() + 1 + e.name.size() + 1;
}

template <size_t K>
constexpr size_t nameTableBytes(const NameEntry (&entries)[K]) {
  size_t n = sizeof(uint16_t);
  for (const NameEntry& e : entries) n += nameEntryBytes(e);
  return n;
}

template <size_t N, size_t K>
constexpr std::array<uint8_t, N> encodeNameTable(const NameEntry (&entries)[K]) {
  ByteWriter<N> w;
  for (const NameEntry& e : entries) {
    w.record(NameEntryHead{static_cast<uint16_t>(nameEntryBytes(e)), e.type, e.id});
    w.text(e.typeName);
    w.text(e.name);
  }
  w.record(uint16_t{0});
  return w.done();
}

}  // namespace orvane::driver::rc
