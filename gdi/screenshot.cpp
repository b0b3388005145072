/*
 * Converts frames of three bytes a pixel to PNG and back through libpng. encodePng first has
 * indexFrame look for a small palette, then gives encodeRows either packed palette indices or the
 * frame's own RGB rows; both writePng forms send out the bytes it returns. readPng goes the other
 * way and brings every accepted format to 8-bit RGB. An error inside libpng jumps to the setjmp
 * point of the function using it, which destroys the libpng structures and throws
 * std::runtime_error.
 */
#include "gdi/screenshot.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

namespace orvane::gdi {

namespace {

// The result of fclose is lost here, which is why writePng closes its file by hand.
struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Never returns a null File, so callers need no check of their own.
File open(const std::string& path, const char* mode) {
  File f(std::fopen(path.c_str(), mode));
  if (!f) throw std::runtime_error("cannot open " + path);
  return f;
}

// libpng reports through these; the failure reaches the caller as an exception instead.
void quietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Returning lets libpng carry on after a warning, with nothing printed.
void quietWarning(png_structp, png_const_charp) {}

}  // namespace

namespace {

constexpr int kPaletteMax = 256;

// The frame's colours as palette indices, in the order they first appear; nothing when there
// are more than a palette holds. A small open-addressed table keyed by the 24-bit colour, with
// the two colours seen last checked first: screens are mostly runs and dithers.
struct Indexed {
  // One entry for each pixel, row after row without padding; each is a position in palette.
  std::vector<uint8_t> indices;
  std::vector<png_color> palette;
};

// Returns false at the 257th colour, leaving out half filled, so the caller must then ignore it.
// The frame's byte count must already have been checked.
bool indexFrame(const board::Frame& frame, Indexed& out) {
  // At most 256 of the 1024 slots fill up, so a probe always reaches the key or an empty slot.
  // Colours have 24 bits and cannot equal kEmpty.
  constexpr uint32_t kSlots = 1024, kEmpty = 0xFFFFFFFF;
  uint32_t keys[kSlots];
  uint8_t values[kSlots];
  std::fill(std::begin(keys), std::end(keys), kEmpty);
  const size_t n = static_cast<size_t>(frame.width) * frame.height;
  out.indices.resize(n);
  out.palette.clear();
  const uint8_t* p = frame.bytes.data();
  // The two colours seen last: runs, and the two-colour dithers of a desktop, skip the table.
  uint32_t lastKey = kEmpty, otherKey = kEmpty;
  uint8_t lastIndex = 0, otherIndex = 0;
  for (size_t i = 0; i < n; ++i, p += 3) {
    const uint32_t key = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    if (key != lastKey) {
      // In a dither A B A B each colour is looked up once; after that the two just change places.
      if (key == otherKey) {
        std::swap(lastKey, otherKey);
        std::swap(lastIndex, otherIndex);
      } else {
        // The shift keeps the top 10 bits of the 32-bit product, giving 0 to 1023; it must change
        // together with kSlots.
        uint32_t slot = (key * 0x9E3779B1u) >> 22;
        while (keys[slot] != key && keys[slot] != kEmpty) slot = (slot + 1) & (kSlots - 1);
        if (keys[slot] == kEmpty) {
          // Tested only for a new colour, so exactly 256 colours still pass and the index below
          // fits a byte.
          if (out.palette.size() == kPaletteMax) return false;
          keys[slot] = key;
          values[slot] = static_cast<uint8_t>(out.palette.size());
          out.palette.push_back({p[0], p[1], p[2]});
        }
        otherKey = lastKey;
        otherIndex = lastIndex;
        lastKey = key;
        lastIndex = values[slot];
      }
    }
    out.indices[i] = lastIndex;
  }
  return true;
}

// PNG palettes allow only 1, 2, 4 or 8 bits a pixel, so 5 colours take 4 bits and 17 take 8.
int bitsFor(size_t colors) {
  return colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
}

// libpng may deliver the file in many pieces; each is added to the vector registered with
// png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// Memory needs no flushing, but with a null pointer libpng would use its default, which treats the
// target as a FILE.
void noFlush(png_structp) {}

}  // namespace

namespace {

// The rows as libpng takes them; every choice is made before it starts, so nothing it
// long-jumps over changes.
struct PngImage {
  int width = 0, height = 0, bits = 8, colorType = PNG_COLOR_TYPE_RGB;
  std::vector<png_color> palette;
  // Points into buffers owned by encodePng or its frame, which must stay in place until encodeRows
  // returns.
  std::vector<png_bytep> rows;
};

void encodeRows(const PngImage& image, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  // Later libpng errors land here. png and info are not changed after this point, so they still
  // hold valid values for the clean-up.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not encode the picture");
  }
  png_set_write_fn(png, &out, appendBytes, noFlush);
  // Screens are flat colour: unfiltered rows and zlib's fastest level compress them well.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), image.bits, image.colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // An empty palette marks an RGB picture, which needs no PLTE chunk.
  if (!image.palette.empty())
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(image.rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

}  // namespace

// Rejects empty frames and any whose byte count is not width x height x 3; 640 x 480 needs 921600
// bytes.
std::vector<uint8_t> encodePng(const board::Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.bytes.size() != static_cast<size_t>(frame.width) * frame.height * 3)
    throw std::runtime_error("no picture to encode");
  Indexed indexed;
  PngImage image;
  image.width = frame.width;
  image.height = frame.height;
  // Declared out here because image.rows points into it until encodeRows is done.
  std::vector<uint8_t> packed;
  const auto w = static_cast<size_t>(frame.width);
  image.rows.resize(static_cast<size_t>(frame.height));
  if (!indexFrame(frame, indexed)) {
    // libpng only reads the rows.
    auto* bytes = const_cast<uint8_t*>(frame.bytes.data());
    for (size_t y = 0; y < image.rows.size(); ++y) image.rows[y] = bytes + y * w * 3;
  } else {
    image.colorType = PNG_COLOR_TYPE_PALETTE;
    image.palette = std::move(indexed.palette);
    // Counts the moved palette, since the one in indexed has been given away.
    image.bits = bitsFor(image.palette.size());
    if (image.bits == 8) {
      for (size_t y = 0; y < image.rows.size(); ++y) image.rows[y] = indexed.indices.data() + y * w;
    } else {
      // Packed, the leftmost pixel in the high bits, as PNG has it.
      const int bits = image.bits, perByte = 8 / bits;
      // Rounds up to whole bytes: 10 pixels of 2 bits make 20 bits, so 3 bytes.
      const size_t rowBytes = (w * static_cast<size_t>(bits) + 7) / 8;
      packed.assign(rowBytes * image.rows.size(), 0);
      for (size_t y = 0; y < image.rows.size(); ++y) {
        uint8_t* row = packed.data() + y * rowBytes;
        const uint8_t* in = indexed.indices.data() + y * w;
        for (size_t byte = 0; byte < rowBytes; ++byte) {
          uint8_t v = 0;
          const size_t first = byte * static_cast<size_t>(perByte);
          for (int k = 0; k < perByte; ++k) {
            const size_t x = first + static_cast<size_t>(k);
            // Indices 1, 2, 3, 0 at 2 bits become 01101100, or 6Ch. Places past the row's end are
            // filled with 0.
            v = static_cast<uint8_t>(v << bits | (x < w ? in[x] : 0));
          }
          row[byte] = v;
        }
        image.rows[y] = row;
      }
    }
  }
  std::vector<uint8_t> out;
  out.reserve(64 << 10);
  encodeRows(image, out);
  return out;
}

void writePng(const board::Frame& frame, std::ostream& out) {
  const std::vector<uint8_t> bytes = encodePng(frame);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings out errors that buffering would hide.
  if (!out.flush()) throw std::runtime_error("cannot write the PNG");
}

void writePng(const board::Frame& frame, const std::string& path) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.bytes.size() != static_cast<size_t>(frame.width) * frame.height * 3)
    throw std::runtime_error("no picture to write to " + path);
  // Encoding comes before opening, because opening with "wb" empties an existing file, which
  // should survive a failed encoding.
  const std::vector<uint8_t> bytes = encodePng(frame);
  File f = open(path, "wb");
  // Buffered data may fail only at closing, so fclose is checked too. release keeps the File from
  // closing it twice; after a short write its destructor does the closing.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() ||
      std::fclose(f.release()) != 0)
    throw std::runtime_error("cannot write " + path);
}

board::Frame readPng(const std::string& path) {
  File f = open(path, "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quietError, quietWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error("libpng could not start");
  }
  board::Frame frame;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error(path + " is not a PNG file that can be read");
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  // Together these four bring palette, grey, 16-bit and transparent pictures to three bytes a
  // pixel, the size the buffer below is computed for.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  // Must follow the conversions above, so that the rows are delivered in the converted layout.
  png_read_update_info(png, info);
  frame.width = static_cast<int>(png_get_image_width(png, info));
  frame.height = static_cast<int>(png_get_image_height(png, info));
  frame.bytes.resize(static_cast<size_t>(frame.width) * frame.height * 3);
  std::vector<png_bytep> rows(frame.height);
  // Taken after the resize, as resizing again would leave the row pointers dangling.
  for (int y = 0; y < frame.height; ++y)
    rows[y] = frame.bytes.data() + static_cast<size_t>(y) * frame.width * 3;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return frame;
}

}  // namespace orvane::gdi
