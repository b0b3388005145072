/*
 * Builds mouse pointer shapes, hands them to the driver and reads back the pattern the board
 * holds. A PointerShape comes either from the display module's cursor resources, through
 * pointerResource() and decodeCursor(), or from two monochrome bitmaps. Both ways give an AND and
 * an XOR mask with rows from the top down. setCursor() has makeCursorShape() lay such a shape out
 * as a CURSORSHAPE record and passes its far pointer on. Resource data that does not hold together
 * yields no shape, while bad masks or bitmaps from a caller throw.
 */
#include "gdi/pointer.h"

#include <cstring>
#include <span>
#include <stdexcept>

namespace orvane::gdi {

namespace {

constexpr uint16_t kCursorGroupType = 12;
constexpr uint16_t kCursorType = 1;
constexpr size_t kHotSpotBytes = 4;
constexpr size_t kInfoHeaderBytes = 40;

// Little-endian fields of a resource, bounds-checked: a read past the end means the records do
// not hold together.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  // Comparing n with what is left after `at`, rather than adding the two, keeps a huge offset from
  // wrapping round and passing.
  bool has(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  uint16_t u16(size_t at) const {
    check(at, 2);
    return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
  uint8_t u8(size_t at) const {
    check(at, 1);
    return bytes_[at];
  }

 private:
  void check(size_t at, size_t n) const {
    if (!has(at, n)) throw std::out_of_range("resource record past its end");
  }
  std::span<const uint8_t> bytes_;
};

// The resource holds the hot spot, a 40-byte bitmap header, the colour table, the XOR bits and
// then the AND bits. Unsupported formats give nullopt, while fields past the end throw
// out_of_range, which pointerResource catches.
std::optional<PointerShape> decodeCursor(std::span<const uint8_t> bytes) {
  const Reader r(bytes);
  PointerShape shape;
  shape.hotX = static_cast<int16_t>(r.u16(0));
  shape.hotY = static_cast<int16_t>(r.u16(2));
  const size_t header = kHotSpotBytes;
  const uint32_t headerSize = r.u32(header);
  const auto width = static_cast<int32_t>(r.u32(header + 4));
  // The header's height counts both masks, one above the other, so it must be even and is halved
  // below.
  const auto doubleHeight = static_cast<int32_t>(r.u32(header + 8));
  const uint16_t bitCount = r.u16(header + 14);
  const uint32_t compression = r.u32(header + 16);
  uint32_t colors = r.u32(header + 32);
  if (headerSize != kInfoHeaderBytes || bitCount != 1 || compression != 0 || width <= 0 ||
      width > 0x7FFF || doubleHeight <= 0 || doubleHeight % 2 || doubleHeight / 2 > 0x7FFF)
    return std::nullopt;
  // In a DIB header 0 colours used means the full table, two entries for one bit per pixel.
  if (colors == 0) colors = 2;
  if (colors > 2) return std::nullopt;
  const int height = doubleHeight / 2;
  // With a single table entry, index 1 keeps its default of white.
  const size_t table = header + headerSize;
  // Which XOR bit value is white: the colour table says.
  bool whiteIs[2] = {false, true};
  for (uint32_t i = 0; i < colors; ++i) {
    const size_t at = table + 4 * i;
    // Any non-zero colour byte counts as white; the entry's fourth byte is not looked at.
    whiteIs[i] = r.u8(at) | r.u8(at + 1) | r.u8(at + 2);
  }
  // DIB scans are padded to 32 bits: a width of 32 takes 4 bytes, a width of 33 takes 8.
  const size_t scan = static_cast<size_t>((width + 31) / 32 * 4);
  const size_t xorBits = table + 4 * colors;
  const size_t andBits = xorBits + scan * static_cast<size_t>(height);
  // The AND bits come last, so this check covers the XOR bits as well.
  if (!r.has(andBits, scan * static_cast<size_t>(height))) return std::nullopt;

  shape.width = static_cast<int16_t>(width);
  shape.height = static_cast<int16_t>(height);
  const int rowBytes = shape.rowBytes();
  // Both masks start at zero, so the loop only has to set bits, and any padding stays 0.
  shape.andMask.assign(static_cast<size_t>(rowBytes * height), 0);
  shape.xorMask.assign(static_cast<size_t>(rowBytes * height), 0);
  // DIB scans run bottom-up; CURSORSHAPE rows top-down.
  for (int y = 0; y < height; ++y) {
    // With a height of 32, row 0 of the shape is scan 31 of the resource.
    const size_t row = static_cast<size_t>(height - 1 - y) * scan;
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the highest bit of its byte, in the resource and in the mask alike.
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      const size_t byte = static_cast<size_t>(y * rowBytes + x / 8);
      if (r.u8(andBits + row + x / 8) & bit) shape.andMask[byte] |= bit;
      const int index = (r.u8(xorBits + row + x / 8) & bit) ? 1 : 0;
      if (whiteIs[index]) shape.xorMask[byte] |= bit;
    }
  }
  return shape;
}

system::Machine& machineOf(Session& s) {
  return s.machine();
}

}  // namespace

// Header and masks share one block, the AND mask right behind the header and the XOR mask after
// it. The masks must be equally long because maskBytes is both the length of the first and the
// offset of the second.
api::FarPtr makeCursorShape(Session& s, const PointerShape& shape) {
  const size_t maskBytes = shape.andMask.size();
  if (shape.xorMask.size() != maskBytes)
    throw std::invalid_argument("pointer masks of different sizes");
  api::Kernel& k = machineOf(s).kernel();
  const auto bytes = static_cast<uint32_t>(sizeof(driver::CURSORSHAPE) + 2 * maskBytes);
  const uint16_t h = k.GlobalAlloc(api::kGlobalFixed | api::kGlobalZeroInit, bytes);
  if (h == 0) throw std::runtime_error("GDI is out of memory");
  const api::FarPtr p = k.GlobalLock(h);
  driver::CURSORSHAPE head{};
  head.csHotX = shape.hotX;
  head.csHotY = shape.hotY;
  head.csWidth = shape.width;
  head.csHeight = shape.height;
  head.csWidthBytes = static_cast<int16_t>(shape.rowBytes());
  head.csColor = 0x0101;
  api::MemoryAccess& mem = machineOf(s).memory();
  mem.store(p, head);
  if (maskBytes) {
    uint8_t* masks =
        mem.span(p + static_cast<int32_t>(sizeof head), static_cast<uint32_t>(2 * maskBytes));
    std::memcpy(masks, shape.andMask.data(), maskBytes);
    std::memcpy(masks + maskBytes, shape.xorMask.data(), maskBytes);
  }
  return p;
}

uint32_t setCursor(Session& s, const PointerShape* shape) {
  // Without a shape the driver gets a null far pointer.
  const api::FarPtr p = shape ? makeCursorShape(s, *shape) : api::FarPtr{};
  return s.call(ordinal::kSetCursor, {p});
}

void moveCursor(Session& s, int16_t x, int16_t y) {
  s.call(ordinal::kMoveCursor, {x, y});
}

void checkCursor(Session& s) {
  s.call(ordinal::kCheckCursor, {});
}

std::optional<PointerShape> pointerResource(Session& s, uint16_t id) {
  const system::ModuleTable& modules = machineOf(s).modules();
  const system::Module* display = modules.byHandle(s.module());
  if (!display) return std::nullopt;
  const auto group = modules.resource(*display, kCursorGroupType, id);
  if (!group) return std::nullopt;
  // Covers both the group record and the image: a field past the end of either gives nullopt.
  try {
    const Reader g(*group);
    // A cursor group starts with a reserved 0, the type 2 and the number of images, which must not
    // be 0.
    if (g.u16(0) != 0 || g.u16(2) != 2 || g.u16(4) == 0) return std::nullopt;
    // USER takes the image that suits a monochrome display best; every build carries one.
    const uint16_t imageId = g.u16(6 + 12);
    const auto image = modules.resource(*display, kCursorType, imageId);
    if (!image) return std::nullopt;
    return decodeCursor(*image);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

PointerShape pointerFromBitmaps(const BitmapImage& andBits, const BitmapImage& xorBits,
                                int16_t hotX, int16_t hotY) {
  if (andBits.width != xorBits.width || andBits.height != xorBits.height)
    throw std::invalid_argument("the AND and XOR bitmaps differ in size");
  for (const BitmapImage* b : {&andBits, &xorBits}) {
    if (b->planes != 1 || b->bitsPixel != 1)
      throw std::invalid_argument("pointer masks must be monochrome bitmaps");
    if (b->width <= 0 || b->height <= 0)
      throw std::invalid_argument("pointer masks must have pixels");
    // Rows may be wider than their pixels need but not narrower: a width of 9 needs 2 bytes.
    if (b->widthBytes < (b->width + 7) / 8 ||
        b->bits.size() < static_cast<size_t>(b->widthBytes) * static_cast<size_t>(b->height))
      throw std::invalid_argument("pointer mask bitmap without all its bits");
  }
  PointerShape shape;
  shape.hotX = hotX;
  shape.hotY = hotY;
  shape.width = andBits.width;
  shape.height = andBits.height;
  const int rowBytes = shape.rowBytes();
  for (int y = 0; y < shape.height; ++y) {
    // The two bitmaps may have different row widths, so each row start is worked out separately.
    // Rows are taken in order, without the flip that resource images need.
    const auto at = static_cast<size_t>(y) * static_cast<size_t>(andBits.widthBytes);
    const auto xat = static_cast<size_t>(y) * static_cast<size_t>(xorBits.widthBytes);
    shape.andMask.insert(shape.andMask.end(), andBits.bits.begin() + static_cast<ptrdiff_t>(at),
                         andBits.bits.begin() + static_cast<ptrdiff_t>(at + rowBytes));
    shape.xorMask.insert(shape.xorMask.end(), xorBits.bits.begin() + static_cast<ptrdiff_t>(xat),
                         xorBits.bits.begin() + static_cast<ptrdiff_t>(xat + rowBytes));
  }
  return shape;
}

std::array<uint8_t, 1024> pointerPattern(Session& s) {
  board::S3Board& board = machineOf(s).board();
  // The two registers form a 12-bit number in units of 1024 bytes: 0x01 and 0x20 give 0x120, which
  // is byte 294912.
  const uint32_t address =
      ((board.crtcRegister(0x4C) & 0x0F) << 8 | board.crtcRegister(0x4D)) * 1024u;
  const auto vram = board.videoMemory();
  const bool planar = board.modeInfo().format == board::ScreenFormat::Direct15;
  std::array<uint8_t, 1024> bytes{};
  for (uint32_t i = 0; i < 1024; ++i) {
    // In the Direct15 format the second 512 bytes lie 1024 bytes after the start, so byte 511 is
    // read at address + 511 and byte 512 at address + 1024.
    const uint32_t at = planar && i >= 512 ? address + 1024 + (i - 512) : address + i;
    // An address past the end of video memory wraps round to its start.
    bytes[i] = vram[at % vram.size()];
  }
  return bytes;
}

}  // namespace orvane::gdi
