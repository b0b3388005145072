#pragma once

// A reader for the resource formats USER and GDI take from a display module: cursor and icon
// groups, cursor and icon images, device-independent bitmaps. It works from byte offsets
// alone, so that it checks the driver's records rather than sharing them, and it rejects
// anything not self-consistent.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::test {

struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  uint8_t u8(size_t at) const {
    need(at, 1);
    return bytes_[at];
  }
  uint16_t u16(size_t at) const {
    need(at, 2);
    return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
  int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
  size_t size() const { return bytes_.size(); }

 private:
  void need(size_t at, size_t n) const {
    if (at + n > bytes_.size())
      throw FormatError("read of " + std::to_string(n) + " bytes at " + std::to_string(at) +
                        " past the end (" + std::to_string(bytes_.size()) + " bytes)");
  }
  std::span<const uint8_t> bytes_;
};

inline void require(bool ok, const std::string& what) {
  if (!ok) throw FormatError(what);
}

// A decoded image, top scan line first.
struct DibImage {
  int width = 0;
  int height = 0;  // of the picture (for icons and cursors half the header's height)
  int bitCount = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint8_t> pixels;    // colour index per pixel
  std::vector<uint8_t> mask;      // icons and cursors: the AND bit per pixel

  uint8_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  bool transparent(int x, int y) const {
    return !mask.empty() && mask[static_cast<size_t>(y * width + x)] != 0;
  }
};

inline size_t scanBytes(int width, int bitCount) {
  return static_cast<size_t>((width * bitCount + 31) / 32 * 4);
}

// Reads one plane of `bitCount`-bit pixels stored bottom-up from `at`; the padding at the end
// of each scan line must be zero.
inline std::vector<uint8_t> readPlane(const ByteReader& r, size_t at, int width, int height,
                                      int bitCount) {
  std::vector<uint8_t> out(static_cast<size_t>(width * height));
  const size_t line = scanBytes(width, bitCount);
  for (int row = 0; row < height; ++row) {
    const size_t base = at + static_cast<size_t>(row) * line;
    const int y = height - 1 - row;
    for (size_t bit = 0; bit < line * 8; bit += static_cast<size_t>(bitCount)) {
      const uint8_t byte = r.u8(base + bit / 8);
      const int shift = 8 - bitCount - static_cast<int>(bit % 8);
      const uint8_t v = static_cast<uint8_t>((byte >> shift) & ((1 << bitCount) - 1));
      const int x = static_cast<int>(bit) / bitCount;
      if (x < width)
        out[static_cast<size_t>(y * width + x)] = v;
      else
        require(v == 0, "nonzero padding in scan line " + std::to_string(row));
    }
  }
  return out;
}

// A BITMAPINFOHEADER, its colour table and the bits, filling `bytes` exactly. With `masked`
// (icons, cursors) the header's height covers the XOR and the AND planes.
inline DibImage readDib(std::span<const uint8_t> bytes, bool masked) {
  const ByteReader r(bytes);
  require(r.u32(0) == 40, "header size is not 40");
  DibImage img;
  img.width = r.i32(4);
  const int32_t height = r.i32(8);
  require(img.width > 0 && height > 0, "width and height must be positive");
  require(r.u16(12) == 1, "planes must be 1");
  img.bitCount = r.u16(14);
  require(img.bitCount == 1 || img.bitCount == 4 || img.bitCount == 8, "unexpected depth");
  require(r.u32(16) == 0, "compressed");
  require(!masked || height % 2 == 0, "masked image of odd height");
  img.height = masked ? height / 2 : height;
  const uint32_t clrUsed = r.u32(32);
  const uint32_t colors = clrUsed ? clrUsed : 1u << img.bitCount;
  require(colors <= 1u << img.bitCount, "more colours than the depth holds");

  const size_t table = 40;
  for (uint32_t i = 0; i < colors; ++i) {
    const size_t at = table + 4 * i;
    require(r.u8(at + 3) == 0, "colour table reserved byte set");
    img.palette.push_back(static_cast<uint32_t>(r.u8(at + 2)) << 16 |
                          static_cast<uint32_t>(r.u8(at + 1)) << 8 | r.u8(at));
  }
  const size_t bits = table + 4 * colors;
  const size_t xorBytes = scanBytes(img.width, img.bitCount) * static_cast<size_t>(img.height);
  const size_t andBytes = masked ? scanBytes(img.width, 1) * static_cast<size_t>(img.height) : 0;
  require(bits + xorBytes + andBytes == r.size(),
          "sizes do not add up: " + std::to_string(bits + xorBytes + andBytes) + " expected, " +
              std::to_string(r.size()) + " present");
  const uint32_t sizeImage = r.u32(20);
  require(sizeImage == 0 || sizeImage == xorBytes + andBytes, "image size field disagrees");

  img.pixels = readPlane(r, bits, img.width, img.height, img.bitCount);
  for (uint8_t v : img.pixels) require(v < colors, "pixel outside the colour table");
  if (masked) img.mask = readPlane(r, bits + xorBytes, img.width, img.height, 1);
  return img;
}

struct CursorImage {
  uint16_t hotX = 0, hotY = 0;
  DibImage image;
};

inline CursorImage readCursor(std::span<const uint8_t> bytes) {
  const ByteReader r(bytes);
  CursorImage c;
  c.hotX = r.u16(0);
  c.hotY = r.u16(2);
  c.image = readDib(bytes.subspan(4), true);
  require(c.hotX < c.image.width && c.hotY < c.image.height, "hot spot outside the image");
  return c;
}

// One directory entry of a cursor or icon group, the fields of both kinds in one record.
struct GroupEntry {
  uint16_t width = 0, height = 0;
  uint16_t colorCount = 0;  // icons only
  uint16_t planes = 0, bitCount = 0;
  uint32_t bytes = 0;
  uint16_t id = 0;
};

// A group directory: reserved 0, type (1 icons, 2 cursors), count, then 14-byte entries.
inline std::vector<GroupEntry> readGroup(std::span<const uint8_t> bytes, uint16_t type) {
  const ByteReader r(bytes);
  require(r.u16(0) == 0, "group reserved word set");
  require(r.u16(2) == type, "group of the other kind");
  const uint16_t count = r.u16(4);
  require(count > 0, "empty group");
  require(r.size() == 6 + 14 * static_cast<size_t>(count), "group size does not match count");
  std::vector<GroupEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = 6 + 14 * i;
    GroupEntry e;
    if (type == 2) {
      e.width = r.u16(at);
      e.height = r.u16(at + 2);
    } else {
      e.width = r.u8(at);
      e.height = r.u8(at + 1);
      e.colorCount = r.u8(at + 2);
      require(r.u8(at + 3) == 0, "icon entry reserved byte set");
    }
    e.planes = r.u16(at + 4);
    e.bitCount = r.u16(at + 6);
    e.bytes = r.u32(at + 8);
    e.id = r.u16(at + 12);
    entries.push_back(e);
  }
  return entries;
}

}  // namespace orvane::test
